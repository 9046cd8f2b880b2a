// The finish flow on its own, with a scripted view: the order of its steps,
// a late Yes after something else took the window, a second press while the
// question waits, the time running out while it waits, and CD mode's save.
#include "kxutils/markup.h"
#include "results/ui/finishflow.h"
#include "results/ui/journalflow.h"
#include "results/ui/journalstore.h"
#include "results/ui/timelimitflow.h"
#include "widgets/ui/playerview.h"

#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs a real finish flow, journal flow and time limit flow over one shared TestState, with one
// scripted object standing in for the window and the journal's source. The view writes the name of
// each finish step into a list, so a test calls request() or finish() and then compares the list,
// the tags in the test list and the journal read back from disk. A callback run inside the
// confirmation plays whatever happens while the question waits. Showing the reports is the step
// that moves the shared state to finished.
class ScriptedFinishView : public kx::FinishFlow::View,
                           public kx::TimeLimitFlow::View,
                           public kx::JournalFlow::Source,
                           public kx::PlayerView {
public:
    explicit ScriptedFinishView(kx::TestState& test) : test(test) {}
    // The finish.
    bool confirmFinish() override {
        steps.push_back("confirm");
        // The callback is emptied before it runs, so a nested request that reached this question
        // again would add a second "confirm" instead of recursing without end. It runs before the
        // answer is returned, so the flow gets its Yes in a state that may have changed.
        if (whileAsked) std::exchange(whileAsked, {})();
        return yes;
    }
    void closeAnswering() override { steps.push_back("close answering"); }
    kx::ReportTexts reportTexts() const override { return kx::ReportTexts(texts); }
    void showReports(const kx::Reports& reports) override {
        steps.push_back("reports");
        detailedLines = reports.detailed.size();
        // Steps that follow the reports therefore see a finished test.
        test.runState = kx::stateFinished;
    }
    void showFinished() override { steps.push_back("finished"); }
    void saveResultsIn(const fs::path& folder) override { steps.push_back("save in " + folder.string()); }
    void offerReview() override { steps.push_back("review"); }
    // The clock.
    void showCountdown() override {}
    void setTimeLeft(const QString&) override {}
    void hideCountdown() override {}
    void warnTimeLeft(int) override {}
    void timeUp() override {}
    // The journal.
    void collectShownAnswers(std::string&) override {}
    std::optional<int64_t> examTimeUsedMs() const override { return std::nullopt; }
    void tell(const std::string&, const QStringList&) override {}
    bool ask(const std::string&, const QStringList&) override { return false; }

    kx::TestState& test;
    std::vector<std::string> steps;
    size_t detailedLines = 0;
    bool yes = true;
    std::function<void()> whileAsked;
    std::array<std::string, 120> texts{};
};

class FinishFlowTest : public ::testing::Test {
protected:
    // The flows already hold their reference to the test when this body fills it in. The bank is
    // just a path here: the fixture creates no such file, and the journal is read back under that
    // name.
    FinishFlowTest() {
        test.bankPath = fs::path(dir.path().toStdString()) / "bank.kxb";
        test.testList = "<showResults>1</showResults><testStartDate>20261215090000</testStartDate>";
        test.questionFileList = kx::setTagValue("", "questionFile0", "<questionHeading>Q</questionHeading>");
        // The index of the last page, counted from 0: the one page is questionFile0.
        test.lastQuestion = 0;
        test.runState = kx::stateTest;
    }
    std::optional<kx::JournalRecord> journalled() {
        return journal.store().read(test.bankPath.string()).record;
    }

    // Declaration order matters: the view refers to the test and the flows refer to both.
    // Destruction runs backwards, so the journal flow is gone before its temporary folder is
    // removed.
    QTemporaryDir dir;
    kx::TestState test;
    ScriptedFinishView view{test};
    kx::JournalFlow journal{test, view, view, fs::path(dir.path().toStdString()) / "state"};
    kx::TimeLimitFlow timeLimit{test, view};
    kx::FinishFlow flow{test, view, journal, timeLimit};
};

