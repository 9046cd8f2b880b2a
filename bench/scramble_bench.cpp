/*
 * Measures how fast the substitution coder runs in both directions and how fast a whole scrambled
 * block is read, beside a plain one-table translation. A single 4 MiB text, made once, feeds them
 * all: the translation and the encoder read it directly, while the decoder and the unscrambler get
 * input coded from it before their loops start. Each reports bytes per second of its own input, so
 * the figures compare even where coded input differs in length.
 */
#include "kxutils/scramble.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>

namespace {

constexpr size_t kBufferSize = 4 << 20;

const std::string& printableText() {
    static const std::string text = [] {
        // The fixed seed gives the same text on every run with a given library, so results can be
        // compared between runs.
        std::mt19937 gen(1);
        std::uniform_int_distribution<int> pick(32, 126);
        std::string s(kBufferSize, ' ');
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (i % 80 == 79) ? '\n' : static_cast<char>(pick(gen));
        return s;
    }();
    return text;
}

const std::string kKey =
    "The quick brown fox jumps over the lazy dog; 0123456789 and some more key text to make 120 "
    "characters in all, roughly.";

// The floor to compare with: one lookup per byte in a single 256-entry table.
void BM_PlainTranslation(benchmark::State& state) {
    const std::string& text = printableText();
    std::array<unsigned char, 256> map{};
    for (int b = 0; b < 256; ++b)
        map[b] = static_cast<unsigned char>(255 - b);
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        for (size_t i = 0; i < text.size(); ++i)
            out[i] = static_cast<char>(map[static_cast<unsigned char>(text[i])]);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the buffer as read, so the writes of each round are really
        // carried out.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_SubstituteEncode(benchmark::State& state) {
    const std::string& text = printableText();
    kx::initScrambleTables();
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::substituteEncode(text, kKey));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_SubstituteDecode(benchmark::State& state) {
    const std::string coded = kx::substituteEncode(printableText(), kKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::substituteDecode(coded, kKey));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(coded.size()));
}

// A whole file read: five variant tries, the outer and the inner layer.
void BM_UnscrambleText(benchmark::State& state) {
    // The seed 42 fixes the block, and the 3 has to match the one handed to unscrambleText below.
    const std::string block = kx::scrambleTextWithSeed(printableText(), 3, 42);
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::unscrambleText(block, 3));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.size()));
}

} // namespace

BENCHMARK(BM_PlainTranslation);
BENCHMARK(BM_SubstituteEncode);
BENCHMARK(BM_SubstituteDecode);
BENCHMARK(BM_UnscrambleText);

BENCHMARK_MAIN();
