// Opening the largest bank the format allows, against a plain `cp` of the same
// media bytes: unpacking every medium at once, and in the real window up to
// the first page on screen while the media follow in the background (aim: a
// quarter of the cp or less); the same through a reader held to 10 MB/s, a
// slow disc (aim: the first page within a twentieth of the whole unpacking).
// Memory must not grow with the largest embedded file: the copies are streamed.
#include "bank/backgroundextraction.h"
#include "bank/bankfile.h"
#include "bank/bankwriter.h"
#include "bank/extraction.h"
#include "bank/questiondraw.h"
#include "bank/stagedfile.h"
#include "bank/ui/bankopeningflow.h"
#include "bank/ui/desktopsize.h"
#include "kxutils/privatefolder.h"
#include "shell/ui/mainform.h"
#include "shell/ui/windows.h"
#include "widgets/ui/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kPages = 500;
constexpr int kMediaFiles = 2000;
constexpr int64_t kLargeFile = int64_t{100} << 20; // one embedded movie of 100 MB
constexpr int64_t kSmallFile = int64_t{100} << 10; // the other 1999 of 100 KB each

struct Fixture {
    fs::path folder;
    fs::path bank;
    fs::path mediaCopy; // one plain file of the media's total size, for cp
    int64_t textLength = 0;
    int64_t mediaBytes = 0;
    double openSeconds = 0;
    double cpSeconds = 0;
    double cpTreeSeconds = 0;
    double firstPageSeconds = 0;  // in the window, media in the background
    double backgroundSeconds = 0; // ... until every medium is out
    double slowFirstPageSeconds = 0;
    double slowBackgroundSeconds = 0;
};

// Written in chunks so that building the fixture does not raise the peak RSS.
void writePattern(const fs::path& path, int64_t size, unsigned seed) {
    std::ofstream out(path, std::ios::binary);
    std::string chunk(std::min<int64_t>(size, int64_t{1} << 20), '\0');
    std::mt19937 gen(seed);
    for (auto& b : chunk)
        b = static_cast<char>(gen());
    for (int64_t left = size; left > 0; left -= static_cast<int64_t>(chunk.size()))
        out.write(chunk.data(), static_cast<std::streamsize>(std::min<int64_t>(left, chunk.size())));
}

Fixture& fixture() {
    static Fixture f = [] {
        Fixture f;
        f.folder = fs::temp_directory_path() / ("kxbank-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(f.folder / "media");
        kx::BankContent content;
        content.testList = "<version>1</version><NumberOfQuestions>0</NumberOfQuestions>"
                           "<PresentInRandomOrder>1</PresentInRandomOrder>";
        for (int i = 0; i < kMediaFiles; ++i) {
            const std::string name = i == 0 ? "movie.avi" : "picture" + std::to_string(i) + ".gif";
            const int64_t size = i == 0 ? kLargeFile : kSmallFile;
            writePattern(f.folder / "media" / name, size, static_cast<unsigned>(i));
            content.media.push_back({name, f.folder / "media" / name});
            f.mediaBytes += size;
        }
        for (int p = 0; p < kPages; ++p) {
            std::string page = "<bgColour>clWhite</bgColour>";
            for (int k = 0; k < 4; ++k)
                page +=
                    "<kxPicture><PictureLayer>6</PictureLayer><feedback>0</feedback><picFilePathAbs>picture" +
                    std::to_string(1 + (p * 4 + k) % (kMediaFiles - 1)) +
                    ".gif</picFilePathAbs><PictureLeft>10</PictureLeft><PictureTop>10</PictureTop></"
                    "kxPicture>";
            content.questionPages.push_back(page + std::string(400, ' '));
        }
        f.bank = f.folder / "largest.kxb";
        const auto written = kx::writeBank(content, f.bank);
        if (!written.ok) {
            std::fprintf(stderr, "cannot build the bank: %s\n", written.error.c_str());
            std::exit(1);
        }
        f.textLength = written.textLength;
        f.mediaCopy = f.folder / "media.bin";
        writePattern(f.mediaCopy, f.mediaBytes, 1);
        return f;
    }();
    return f;
}

// The middle of a few runs: one run disturbed by the rest of the machine does not move it.
double median(std::vector<double> times) {
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void resetFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void BM_OpenLargestBank(benchmark::State& state) {
    auto& f = fixture();
    const fs::path work = f.folder / "work";
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetFolder(work);
        ::sync(); // nothing of the run before is still being written back
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto length = kx::readBankTextLength(f.bank);
        const auto lists = kx::readBankLists(f.bank, *length);
        const auto extracted = kx::extractEmbeddedFiles(f.bank, *length, lists->fileHeader, work);
        const int pages = kx::countPages(lists->questionFileList);
        const auto draw = kx::drawQuestions(lists->questionFileList, 0, true, kx::clockSeededRandom());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (extracted.copied != kMediaFiles || pages != kPages || draw.lastQuestion != kPages - 1)
            state.SkipWithError("the bank did not open whole");
        benchmark::DoNotOptimize(draw);
    }
    f.openSeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.mediaBytes);
}
BENCHMARK(BM_OpenLargestBank)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_CpSameBytes(benchmark::State& state) {
    auto& f = fixture();
    const fs::path target = f.folder / "cp-copy.bin";
    const std::string command = "cp '" + f.mediaCopy.string() + "' '" + target.string() + "'";
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        ::sync();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    f.cpSeconds = median(times);
    state.SetBytesProcessed(state.iterations() * f.mediaBytes);
}
BENCHMARK(BM_CpSameBytes)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// The same 2000 files copied by cp: what creating that many files costs on this file system.
void BM_CpSameFiles(benchmark::State& state) {
    auto& f = fixture();
    const fs::path target = f.folder / "cp-tree";
    const std::string command = "cp -r '" + (f.folder / "media").string() + "' '" + target.string() + "'";
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        ::sync();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    f.cpTreeSeconds = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * f.mediaBytes);
}
BENCHMARK(BM_CpSameFiles)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

