// The page walks a hostile bank could make long: each must grow in step with
// its input (ten times the input, at most about ten times the time).
//   build/bin/linear_readers_bench
// Compare the times of the small and the ten times larger input of each walk;
// for the page list, compare its growth with the bare search's beside it.
// The page walk starts at 100 MB: a smaller page stays in the processor's
// cache (here 10 MB runs at 965 MB/s, 40 MB at 400 MB/s, 100 MB and beyond at
// about 300 MB/s), which would flatter the small case.
#include "bank/bankfile.h"
#include "layers/pageblocks.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr std::string_view kKinds[] = {"kxButton", "kxPicture", "kxShape", "kxText", "kxField", "kxDrag"};

// Six kinds of 60 blocks, interleaved, with megabytes of plain text spread
// between them: every kind's walk crosses the whole page.
std::string bigPage(int64_t megabytes) {
    const size_t gap = (size_t(megabytes) << 20) / 360;
    std::string page;
    for (int i = 0; i < 60; ++i)
        for (std::string_view kind : kKinds) {
            page += "<" + std::string(kind) + ">block number " + std::to_string(i) + "</" +
                    std::string(kind) + ">";
            page.append(gap, 'x');
        }
    return page;
}

void BM_PageBlockWalk(benchmark::State& state) {
    const std::string page = bigPage(state.range(0));
    for (auto _ : state) {
        kx::BlockWalk text(page);
        for (std::string_view kind : kKinds)
            for (int i = 0; i < 60; ++i)
                if (kx::takeFirstBlock(text, kind).size() < 5) break;
        benchmark::DoNotOptimize(&text);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_PageBlockWalk)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_LineMarkerRemoval(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "<kxLine>line of text</kxLine>";
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::withoutLineMarkers(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LineMarkerRemoval)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The page list as kxpack dump and the player read it: 500 pages of a given
// size, from 40 MB. A page body of plain text makes the walk a bare search for
// "<", as fast as memory can be read; a body of near-miss tags makes it stop on
// every few bytes. The bare search over the same list is measured beside them:
// it is the least any walk can cost, and whatever the machine's caches do to
// it between the two sizes they do to the walks too.
std::string pageList(int64_t bodySize, std::string_view filler) {
    std::string body;
    while (body.size() < size_t(bodySize))
        body += filler;
    body.resize(size_t(bodySize));
    std::string list;
    list.reserve((body.size() + 40) * kx::kMaxPages);
    for (int n = 0; n < kx::kMaxPages; ++n)
        list += "<" + kx::pageEntryName(n) + ">" + body + "</" + kx::pageEntryName(n) + ">";
    return list;
}

void walkPageList(benchmark::State& state, std::string_view filler) {
    const std::string list = pageList(state.range(0), filler);
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::pageValues(list));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(list.size()));
}

void BM_PageListWalk(benchmark::State& state) {
    walkPageList(state, "p");
}
BENCHMARK(BM_PageListWalk)->Arg(80000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_PageListWalkNearMisses(benchmark::State& state) {
    walkPageList(state, "<questionFil<questionFile<questionFile1000>");
}
BENCHMARK(BM_PageListWalkNearMisses)->Arg(80000)->Arg(800000)->Unit(benchmark::kMillisecond);

void BM_PageListBareSearch(benchmark::State& state) {
    const std::string list = pageList(state.range(0), "p");
    for (auto _ : state) {
        size_t found = 0;
        for (size_t at = list.find('<'); at != std::string::npos; at = list.find('<', at + 1))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(list.size()));
}
BENCHMARK(BM_PageListBareSearch)->Arg(80000)->Arg(800000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
