// Scoring a finished test of 125, 250 and 500 questions, each with 20 answer
// buttons, 20 fields and 20 drag items: the time must grow linearly with the
// number of questions (doubling the test at most doubles the time, plus 15 %).
#include "results/scoring.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string entry(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// A question page as the layers store it: the page's own entries, then the
// answer records with their full definitions.
std::string questionPage(int q) {
    std::string page = entry("bgColour", "clWhite") + entry("numSelections", "5") +
                       entry("ResultsText", "Question " + std::to_string(q)) +
                       entry("Categories", "<cat>Maths</cat><cat>Art</cat>");
    for (int i = 0; i < 20; ++i)
        page +=
            entry("kxText", entry("kxString", "Some words of the question text, line " + std::to_string(i)) +
                                entry("TextLeft", "10") + entry("TextTop", std::to_string(20 * i)));
    for (int i = 0; i < 20; ++i) {
        std::string b =
            entry("buttonType", std::to_string(i % 2)) + entry("buttonLeft", std::to_string(40 * i)) +
            entry("buttonTop", "300") + entry("s1", "btn.gif") + entry("s2", "btnover.gif") +
            entry("s3", "btndown.gif") + entry("buttonMarkIfSelected", "1") +
            entry("buttonMarkIfNotSelected", "0") + entry("buttonMarkIfTrueSelected", "1") +
            entry("buttonMarkIfFalseSelected", "-0.5") + entry("buttonMarkIfNoTFSelection", "0") +
            entry("ButtonName", "Option " + std::to_string(i)) + entry("buttonResultsText", "-empty45646-");
        page += entry("kxButton", entry("userAnswer", std::to_string((q + i) % 3)) + " " + b) + "\r\n";
    }
    for (int i = 0; i < 20; ++i) {
        std::string f = entry("FieldLeft", "10") + entry("FieldTop", std::to_string(400 + 25 * i)) +
                        entry("editRestriction", std::to_string(i % 3)) + entry("FieldMarkIfCorrect", "2") +
                        entry("FieldMarkIfIncorrect", "0") + entry("FieldMarkIfNotSelected", "0") +
                        entry("FieldName", "Field " + std::to_string(i)) +
                        entry("FieldResultsText", "-empty45646-");
        for (int k = 1; k <= 20; ++k)
            f += entry("FieldAnswer" + std::to_string(k), k <= 3 ? std::to_string(k * 7) : "-empty45646-");
        page += entry("kxField", entry("userAnswer", "  " + std::to_string(i) + "  ") + " " + f) + "\r\n";
    }
    std::string targets;
    for (int t = 0; t < 10; ++t)
        targets += std::to_string(t) + ",Target " + std::to_string(t) + "," + std::to_string(t % 3) + "," +
                   std::to_string(60 * t) + ",700,50,30;";
    for (int i = 0; i < 20; ++i) {
        std::string d = entry("dragFilePathAbs", "item.gif") + entry("DragLeft", std::to_string(30 * i)) +
                        entry("DragTop", "800") + entry("DragWidth", "20") + entry("DragHeight", "20") +
                        entry("DragName", "Item " + std::to_string(i)) + entry("targets", targets) +
                        entry("dragCanIntersect", "1") + entry("DragMarkIfNotSelected", "0") +
                        entry("DragResultsText", "-empty45646-");
        page += entry("kxDrag", entry("userAnswer", std::to_string((q + i) % 11 - 1)) + " " + d) + "\r\n";
    }
    return page;
}

kx::TestState testOf(int questions) {
    kx::TestState state;
    state.testList = entry("kxCategories", entry("kxCategory", "Maths") + entry("kxCategory", "Art")) +
                     entry("displayRules", entry("dRule", entry("oEnabled", "1") + entry("oScore", "50") +
                                                              entry("oType", "1") + entry("oComp", "=>") +
                                                              entry("oText", "Passed")));
    // The window keeps the list with the most recently stored page first.
    for (int q = questions - 1; q >= 0; --q)
        state.questionFileList += entry("questionFile" + std::to_string(q), questionPage(q)) + " ";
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
