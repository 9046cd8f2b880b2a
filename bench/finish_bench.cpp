// Finishing a test in the real main window, for 125, 250 and 500 questions
// each with 20 answer buttons, 20 fields and 20 drag items, with both reports
// built and laid out on screen: doubling the test must at most double the time
// (plus 15 %). Beside it, building the same styled lines into the two report
// documents without scoring; the finish should stay within 2x of that; and
// the same characters as plain text in two text documents (aim: the finish
// within 3x of that). Prints the ratios at the end.
#include "answeredpages.h"
#include "results/reports.h"
#include "results/scoring.h"
#include "results/ui/reportview.h"
#include "shell/ui/mainform.h"
#include "shell/ui/windows.h"
#include "widgets/ui/dialogs.h"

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

using kxbench::questionList;

const std::string kSettings = "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"
                              "<VerboseResults>1</VerboseResults>"
                              "<kxCategories><kxCategory>Maths</kxCategory><kxCategory>Art</kxCategory>"
                              "</kxCategories><displayRules><dRule><oEnabled>1</oEnabled><oScore>50</oScore>"
                              "<oType>1</oType><oComp>=></oComp><oText>Passed</oText></dRule></displayRules>";

TMainForm* window() {
    // Kept for the whole run; freed by the process end, after the application object.
    static kx::PlayerWindows* windows = [] {
        kx::Dialogs::setTestMode(true);
        auto* w = new kx::PlayerWindows(kx::createWindows({}));
        for (int n = 9; n < 120; ++n)
            w->mainForm->setLanguageText(static_cast<size_t>(n), "Text " + std::to_string(n));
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
        main->test().testList = kSettings;
        main->test().questionFileList = list;
        main->test().lastQuestion = questions - 1;
        main->setRunState(kx::stateTest);
        main->test().shownPage = -1;
        kx::Dialogs::clearRecord();
        kx::Dialogs::setNextAnswer(kx::Dialogs::Answer::Yes);
        st.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        main->FinishButtonClick();
        layOut(main->detailedReport());
        layOut(main->summaryReport());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    timings("finish")[st.range(0)] = total / static_cast<double>(st.iterations());
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_Finish)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The two reports of a finished test of this many questions, as the finish builds them.
kx::Reports reportsOf(TMainForm* main, int questions) {
    kx::TestState state;
    state.testList = kSettings;
    state.questionFileList = questionList(questions);
    state.lastQuestion = questions - 1;
    return kx::buildReports(kx::scoreTest(state), kSettings, kx::ReportTexts(main->languageTexts()));
}

// Two report controls on the page area, shown; freed with the object.
struct ReportPair {
    QTextEdit* detailed;
    QTextEdit* summary;
    ReportPair(TMainForm* main, const char* detailedName, const char* summaryName)
        : detailed(kx::createReportControl(main->pageArea(), detailedName)),
          summary(kx::createReportControl(main->pageArea(), summaryName)) {
        detailed->show();
        summary->show();
    }
    ~ReportPair() {
        delete detailed;
        delete summary;
    }
    ReportPair(const ReportPair&) = delete;
    ReportPair& operator=(const ReportPair&) = delete;
};

void BM_DocumentsOnly(benchmark::State& st) {
    TMainForm* main = window();
    const kx::Reports reports = reportsOf(main, static_cast<int>(st.range(0)));
    const ReportPair pair(main, "benchDetailed", "benchSummary");
    QTextEdit* detailed = pair.detailed;
    QTextEdit* summary = pair.summary;
    double total = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        kx::fillReport(detailed, kx::richTextOf(reports.detailed));
        kx::fillReport(summary, kx::richTextOf(reports.summary));
        layOut(detailed);
        layOut(summary);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    timings("documents")[st.range(0)] = total / static_cast<double>(st.iterations());
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_DocumentsOnly)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same characters as the two reports, as plain text in two text
// documents of the report's kind, laid out: what the text engine costs
// without any styling, the floor the finish is measured against.
void BM_PlainText(benchmark::State& st) {
    TMainForm* main = window();
    const kx::Reports reports = reportsOf(main, static_cast<int>(st.range(0)));
    auto plain = [](const kx::ReportLines& lines) {
        QString text;
        for (const auto& line : lines)
            text += QString::fromStdString(line.text) + QLatin1Char('\n');
        return text;
    };
    const QString detailedText = plain(reports.detailed), summaryText = plain(reports.summary);
    const ReportPair pair(main, "plainDetailed", "plainSummary");
    QTextEdit* detailed = pair.detailed;
    QTextEdit* summary = pair.summary;
    double total = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        detailed->setPlainText(detailedText);
        summary->setPlainText(summaryText);
        layOut(detailed);
        layOut(summary);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    timings("plain")[st.range(0)] = total / static_cast<double>(st.iterations());
}
BENCHMARK(BM_PlainText)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& finish = timings("finish");
    const auto& documents = timings("documents");
    const auto& plain = timings("plain");
    for (const auto& [n, seconds] : finish) {
        std::printf("finish %lld questions: %.1f ms", static_cast<long long>(n), seconds * 1000);
        if (finish.count(n / 2)) std::printf(", x%.2f of half the test", seconds / finish.at(n / 2));
        if (documents.count(n)) std::printf(", x%.2f of the documents alone", seconds / documents.at(n));
        if (plain.count(n))
            std::printf(", x%.2f of their characters as plain text (aim: 3 or less)", seconds / plain.at(n));
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
