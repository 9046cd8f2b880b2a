// Sounds found inside question files, made playable: the kind is told by the
// bytes (MP3, WAV, Ogg), and an MP3's ID3 tags are cut off, since the player's
// media check wants an MP3 to start with its first frame.
#pragma once

#include "authoring/question.h"

#include <optional>
#include <string>

namespace kx::authoring {

struct PlayableSound {
    std::string bytes;
    std::string extension; // ".mp3", ".wav" or ".ogg"
};

// nullopt with a reason when the player could not play it.
std::optional<PlayableSound> prepareSound(const SourceSound& sound, std::string& why);

} // namespace kx::authoring
