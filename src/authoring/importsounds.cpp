#include "authoring/importsounds.h"

#include "kxutils/filters.h"

#include <cstdio>
#include <string_view>

namespace kx::authoring {

namespace {

// An ID3v2 tag's whole length (header, body, footer) when bytes start with one, else 0.
size_t id3v2Length(std::string_view bytes) {
    if (bytes.size() < 10 || bytes.substr(0, 3) != "ID3") return 0;
    size_t body = 0;
    for (int i = 6; i < 10; ++i) {
        const auto b = static_cast<unsigned char>(bytes[size_t(i)]);
        if (b & 0x80) return 0; // a tag size is written seven bits a byte
        body = (body << 7) | b;
    }
    const bool footer = static_cast<unsigned char>(bytes[5]) & 0x10;
    return 10 + body + (footer ? 10 : 0);
}

std::string hexPair(std::string_view bytes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X %02X", static_cast<unsigned char>(bytes[0]),
                  static_cast<unsigned char>(bytes[1]));
    return buf;
}

} // namespace

std::optional<PlayableSound> prepareSound(const SourceSound& sound, std::string& why) {
    std::string_view bytes = sound.bytes;
    PlayableSound out;
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE") {
        out.extension = ".wav";
    } else if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") {
        out.extension = ".ogg";
    } else {
        // MP3: ID3v2 tags (there may be several) and the zero padding after them go, as does
        // an ID3v1 tag ("TAG", 128 bytes) and its extension ("TAG+", 227 bytes) at the end.
        bool tagged = false;
        for (size_t n = id3v2Length(bytes); n > 0; n = id3v2Length(bytes)) {
            if (n > bytes.size()) {
                why = "a sound whose ID3 tag runs past its end";
                return std::nullopt;
            }
            bytes.remove_prefix(n);
            tagged = true;
            while (!bytes.empty() && bytes.front() == '\0')
                bytes.remove_prefix(1);
        }
        if (bytes.size() >= 128 && bytes.substr(bytes.size() - 128, 3) == "TAG") {
            bytes.remove_suffix(128);
            if (bytes.size() >= 227 && bytes.substr(bytes.size() - 227, 4) == "TAG+")
                bytes.remove_suffix(227);
        }
        const bool frame = bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                           (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xE0;
        if (!frame) {
            why = tagged ? "an MP3 tag without a sound after it"
                         : "not a sound the player can play (MP3, WAV or Ogg)";
            return std::nullopt;
        }
        if (!mediaBytesLookValid(bytes.substr(0, 4), ".mp3")) {
            why = "an MP3 whose frames start " + hexPair(bytes) +
                  ", which the player's media check refuses (it takes frames starting FF F3)";
            return std::nullopt;
        }
        out.extension = ".mp3";
    }
    if (!mediaBytesLookValid(bytes.substr(0, 4), out.extension)) {
        why = "a sound the player's media check refuses";
        return std::nullopt;
    }
    out.bytes = std::string(bytes);
    return out;
}

} // namespace kx::authoring
