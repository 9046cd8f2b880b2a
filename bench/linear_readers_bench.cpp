// The page walks a hostile bank could make long: each must grow in step with
// its input (ten times the input, at most about ten times the time).
//   build/bin/linear_readers_bench
// Compare the times of the small and the ten times larger input of each walk.
// The page walk starts at 40 MB: below about 32 MB the allocator reuses its
// heap instead of fresh pages, which would flatter the small case.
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
BENCHMARK(BM_PageBlockWalk)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_LineMarkerRemoval(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "<kxLine>line of text</kxLine>";
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::withoutLineMarkers(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LineMarkerRemoval)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The page list as kxpack dump and the player read it: 500 pages of a given size.
void BM_PageListWalk(benchmark::State& state) {
    std::string list;
    const std::string body(size_t(state.range(0)), 'p');
    for (int n = 0; n < kx::kMaxPages; ++n)
        list += "<" + kx::pageEntryName(n) + ">" + body + "</" + kx::pageEntryName(n) + ">";
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::pageValues(list));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(list.size()));
}
BENCHMARK(BM_PageListWalk)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