TEST_F(FinishFlowTest, AConfirmedFinishClosesTheAnswersBeforeScoringAndJournalsTheFinishedTest) {
    flow.request();
    // Comparing the whole list catches a missing, repeated or misplaced step alike.
    EXPECT_EQ(view.steps,
              (std::vector<std::string>{"confirm", "close answering", "reports", "finished", "review"}));
    EXPECT_GT(view.detailedLines, 0u);
    EXPECT_FALSE(kx::getTagValue(test.testList, "testEndDate").empty());
    EXPECT_EQ(test.resultsView, 2) << "showResults alone: the detailed report";
    // The fixture writes no journal itself, so a record found here comes from the finish.
    const auto record = journalled();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->runState, kx::stateFinished);
    EXPECT_FALSE(kx::getTagValue(record->testList, "testEndDate").empty());
}

TEST_F(FinishFlowTest, NoOrALateYesAfterSomethingElseTookTheWindowFinishesNothing) {
    struct Case {
        const char* name;
        bool yes;
        std::function<void(kx::TestState&)> meanwhile;
    };
    const std::vector<Case> cases = {
        {"No", false, [](kx::TestState&) {}},
        {"another bank opened", true, [](kx::TestState& t) { t.bankPath = "/elsewhere/other.kxb"; }},
        {"a results file opened", true, [](kx::TestState& t) { t.runState = kx::stateResults; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run state is put back because the last case changes it. The bank path from the
        // second case stays, and the third case turns on the run state alone.
        test.runState = kx::stateTest;
        view.steps.clear();
        view.yes = c.yes;
        view.whileAsked = [&] { c.meanwhile(test); };
        flow.request();
        EXPECT_EQ(view.steps, std::vector<std::string>{"confirm"});
        EXPECT_TRUE(kx::getTagValue(test.testList, "testEndDate").empty());
    }
}

TEST_F(FinishFlowTest, ASecondPressWhileTheQuestionWaitsIsNotASecondQuestion) {
    // The inner request arrives while the outer one is still inside confirmFinish, and has to
    // return without asking.
    view.whileAsked = [&] { flow.request(); };
    flow.request();
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), "confirm"), 1);
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), "reports"), 1);
}

TEST_F(FinishFlowTest, TimeRunningOutWhileTheQuestionWaitsFinishesOnceAndMarksTheTimeAsRunOut) {
    test.testList += "<timeLimitMinutes>30</timeLimitMinutes>";
    int64_t now = 0;
    // A clock under the test's control, set before start() so that the limit counts from 0.
    timeLimit.setClock([&] { return now; });
    timeLimit.start(std::nullopt);
    view.whileAsked = [&] {
        // 30 minutes in milliseconds is 1,800,000, which gives the 1800 seconds expected below.
        now = 30 * 60'000;
        flow.finish(true, true); // what the window's time up does
    };
    flow.request();
    // The outer request still gets its Yes after the inner finish has scored the test, and must
    // not score it again.
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), "reports"), 1);
    EXPECT_EQ(kx::getTagValue(test.testList, "timeRanOut"), "1");
    EXPECT_EQ(kx::getTagValue(test.testList, "timeUsedSeconds"), "1800");
}

TEST_F(FinishFlowTest, CdModeSavesInItsResultsFolderOnceWithoutAsking) {
    test.resultsFolder = fs::path(dir.path().toStdString()) / "results";
    flow.finish(true, false);
    EXPECT_EQ(view.steps,
              (std::vector<std::string>{
                  "close answering", "reports", "finished",
                  "save in " + (fs::path(dir.path().toStdString()) / "results").string(), "review"}));
    EXPECT_TRUE(test.resultsFolder.empty()) << "a later save asks where";
}

TEST_F(FinishFlowTest, ATestFinishedBeforeACrashKeepsItsEndStamp) {
    // An end stamp already present must survive a finish that happens later.
    test.testList += "<testEndDate>20261215094000</testEndDate>";
    flow.finish(false, false);
    EXPECT_EQ(kx::getTagValue(test.testList, "testEndDate"), "20261215094000");
    EXPECT_EQ(test.runState, kx::stateFinished);
}

} // namespace
