#include "authoring/importsounds.h"

#include "kxutils/filters.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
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

void putLe(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// The 44-byte header of a PCM RIFF WAVE file, written over the first 44 bytes of out.
void writeWavHeader(std::string& out, long rate, int channels) {
    const auto data = uint32_t(out.size() - 44);
    out.replace(0, 4, "RIFF");
    putLe(out, 4, 36 + data, 4);
    out.replace(8, 8, "WAVEfmt ");
    putLe(out, 16, 16, 4);                            // the fmt chunk's size
    putLe(out, 20, 1, 2);                             // PCM
    putLe(out, 22, uint32_t(channels), 2);            //
    putLe(out, 24, uint32_t(rate), 4);                //
    putLe(out, 28, uint32_t(rate * channels * 2), 4); // bytes a second
    putLe(out, 32, uint32_t(channels * 2), 2);        // bytes a sample frame
    putLe(out, 34, 16, 2);                            // bits a sample
    out.replace(36, 4, "data");
    putLe(out, 40, data, 4);
}

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

} // namespace

std::optional<std::string> mpegToWav(std::string_view frames, std::string& made, std::string& why) {
    static const bool ready = mpg123_init() == MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(ready ? mpg123_new(nullptr, nullptr) : nullptr);
    mpg123_handle* mh = handle.get();
    if (!mh) {
        why = "the MPEG decoder could not be started";
        return std::nullopt;
    }
    // Quiet (no messages on stderr), every rate in 16-bit signed samples, fed from memory.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(mh) != MPG123_OK) {
        why = "the MPEG decoder could not be started";
        return std::nullopt;
    }

    constexpr size_t kFeed = 64 * 1024; // the decoder copies what it is fed: a piece at a time
    std::string wav(44, '\0');
    long rate = 0;
    int channels = 0;
    size_t limit = 0; // PCM bytes of kLongestConvertedSeconds at the sound's format
    size_t fed = 0;
    int idle = 0;
    for (;;) {
        const size_t at = wav.size();
        const size_t room = 64 * 1024;
        wav.resize(at + room);
        size_t done = 0;
        const int rc = mpg123_read(mh, reinterpret_cast<unsigned char*>(wav.data() + at), room, &done);
        wav.resize(at + done);
        if (rc == MPG123_NEW_FORMAT) {
            long r = 0;
            int c = 0, encoding = 0;
            mpg123_getformat(mh, &r, &c, &encoding);
            if (rate != 0 && (r != rate || c != channels)) {
                why = "it changes its sample rate or channels midway";
                return std::nullopt;
            }
            rate = r;
            channels = c;
            limit = size_t(rate) * size_t(channels) * 2 * kLongestConvertedSeconds;
        }
        if (limit != 0 && wav.size() - 44 > limit) {
            why = "it is longer than " + std::to_string(kLongestConvertedSeconds / 60) +
                  " minutes, more than an import converts";
            return std::nullopt;
        }
        if (rc == MPG123_NEED_MORE) {
            if (fed == frames.size()) break;
            const size_t n = std::min(kFeed, frames.size() - fed);
            if (mpg123_feed(mh, reinterpret_cast<const unsigned char*>(frames.data() + fed), n) != MPG123_OK)
                break;
            fed += n;
            continue;
        }
        if (rc == MPG123_DONE || rc == MPG123_ERR) break; // what was decoded before a fault stays
        // Progress is made on every call; a decoder that stalls is given up on.
        idle = done == 0 && rc != MPG123_NEW_FORMAT ? idle + 1 : 0;
        if (idle > 1000) break;
    }
    if (wav.size() == 44 || rate <= 0 || channels <= 0) {
        why = "its frames decode to no sound";
        return std::nullopt;
    }
    // Garbage often decodes to a frame or two of silence: nothing worth a Play button either.
    if (std::all_of(wav.begin() + 44, wav.end(), [](char c) { return c == '\0'; })) {
        why = "its frames decode to silence only";
        return std::nullopt;
    }
    writeWavHeader(wav, rate, channels);
    const double seconds = double(wav.size() - 44) / double(rate * channels * 2);
    char buf[96];
    std::snprintf(buf, sizeof buf, "16-bit WAV, %ld Hz, %s, %.1f s", rate, channels == 1 ? "mono" : "stereo",
                  seconds);
    made = buf;
    return wav;
}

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
            // Not frames the player takes: decoded and written as WAV.
            const std::string refused =
                "an MP3 whose frames start " + hexPair(bytes) +
                ", which the player's media check refuses (it takes frames starting FF F3)";
            std::string made, failed;
            auto wav = mpegToWav(bytes, made, failed);
            if (!wav) {
                why = refused + ", and cannot be converted: " + failed;
                return std::nullopt;
            }
            out.bytes = std::move(*wav);
            out.extension = ".wav";
            out.approximation = refused + ": converted to " + made;
            return out;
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
