// kxpack export over a year group: 500 and 5,000 results files of about
// 128 KB, against reading the same bytes (what `cat` does). The aim: export
// within 4x of the read, and the export's peak memory (maxRssMB, from the
// kernel's count for the child) the same for 500 files as for 5,000.
#include "answeredpages.h"
#include "kxutils/kxfile.h"
#include "results/resultsfile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One folder of files per count, made once per run (the larger holds the smaller).
fs::path yearGroup(int files) {
    static const fs::path root =
        fs::temp_directory_path() / ("kx_export_bench_" + std::to_string(::getpid()));
    const fs::path folder = root / std::to_string(files);
    if (fs::exists(folder)) return folder;
    fs::create_directories(folder);
    // A few answered pages; the detailed report fills the file up to about 128 KB.
    std::string pages;
    for (int q = 1; pages.size() < 64 * 1024; ++q)
        pages = kxbench::questionList(q);
    const size_t fill = pages.size() < 127 * 1024 ? 127 * 1024 - pages.size() : 0;
    const std::string rtf = "{\\rtf1 " + std::string(fill, 'r') + "}";
    for (int n = 0; n < files; ++n) {
        const std::string settings =
            "<testName>Year 9</testName><userEntryLabel1>Email</userEntryLabel1>"
            "<userDetails1>c" +
            std::to_string(n) +
            "@school.example</userDetails1>"
            "<testStartDate>20261215090000</testStartDate><testEndDate>20261215093000"
            "</testEndDate><kxCategories><kxCategory>Maths</kxCategory></kxCategories>";
        kx::writeResultsFile(kx::ResultsFile{rtf, "", "/b.kxb", "b.kxb", settings, pages},
                             folder / ("r" + std::to_string(100000 + n) + ".kxr"));
    }
    return folder;
}

int64_t folderBytes(const fs::path& folder) {
    int64_t bytes = 0;
    for (const auto& e : fs::directory_iterator(folder))
        bytes += static_cast<int64_t>(e.file_size());
    return bytes;
}

void BM_ReadTheBytes(benchmark::State& st) {
    const fs::path folder = yearGroup(static_cast<int>(st.range(0)));
    std::vector<char> buffer(1 << 20);
    for (auto _ : st) {
        int64_t total = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
                total += in.gcount();
        }
        benchmark::DoNotOptimize(total);
    }
    st.SetBytesProcessed(st.iterations() * folderBytes(folder));
}

void runExport(benchmark::State& st, const std::string& format) {
    const fs::path folder = yearGroup(static_cast<int>(st.range(0)));
    const fs::path out = folder.parent_path() / ("out" + std::to_string(st.range(0)));
    const std::string command = "'" + std::string(KX_BIN_DIR) + "/kxpack' export " + format + " '" +
                                out.string() + "' '" + folder.string() + "' >/dev/null 2>&1";
    for (auto _ : st) {
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) st.SkipWithError("kxpack export failed");
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // The largest child so far: run the 500-file case first (the order registered below).
    st.counters["maxRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    st.SetBytesProcessed(st.iterations() * folderBytes(folder));
}

void BM_ExportCsv(benchmark::State& st) {
    runExport(st, "--csv");
}
void BM_ExportMoodle(benchmark::State& st) {
    runExport(st, "--moodle-csv");
}

BENCHMARK(BM_ReadTheBytes)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportCsv)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ExportMoodle)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
