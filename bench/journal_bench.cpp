// The answer journal of a 500-question session: what the writer thread does
// per snapshot (encode, scramble, atomic write with both syncs) against
// writing and syncing the same number of bytes plainly, and what the window
// thread spends taking the snapshot.
#include "kxutils/kxfile.h"
#include "kxutils/scramble.h"
#include "results/journal.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// 500 pages of about 6 KB each: text, twenty buttons, fields and drag items with answers.
const kx::JournalRecord& session() {
    static const kx::JournalRecord record = [] {
        kx::JournalRecord r;
        r.bankPath = "/media/cdrom/banks/final-exam.kxb";
        r.bank = {52428800, 1765000000000000000, 0x1234567890abcdefull, 3000000};
        r.testList = "<testStartDate>20261215070000</testStartDate><userDetails1>Ann Example</userDetails1>" +
                     std::string(2000, 's');
        for (int n = 499; n >= 0; --n) {
            std::string page = "<bgColour>clWhite</bgColour><kxText>" + std::string(1500, 't') + "</kxText>";
            for (int i = 0; i < 20; ++i)
                page += "<kxButton><buttonType>0</buttonType><userAnswer>1</userAnswer><left>10</left>"
                        "<top>20</top></kxButton><kxField><userAnswer>Paris</userAnswer></kxField>"
                        "<kxDrag><userAnswer>3</userAnswer></kxDrag>";
            const std::string tag = "questionFile" + std::to_string(n);
            r.questionFileList += "<" + tag + ">" + page + "</" + tag + ">";
        }
        r.shownPage = 250;
        r.lastQuestion = 499;
        r.runState = kx::stateTest;
        return r;
    }();
    return record;
}

// A folder of the run's own, removed when the program ends.
struct BenchFolder {
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kxjournalbench" + std::to_string(::getpid()));
};

std::filesystem::path benchFolder() {
    static const BenchFolder folder;
    return folder.path;
}

void BM_JournalWrite(benchmark::State& state) {
    const auto file = benchFolder() / "session.kxj";
    size_t bytes = 0;
    for (auto _ : state)
        if (!kx::writeJournalFile(session(), file)) state.SkipWithError("write failed");
    bytes = size_t(std::filesystem::file_size(file));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JournalWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same number of bytes written over a file in place and synced.
void BM_PlainWriteFsync(benchmark::State& state) {
    const std::string bytes(kx::encodeJournal(session()).size(), 'x');
    const auto file = benchFolder() / "plain.bin";
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The writer's own work before the disk: the text of the journal, then its scrambling.
void BM_EncodeText(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::encodeJournalText(session()));
}
BENCHMARK(BM_EncodeText)->Unit(benchmark::kMillisecond);

void BM_Hash(benchmark::State& state) {
    const std::string text = kx::encodeJournalText(session());
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::contentHash(text));
}
BENCHMARK(BM_Hash)->Unit(benchmark::kMillisecond);

void BM_Scramble(benchmark::State& state) {
    const std::string text = kx::encodeJournalText(session());
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::scrambleText(text, 4));
}
BENCHMARK(BM_Scramble)->Unit(benchmark::kMillisecond);

// The window thread's share: copying the state into a record.
void BM_TakeSnapshot(benchmark::State& state) {
    for (auto _ : state) {
        kx::JournalRecord copy = session();
        benchmark::DoNotOptimize(copy.questionFileList.data());
    }
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
