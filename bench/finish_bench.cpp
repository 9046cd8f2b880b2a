// Finishing a test in the real main window, for 125, 250 and 500 questions
// each with 20 answer buttons, 20 fields and 20 drag items, with both reports
// built and laid out on screen: doubling the test must at most double the time
// (plus 15 %). Beside it, building the same styled lines into the two report
// documents without scoring; the finish should stay within 2x of that. Prints
// both ratios at the end.
#include "results/reports.h"
#include "results/scoring.h"
#include "results/ui/reportview.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "shell/ui/windows.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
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

const std::string kSettings = "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"
                              "<VerboseResults>1</VerboseResults>"
                              "<kxCategories><kxCategory>Maths</kxCategory><kxCategory>Art</kxCategory>"
                              "</kxCategories><displayRules><dRule><oEnabled>1</oEnabled><oScore>50</oScore>"
                              "<oType>1</oType><oComp>=></oComp><oText>Passed</oText></dRule></displayRules>";

std::string questionList(int questions) {
    std::string list;
    for (int q = questions - 1; q >= 0; --q)
        list += entry("questionFile" + std::to_string(q), questionPage(q)) + " ";
    return list;
}

TMainForm* window() {
    // Kept for the whole run; freed by the process end, after the application object.
    static kx::PlayerWindows* windows = [] {
        kx::Dialogs::setTestMode(true);
        auto* w = new kx::PlayerWindows(kx::createWindows({}));
        for (int n = 9; n < 120; ++n)
            w->mainForm->languageTexts[static_cast<size_t>(n)] = "Text " + std::to_string(n);
        w->mainForm->show();
        return w;
    }();
    return windows->mainForm.get();
}

void layOut(QTextEdit* report) {
    if (report) benchmark::DoNotOptimize(report->document()->documentLayout()->documentSize());
}

std::map<int64_t, double>& timings(const char* name) {
    static std::map<std::string, std::map<int64_t, double>> all;
    return all[name];
}

void BM_Finish(benchmark::State& st) {
    TMainForm* main = window();
    const int questions = static_cast<int>(st.range(0));
    const std::string list = questionList(questions);
    double total = 0;
    for (auto _ : st) {
        st.PauseTiming();
        main->testList = kSettings;
        main->questionFileList = list;
        main->lastQuestion = questions - 1;
        main->runState = kx::stateTest;
        main->shownPage = -1;
        kx::Dialogs::clearRecord();
        kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
        st.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        main->FinishButtonClick();
        layOut(main->detailedReport);
        layOut(main->summaryReport);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    timings("finish")[st.range(0)] = total / static_cast<double>(st.iterations());
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_Finish)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_DocumentsOnly(benchmark::State& st) {
    TMainForm* main = window();
    const int questions = static_cast<int>(st.range(0));
    kx::TestState state;
    state.testList = kSettings;
    state.questionFileList = questionList(questions);
    state.lastQuestion = questions - 1;
    const kx::Reports reports =
        kx::buildReports(kx::scoreTest(state), kSettings, kx::ReportTexts(main->languageTexts));
    QTextEdit* detailed = kx::createReportControl(main->pageArea, "benchDetailed");
    QTextEdit* summary = kx::createReportControl(main->pageArea, "benchSummary");
    detailed->show();
    summary->show();
    double total = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        kx::fillReport(detailed, kx::richTextOf(reports.detailed));
        kx::fillReport(summary, kx::richTextOf(reports.summary));
        layOut(detailed);
        layOut(summary);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    delete detailed;
    delete summary;
    timings("documents")[st.range(0)] = total / static_cast<double>(st.iterations());
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_DocumentsOnly)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& finish = timings("finish");
    const auto& documents = timings("documents");
    for (const auto& [n, seconds] : finish) {
        std::printf("finish %lld questions: %.1f ms", static_cast<long long>(n), seconds * 1000);
        if (finish.count(n / 2)) std::printf(", x%.2f of half the test", seconds / finish.at(n / 2));
        if (documents.count(n)) std::printf(", x%.2f of the documents alone", seconds / documents.at(n));
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