TMainForm* window() {
    // Kept for the whole run; freed by the process end, after the application object.
    static kx::PlayerWindows* windows = [] {
        kx::Dialogs::setTestMode(true);
        kx::setDesktopSizeOverride(QSize(1280, 1024)); // the offscreen screen is smaller than a page
        auto* w = new kx::PlayerWindows(kx::createWindows({}));
        w->mainForm->show();
        // Painted once, as a player is before its first bank: that cost belongs to the start-up.
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 300)
            QApplication::processEvents();
        return w;
    }();
    return windows->mainForm.get();
}

struct Opening {
    double firstPage = 0;
    double whole = 0;
};

// The bank opened in the window as a candidate opens it, up to its first
// question on screen, then until its media are all out.
Opening openInWindow(benchmark::State& state) {
    auto& f = fixture();
    TMainForm* main = window();
    kx::Dialogs::clearRecord();
    kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes); // the test of the iteration before is left
    // As at start-up, the work folder holds nothing of an earlier bank.
    if (!main->test().workFolder.empty()) kx::emptyFolder(main->test().workFolder);
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    main->loadBank(f.bank);
    Opening opening;
    opening.firstPage = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const kx::BackgroundExtraction* extraction = main->bankOpening().extraction();
    if (main->test().runState != kx::stateTest || main->test().shownPage != 0 || !extraction)
        state.SkipWithError("the bank did not open on its first question");
    else if (!extraction->waitUntilDone(std::chrono::minutes(10)) || extraction->copied() != kMediaFiles)
        state.SkipWithError("the media did not all come out");
    opening.whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return opening;
}

void BM_FirstPageInTheWindow(benchmark::State& state) {
    std::vector<double> firstPage;
    std::vector<double> whole;
    for (auto _ : state) {
        const Opening opening = openInWindow(state);
        firstPage.push_back(opening.firstPage);
        whole.push_back(opening.whole);
    }
    fixture().firstPageSeconds = median(firstPage);
    fixture().backgroundSeconds = median(whole);
}
BENCHMARK(BM_FirstPageInTheWindow)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();

// Every slice read waits as long as a disc of 10 MB/s would take.
void BM_FirstPageFromASlowDisc(benchmark::State& state) {
    constexpr double kBytesPerSecond = 10.0 * (1 << 20);
    kx::setSliceHook([](int64_t bytes, const std::atomic<bool>& stopping) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(static_cast<double>(bytes) / kBytesPerSecond);
        while (!stopping.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    Opening total;
    for (auto _ : state) {
        const Opening opening = openInWindow(state);
        total.firstPage += opening.firstPage;
        total.whole += opening.whole;
    }
    kx::setSliceHook({});
    fixture().slowFirstPageSeconds = total.firstPage / static_cast<double>(state.iterations());
    fixture().slowBackgroundSeconds = total.whole / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FirstPageFromASlowDisc)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    auto& f = fixture();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "\nbank: %d pages, %d media files, %.0f MB of media (largest %lld MB), text block %lld bytes\n",
        kPages, kMediaFiles, static_cast<double>(f.mediaBytes) / (1 << 20),
        static_cast<long long>(kLargeFile >> 20), static_cast<long long>(f.textLength));
    if (f.openSeconds > 0 && f.cpSeconds > 0 && f.cpTreeSeconds > 0) {
        std::printf("every medium unpacked at once (as a sealed bank is): %.3f s\n", f.openSeconds);
        std::printf("cp of one file of the same size: %.3f s, ratio %.2f (aim: 1.5 or less)\n", f.cpSeconds,
                    f.openSeconds / f.cpSeconds);
        std::printf("cp -r of the same 2000 files: %.3f s, ratio %.2f\n", f.cpTreeSeconds,
                    f.openSeconds / f.cpTreeSeconds);
    }
    if (f.firstPageSeconds > 0 && f.cpSeconds > 0) {
        std::printf("in the window, open to the first question on screen (median of 9, as the cp): %.3f s, "
                    "ratio to cp %.3f (aim: 0.25 or "
                    "less); every medium out after %.3f s\n",
                    f.firstPageSeconds, f.firstPageSeconds / f.cpSeconds, f.backgroundSeconds);
    }
    if (f.slowFirstPageSeconds > 0 && f.slowBackgroundSeconds > 0) {
        std::printf(
            "from a disc of 10 MB/s: first question on screen after %.3f s, every medium out after %.3f s, "
            "ratio %.4f (aim: 0.05 or less)\n",
            f.slowFirstPageSeconds, f.slowBackgroundSeconds,
            f.slowFirstPageSeconds / f.slowBackgroundSeconds);
    }
    std::printf("peak RSS of the whole run: %.1f MB (copy chunk %zu KB)\n", usage.ru_maxrss / 1024.0,
                kx::kCopyChunk >> 10);
    fs::remove_all(f.folder);
    benchmark::Shutdown();
    return 0;
}
