// Opening a sealed bank of 295 MB (500 pages, a 100 MB movie and 1999
// pictures) up to the first page being ready, against the same bank unsealed,
// in the same run. The key derivation is left out of the sealed figure (the
// bank is sealed with the cheapest key parameters) and timed on its own with
// the parameters kxpack seals with.
#include "bank/bankfile.h"
#include "bank/bankwriter.h"
#include "bank/extraction.h"
#include "bank/questiondraw.h"
#include "seal/openbank.h"
#include "seal/sealedbank.h"

#include <benchmark/benchmark.h>

#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 500;
constexpr int kMediaFiles = 2000;
constexpr int64_t kLargeFile = int64_t{100} << 20;
constexpr int64_t kSmallFile = int64_t{100} << 10;
constexpr std::string_view kPassword = "bench password";

// The folder and the two banks the benchmarks share, and the averages they leave for main. The
// times are seconds per iteration; 0 means that the benchmark did not run, and main then leaves
// out its line.
struct Fixture {
    fs::path folder;
    fs::path bank;
    fs::path sealed;
    int64_t mediaBytes = 0;
    double plainSeconds = 0;
    double sealedSeconds = 0;
    double keySeconds = 0;
    double sealedCheckSeconds = 0; // of sealedSeconds: opening, which checks every chunk
};

// Fills a file by repeating one random chunk of at most 1 MiB: the 100 MiB movie is its chunk
// written 100 times, a 100 KiB picture is a single chunk. The caller passes a different seed for
// each file, so the files differ from one another.
void writePattern(const fs::path& path, int64_t size, unsigned seed) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk(std::min<int64_t>(size, int64_t{1} << 20), '\0');
    std::mt19937 gen(seed);
    for (auto& b : chunk)
        b = static_cast<char>(gen());
    for (int64_t left = size; left > 0; left -= static_cast<int64_t>(chunk.size()))
        out.write(chunk.data(), static_cast<std::streamsize>(std::min<int64_t>(left, chunk.size())));
}

// Built once, on the first call, and shared from then on. run() calls it ahead of its timed loop,
// so writing and sealing the banks does not enter the figures.
Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        f.folder = fs::temp_directory_path() / ("kxseal-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(f.folder / "media");
        kx::BankContent content;
        content.testList = "<version>1</version><NumberOfQuestions>0</NumberOfQuestions>";
        for (int i = 0; i < kMediaFiles; ++i) {
            const std::string name = i == 0 ? "movie.avi" : "picture" + std::to_string(i) + ".gif";
            // File 0 is the movie and the other 1999 are pictures: 104857600 + 1999 * 102400 =
            // 309555200 bytes, about 295 MB in the units main prints.
            const int64_t size = i == 0 ? kLargeFile : kSmallFile;
            writePattern(f.folder / "media" / name, size, static_cast<unsigned>(i));
            content.media.push_back({name, f.folder / "media" / name});
            f.mediaBytes += size;
        }
        // The pictures are numbered from 1, as index 0 is the movie, so 1 + p % 1999 gives
        // picture1 for page 0 and picture500 for page 499.
        for (int p = 0; p < kPages; ++p)
            content.questionPages.push_back("<bgColour>clWhite</bgColour><kxPicture><picFilePathAbs>picture" +
                                            std::to_string(1 + p % (kMediaFiles - 1)) +
                                            ".gif</picFilePathAbs></kxPicture>" + std::string(400, ' '));
        f.bank = f.folder / "plain.kxb";
        f.sealed = f.folder / "sealed.kxb";
        const auto written = kx::writeBank(content, f.bank);
        // The media files are only the source for writeBank, so they can go once it has returned.
        // The sealed bank is made from the finished plain one below.
        fs::remove_all(f.folder / "media");
        kx::seal::SealParams params;
        // The lowest limits keep key derivation small in the sealed run, which still performs it;
        // BM_KeyDerivation times the default parameters.
        params.opslimit = kx::seal::kMinOpslimit;
        params.memlimit = kx::seal::kMinMemlimit;
        if (!written.ok || kx::seal::sealBankFile(f.bank, f.sealed, kPassword, params, std::nullopt) !=
                               kx::seal::SealError::none) {
            std::fprintf(stderr, "cannot build the banks\n");
            std::exit(1);
        }
        return f;
    }();
    return f;
}

