// The scrambled container: a position-wise substitution cipher over a fixed
// 94-character alphabet, keyed by an outer per-kind key and an inner filler
// key of 300 characters stored in the block. The tables and keys are a file
// format constant shared by every reader and writer, not a secret.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

inline constexpr int kMarkerLength = 17;
inline constexpr int kFillerLength = 300;
inline constexpr int kScrambleOverhead = kMarkerLength + kFillerLength; // 317

// Fills the tables and derives the keys of kinds 0 to 4. Safe to call more
// than once and from any caller; the functions below call it themselves.
void initScrambleTables();

std::string substituteEncode(std::string_view text, std::string_view key);
std::string substituteDecode(std::string_view text, std::string_view key);

// kind is 0..6 (see fileKindOf); any other value is taken as 0. The block is
// exactly 317 bytes longer. The filler and variant come from a generator
// seeded with the current second, so two files written within the same second
// get the same ones.
std::string scrambleText(std::string_view plain, int kind);
// The same with a given seed, for reproducible output.
std::string scrambleTextWithSeed(std::string_view plain, int kind, uint32_t seed);
// The block of scrambleTextWithSeed made piece by piece, so that a long text
// can go to disk while the rest is still being scrambled: the head, then the
// content's pieces in any order, each with its offset in the content.
class Scrambler {
public:
    Scrambler(int kind, uint32_t seed);
    // Marker and filler, scrambled: the block's first kScrambleOverhead bytes.
    const std::string& head() const { return head_; }
    // Scrambles the content's bytes plain[0..n), which stand at offset in it, into out.
    void encode(const char* plain, char* out, size_t n, size_t offset) const;

private:
    std::string filler_; // the content's inner key, plain
    const std::string* key_ = nullptr;
    std::string head_;
};

// Never fails: data of another kind or scheme gives meaningless text.
std::string unscrambleText(std::string_view data, int kind);

} // namespace kx
