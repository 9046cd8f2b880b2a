// A language file's combo box items: a hostile file may list a million of
// them in one value, and reading them must grow in step with their number
// (ten times the items, at most about ten times the time). From a million
// items on: below about 300,000 the items' strings still sit in the
// processor's cache (here 10,000 items run at 9.5 million a second, 100,000
// at 8.3, 300,000 and beyond at about 7), which would flatter the small case.
//   build/bin/ui_language_bench
#include "widgets/ui/qtext.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void BM_ComboItems(benchmark::State& state) {
    std::string value;
    for (int64_t i = 0; i < state.range(0); ++i)
        value += "item " + std::to_string(i) + "#";
    for (auto _ : state)
        benchmark::DoNotOptimize(kx::comboItems(value));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComboItems)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
