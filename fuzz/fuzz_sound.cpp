// A sound's bytes made playable, as the layout does for every sound of a question
// text: ID3 tags cut off, and MPEG audio that the player refuses decoded to WAV.
#include "authoring/importsounds.h"
#include "kxutils/filters.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto playable = kx::authoring::prepareSound({"f.mp3", bytes}, why);
    if (!playable) {
        if (why.empty()) __builtin_trap();
        return 0;
    }
    if (!kx::mediaBytesLookValid(playable->bytes.substr(0, 5), playable->extension)) __builtin_trap();
    if (playable->approximation.empty()) {
        if (playable->bytes.size() > size) __builtin_trap();
        return 0;
    }
    // A conversion: a WAV of at most ten minutes of 48 kHz stereo.
    if (playable->extension != ".wav") __builtin_trap();
    constexpr size_t kMost = 44 + size_t(48000) * 2 * 2 * kx::authoring::kLongestConvertedSeconds;
    if (playable->bytes.size() <= 44 || playable->bytes.size() > kMost) __builtin_trap();
    return 0;
}
