// Sounds found inside question files, made playable: the kind is told by the
// bytes (MP3, WAV, Ogg), and an MP3's ID3 tags are cut off, since the player's
// media check wants an MP3 to start with its first frame. That check only takes
// frames starting FF F3 (MPEG-2 Layer III without a checksum), so any other MPEG
// audio (MPEG-1 at 44.1 kHz, FF FB, is the usual MP3) is decoded with libmpg123
// and written as a 16-bit PCM WAV file instead.
#pragma once

#include "authoring/question.h"

#include <optional>
#include <string>
#include <string_view>

namespace kx::authoring {

// The longest MP3 that is converted to WAV; a longer one is refused. Ten
// minutes of 48 kHz stereo make 110 MB of WAV, the most a conversion writes.
inline constexpr int kLongestConvertedSeconds = 10 * 60;

struct PlayableSound {
    std::string bytes;
    std::string extension;     // ".mp3", ".wav" or ".ogg"
    std::string approximation; // what was changed, when the sound was converted; else empty
};

// nullopt with a reason when the player could not play it.
std::optional<PlayableSound> prepareSound(const SourceSound& sound, std::string& why);

// MPEG audio frames (tags already cut off) decoded to a 16-bit PCM RIFF WAVE
// file, with a few words on what was made ("16-bit WAV, 44100 Hz, stereo,
// 2.5 s"); nullopt with a reason when nothing (or only silence) could be decoded, the sound is
// longer than kLongestConvertedSeconds or changes its rate or channels midway
// (the reason reads "its frames decode to no sound" and the like).
std::optional<std::string> mpegToWav(std::string_view frames, std::string& made, std::string& why);

} // namespace kx::authoring