// What the player does from the password to the first page.
bool openToFirstPage(const fs::path& bank, std::optional<std::string_view> password, const fs::path& work,
                     double& openSeconds) {
    // Only openBank is added to openSeconds, and it is added even when opening fails. The caller's
    // own clock covers the whole function, so this is a part of that total and not an addition to
    // it.
    const auto start = std::chrono::steady_clock::now();
    const auto opened = kx::seal::openBank(bank, password);
    openSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!opened.bytes) return false;
    // Each step needs the one before: the text length locates the lists, and their file header
    // drives the extraction. A missing length or list, or a plan with overlapping files, ends the
    // attempt before anything is extracted.
    const auto length = kx::readBankTextLength(*opened.bytes);
    const auto lists = length ? kx::readBankLists(*opened.bytes, *length) : std::nullopt;
    if (!lists || kx::planExtraction(lists->fileHeader, *length, opened.bytes->size()).overlapping)
        return false;
    const auto extracted = kx::extractEmbeddedFiles(*opened.bytes, *length, lists->fileHeader, work);
    const auto draw = kx::drawQuestions(lists->questionFileList, 0, false, kx::clockSeededRandom());
    benchmark::DoNotOptimize(draw);
    // Success means the whole bank came out: all 2000 media files copied and 499 as the index of
    // the last question. A run that did less work would otherwise look fast.
    return extracted.copied == kMediaFiles && draw.lastQuestion == kPages - 1;
}

// Shared body of the two opening benchmarks. It keeps its own clock beside the library's, since
// main needs plain seconds for the ratio.
void run(benchmark::State& state, bool sealed) {
    auto& f = fixture();
    const fs::path work = f.folder / "work";
    double total = 0, opening = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round extracts into a fresh, empty folder, and the clearing is done with the timer
        // paused.
        fs::remove_all(work);
        fs::create_directories(work);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = sealed ? openToFirstPage(f.sealed, kPassword, work, opening)
                               : openToFirstPage(f.bank, std::nullopt, work, opening);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) state.SkipWithError("the bank did not open whole");
    }
    (sealed ? f.sealedSeconds : f.plainSeconds) = total / static_cast<double>(state.iterations());
    if (sealed) f.sealedCheckSeconds = opening / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.mediaBytes);
}

void BM_OpenUnsealed(benchmark::State& state) {
    run(state, false);
}
void BM_OpenSealedWithoutKeyDerivation(benchmark::State& state) {
    run(state, true);
}
// Interleaved runs, so that the two share the machine's moods alike.
BENCHMARK(BM_OpenUnsealed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenSealedWithoutKeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Argon2id with the parameters kxpack seals with.
void BM_KeyDerivation(benchmark::State& state) {
    // libsodium has to be started before its other functions are used. sodium_init gives 1 when it
    // was already started, so only a negative result is a failure.
    if (sodium_init() < 0) state.SkipWithError("libsodium did not start");
    const kx::seal::SealParams params;
    unsigned char key[64];
    unsigned char salt[crypto_pwhash_SALTBYTES] = {};
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (crypto_pwhash(key, sizeof key, kPassword.data(), kPassword.size(), salt, params.opslimit,
                          static_cast<size_t>(params.memlimit), crypto_pwhash_ALG_ARGON2ID13) != 0)
            state.SkipWithError("out of memory");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The fixture is reached only after the loop; if this benchmark runs alone, building the banks
    // here stays out of the key time.
    fixture().keySeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows, so whatever is left is a mistake, and the program
    // stops before building the large banks.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& f = fixture();
    std::printf("\nbank: %d pages, %d media files, %.0f MB of media\n", kPages, kMediaFiles,
                static_cast<double>(f.mediaBytes) / (1 << 20));
    if (f.plainSeconds > 0 && f.sealedSeconds > 0)
        std::printf("open to first page: unsealed %.3f s, sealed %.3f s without key derivation, ratio %.2f "
                    "(aim: 1.3 or less)\n",
                    f.plainSeconds, f.sealedSeconds, f.sealedSeconds / f.plainSeconds);
    if (f.sealedCheckSeconds > 0)
        std::printf("of which opening the sealed bank (every chunk checked before use): %.3f s\n",
                    f.sealedCheckSeconds);
    if (f.keySeconds > 0) {
        const kx::seal::SealParams params;
        std::printf("key derivation (Argon2id, %llu passes over %llu MB): %.3f s (aim: about 0.5 s)\n",
                    static_cast<unsigned long long>(params.opslimit),
                    static_cast<unsigned long long>(params.memlimit >> 20), f.keySeconds);
    }
    // Fixture has no destructor that clears its folder, so the banks and the last extracted files
    // are deleted here, after the figures are printed.
    fs::remove_all(f.folder);
    return 0;
}
