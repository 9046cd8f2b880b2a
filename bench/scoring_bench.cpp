// Scoring a finished test of 125, 250 and 500 questions, each with 20 answer
// buttons, 20 fields and 20 drag items: the time must grow linearly with the
// number of questions (doubling the test at most doubles the time, plus 15 %).
#include "answeredpages.h"
#include "results/scoring.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using kxbench::entry;

kx::TestState testOf(int questions) {
    kx::TestState state;
    state.testList = entry("kxCategories", entry("kxCategory", "Maths") + entry("kxCategory", "Art")) +
                     entry("displayRules", entry("dRule", entry("oEnabled", "1") + entry("oScore", "50") +
                                                              entry("oType", "1") + entry("oComp", "=>") +
                                                              entry("oText", "Passed")));
    state.questionFileList = kxbench::questionList(questions);
    state.lastQuestion = questions - 1;
    state.runState = kx::stateFinished;
    return state;
}

void BM_ScoreTest(benchmark::State& st) {
    const kx::TestState state = testOf(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        auto result = kx::scoreTest(state);
        benchmark::DoNotOptimize(result);
    }
    st.SetComplexityN(st.range(0));
    st.counters["questions"] = static_cast<double>(st.range(0));
    st.counters["listMB"] = static_cast<double>(state.questionFileList.size()) / (1 << 20);
}
BENCHMARK(BM_ScoreTest)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
