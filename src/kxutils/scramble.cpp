#include "kxutils/scramble.h"

#include "kxutils/scrambletables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

namespace kx {

namespace {

using namespace scramble_data;

using ByteMap = std::array<unsigned char, 256>;

// Everything the cipher needs as direct lookups, so that a character costs two
// table reads instead of searches in the alphabet.
struct Cipher {
    std::array<unsigned char, 256> position{}; // 1-based plain position, 0 outside the alphabet
    std::array<ByteMap, kTableCount> encode{};
    std::array<ByteMap, kTableCount> decode{};
    std::array<std::string, kKeyCount> keys;

    Cipher();
};

// keyStart is the key position of in[0], for a text that continues a longer one.
void substitute(const Cipher& c, const std::array<ByteMap, kTableCount>& maps, const char* in, char* out,
                size_t n, std::string_view key, size_t keyStart = 0) {
    if (key.empty()) {
        if (in != out && n > 0) std::memmove(out, in, n);
        return;
    }
    std::vector<const unsigned char*> rows(key.size());
    for (size_t j = 0; j < key.size(); ++j)
        rows[j] = maps[c.position[static_cast<unsigned char>(key[(keyStart + j) % key.size()])]].data();
    // Walk the text one key length at a time so the inner loop has no wrap test.
    for (size_t i = 0; i < n; i += key.size()) {
        const size_t m = std::min(key.size(), n - i);
        for (size_t j = 0; j < m; ++j)
            out[i + j] = static_cast<char>(rows[j][static_cast<unsigned char>(in[i + j])]);
    }
}

// Two substitutions in one walk: first with key first (from position
// firstStart), then with key second (from secondStart). The same bytes as
// substitute() twice, without a second pass over a text of megabytes.
void substituteTwice(const Cipher& c, const std::array<ByteMap, kTableCount>& maps, const char* in, char* out,
                     size_t n, std::string_view first, size_t firstStart, std::string_view second,
                     size_t secondStart) {
    if (first.empty() || second.empty()) {
        substitute(c, maps, in, out, n, first, firstStart);
        substitute(c, maps, out, out, n, second, secondStart);
        return;
    }
    const auto rowsOf = [&](std::string_view key, size_t start) {
        std::vector<const unsigned char*> rows(key.size());
        for (size_t j = 0; j < key.size(); ++j)
            rows[j] = maps[c.position[static_cast<unsigned char>(key[(start + j) % key.size()])]].data();
        return rows;
    };
    const std::vector<const unsigned char*> a = rowsOf(first, firstStart), b = rowsOf(second, secondStart);
    size_t j = 0, k = 0;
    for (size_t i = 0; i < n;) {
        // A stretch where neither key wraps.
        const size_t m = std::min({n - i, a.size() - j, b.size() - k});
        for (size_t t = 0; t < m; ++t)
            out[i + t] = static_cast<char>(b[k + t][a[j + t][static_cast<unsigned char>(in[i + t])]]);
        i += m;
        j = j + m == a.size() ? 0 : j + m;
        k = k + m == b.size() ? 0 : k + m;
    }
}

Cipher::Cipher() {
    for (int p = 0; p < kAlphabetSize; ++p)
        position[static_cast<unsigned char>(kPlainAlphabet[p])] = static_cast<unsigned char>(p + 1);
    for (int t = 0; t < kTableCount; ++t) {
        for (int b = 0; b < 256; ++b) {
            encode[t][b] = static_cast<unsigned char>(b);
            decode[t][b] = static_cast<unsigned char>(b);
        }
        for (int p = 0; p < kAlphabetSize; ++p) {
            const auto plain = static_cast<unsigned char>(kPlainAlphabet[p]);
            const auto coded = static_cast<unsigned char>(kTables[t][p]);
            encode[t][plain] = coded;
            decode[t][coded] = plain;
        }
    }
    for (int i = 0; i < kKeyCount; ++i) {
        keys[i] = kStoredKeys[i];
        if (i % kKinds < kDerivedKinds)
            substitute(*this, encode, keys[i].data(), keys[i].data(), keys[i].size(), kDerivationKey);
    }
}

const Cipher& cipher() {
    static const Cipher instance;
    return instance;
}

int validKind(int kind) {
    return kind >= 0 && kind < kKinds ? kind : 0;
}

} // namespace

void initScrambleTables() {
    (void)cipher();
}

std::string substituteEncode(std::string_view text, std::string_view key) {
    const Cipher& c = cipher();
    std::string out(text.size(), '\0');
    substitute(c, c.encode, text.data(), out.data(), text.size(), key);
    return out;
}

std::string substituteDecode(std::string_view text, std::string_view key) {
    const Cipher& c = cipher();
    std::string out(text.size(), '\0');
    substitute(c, c.decode, text.data(), out.data(), text.size(), key);
    return out;
}

Scrambler::Scrambler(int kind, uint32_t seed) {
    const Cipher& c = cipher();
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> fillerPick(0, kFillerAlphabetSize - 1);
    filler_.resize(kFillerLength);
    for (char& f : filler_)
        f = kPlainAlphabet[fillerPick(generator)];
    std::uniform_int_distribution<int> variantPick(0, kVariants - 1);
    key_ = &c.keys[kKinds * variantPick(generator) + validKind(kind)];
    head_ = std::string(kMarker, kMarkerLength) + filler_;
    substitute(c, c.encode, head_.data(), head_.data(), head_.size(), *key_);
}

void Scrambler::encode(const char* plain, char* out, size_t n, size_t offset) const {
    // The content under the filler, then under the kind's key, which runs on from the head.
    substituteTwice(cipher(), cipher().encode, plain, out, n, filler_, offset % filler_.size(), *key_,
                    (kScrambleOverhead + offset) % key_->size());
}

std::string scrambleTextWithSeed(std::string_view plain, int kind, uint32_t seed) {
    const Scrambler scrambler(kind, seed);
    std::string block(kScrambleOverhead + plain.size(), '\0');
    std::memcpy(block.data(), scrambler.head().data(), kScrambleOverhead);
    scrambler.encode(plain.data(), block.data() + kScrambleOverhead, plain.size(), 0);
    return block;
}

std::string scrambleText(std::string_view plain, int kind) {
    return scrambleTextWithSeed(plain, kind, static_cast<uint32_t>(std::time(nullptr)));
}

std::string unscrambleText(std::string_view data, int kind) {
    const Cipher& c = cipher();
    kind = validKind(kind);
    if (data.size() <= static_cast<size_t>(kScrambleOverhead)) return {};

    // Only the marker is needed to recognise the variant; an unknown block
    // goes on with the last one, as meaningless text.
    int variant = kVariants - 1;
    for (int v = 0; v < kVariants; ++v) {
        char head[kMarkerLength];
        substitute(c, c.decode, data.data(), head, kMarkerLength, c.keys[kKinds * v + kind]);
        if (std::memcmp(head, kMarker, kMarkerLength) == 0) {
            variant = v;
            break;
        }
    }

    const std::string& outer = c.keys[kKinds * variant + kind];
    std::string filler(kFillerLength, '\0');
    substitute(c, c.decode, data.data() + kMarkerLength, filler.data(), kFillerLength, outer, kMarkerLength);
    const size_t n = data.size() - kScrambleOverhead;
    std::string plain(n, '\0');
    substituteTwice(c, c.decode, data.data() + kScrambleOverhead, plain.data(), n, outer, kScrambleOverhead,
                    filler, 0);
    return plain;
}

} // namespace kx
