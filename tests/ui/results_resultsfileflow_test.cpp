// Results files on their own, with a scripted view where the window would be:
// a save that fails keeps the test unsaved and says where and why, a save
// that works ends the journal, and a results file opened over a running test
// is refused, asked about (a late answer counting for nothing), or shown with
// its reports and its bank's questions.
#include "kxutils/markup.h"
#include "results/resultsfile.h"
#include "results/ui/journalflow.h"
#include "results/ui/journalstore.h"
#include "results/ui/resultsfileflow.h"
#include "support/scriptedanswers.h"
#include "widgets/ui/playerview.h"

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kx::LanguageText;

namespace {

// Texts are recorded by number, so steps can be compared without a language file. Expected steps
// are built with the same function.
std::string number(LanguageText text) {
    return std::to_string(kx::textNumber(text));
}

// Every step the flow asks of the window as a line; questions are answered
// by the scripted candidate.
class ScriptedResultsView : public kx::ResultsFileFlow::View,
                            public kx::PlayerView,
                            public kx::JournalFlow::Source {
public:
    // Holds the fixture's own test state by reference, so a state set through this view is seen by
    // the flow and by the checks.
    explicit ScriptedResultsView(kx::TestState& test) : test(test) {}
    // The arguments are joined with "|", which lets a test check the path before the bar and the
    // reason after it.
    void tell(const std::string& name, const QStringList& args) override {
        steps.push_back("tell " + name + " " + args.join('|').toStdString());
    }
    // The arguments are left out of the step, and the answer comes from the script. The step is
    // recorded first, so it stands before steps made while the question is open.
    bool ask(const std::string& name, const QStringList&) override {
        steps.push_back("ask " + name);
        return answer();
    }
    void inform(const std::string& name, const QStringList& args) override {
        steps.push_back("inform " + name + " " + args.join('|').toStdString());
    }
    void showLanguageMessage(LanguageText caption, LanguageText body, const fs::path&) override {
        steps.push_back("message " + number(caption) + "/" + number(body));
    }
    bool askLanguage(LanguageText question) override {
        steps.push_back("ask " + number(question));
        return answer();
    }
    void informLanguage(LanguageText text) override { steps.push_back("inform " + number(text)); }
    // Not recorded as a step; the tests read test.runState instead.
    void setRunState(kx::RunState state) override { test.runState = state; }
    std::string detailedReportRtf() const override { return "{\\rtf1 detailed}"; }
    // An empty summary stands for a test that has only a detailed report.
    std::string summaryReportRtf() const override { return {}; }
    void resultsWritten() override { steps.push_back("written"); }
    void autoPlayOff() override { steps.push_back("autoplay off"); }
    void forgetShownTest() override { steps.push_back("forget"); }
    void remember(const fs::path& file) override { steps.push_back("remember " + file.filename().string()); }
    // Names just the reports that hold text: a detailed report with an empty summary becomes
    // "reports detailed".
    void showReports(const std::string& detailed, const std::string& summary) override {
        steps.push_back(std::string("reports") + (detailed.empty() ? "" : " detailed") +
                        (summary.empty() ? "" : " summary"));
    }
    void dropReports() override { steps.push_back("no reports"); }
    // Reports success without reading the file. A missing bank must therefore be noticed before
    // this call, and then no "bank" step appears.
    bool readBank(const fs::path& bank) override {
        steps.push_back("bank " + bank.filename().string());
        return true;
    }
    // Agrees to each size, so too small a desktop is not covered with this view.
    bool fitWindowToPages(int width, int height) override {
        steps.push_back("fit " + std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    void showResultsPages(bool bankFound) override {
        steps.push_back(bankFound ? "pages" : "pages without bank");
    }
    // Adds nothing, so the question list must reach the saved file unchanged.
    void collectShownAnswers(std::string&) override {}
    std::optional<int64_t> examTimeUsedMs() const override { return std::nullopt; }

    // With no answer scripted the tests get a No, so a Yes has to be queued before the call.
    bool answer() { return candidate.next(); }

    kx::TestState& test;
    std::vector<std::string> steps;
    kxtest::ScriptedAnswers candidate;
};

class ResultsFileFlowTest : public ::testing::Test {
protected:
    // The bank must exist on disk to be found. Its content is irrelevant because the view does not
    // read it.
    ResultsFileFlowTest() {
        root = fs::path(dir.path().toStdString());
        bank = root / "bank.kxb";
        std::ofstream(bank) << "bank";
        runTest();
    }

    // A finished test of bank, journalled.
    void runTest() {
        // Assigned in place: the view, the journal and the flow all hold references to this
        // object.
        test = {};
        test.bankPath = bank;
        test.testList = "<showResults>1</showResults><testStartDate>20261218090000</testStartDate>";
        test.questionFileList = kx::setTagValue("", "questionFile0", "<pageId>q0</pageId>");
        test.lastQuestion = 0;
        test.runState = kx::stateFinished;
        // The journal has to be on disk before a test starts, since the tests check whether its
        // file stays, goes or is renamed. flush() sees to that, and is called again before each
        // such check.
        journal.write();
        journal.store().flush();
    }

    // The stored page is "r0" and that of the running test "q0", so the two lists can be told
    // apart. The summary is left empty.
    fs::path writeResults(const std::string& name, const std::string& settings, const fs::path& ofBank) {
        const fs::path path = root / name;
        const kx::ResultsFile file =
            kx::makeResultsFile("{\\rtf1 d}", "", ofBank, settings,
                                kx::setTagValue("", "questionFile0", "<pageId>r0</pageId>"), path);
        EXPECT_TRUE(kx::writeResultsFile(file, path));
        return path;
    }

    // The order of these members matters. They are initialised from top to bottom, and each of the
    // last three uses ones above it. Destruction runs the other way, so the temporary folder goes
    // last.
    QTemporaryDir dir;
    fs::path root;
    fs::path bank;
    kx::TestState test;
    ScriptedResultsView view{test};
    // Takes the path from dir because root is still empty at this point; the constructor body
    // fills it later. The view serves as both player view and answer source.
    kx::JournalFlow journal{test, view, view, fs::path(dir.path().toStdString()) / "state"};
    kx::ResultsFileFlow flow{test, view, journal};
};

TEST_F(ResultsFileFlowTest, AFailedSaveSaysWhereAndWhyAndKeepsTheTestUnsaved) {
    // The folder is missing and saving does not create it, so the write fails.
    const fs::path nowhere = root / "no-such-folder" / "r.kxr";
    EXPECT_FALSE(flow.save(nowhere));
    ASSERT_EQ(view.steps.size(), 1u);
    EXPECT_TRUE(view.steps[0].starts_with("tell ResultsSaveFailed " + nowhere.string() + "|"))
        << view.steps[0];
    // Longer than the path and the bar together means that some reason follows. Its wording is
    // left open, as it may depend on the system.
    EXPECT_GT(view.steps[0].size(), ("tell ResultsSaveFailed " + nowhere.string() + "|").size())
        << "a reason";
    EXPECT_EQ(test.runState, kx::stateFinished);
    journal.store().flush();
    // After a failed save the journal is the only copy of the answers on disk, so it must still be
    // there.
    EXPECT_TRUE(fs::exists(journal.store().fileFor(bank.string())));

    view.steps.clear();
    const fs::path saved = root / "r.kxr";
    EXPECT_TRUE(flow.save(saved));
    // A save that works shows no message at all: the view is merely told that the results are
    // written.
    EXPECT_EQ(view.steps, std::vector<std::string>{"written"});
    EXPECT_EQ(test.runState, kx::stateResults);
    journal.store().flush();
    EXPECT_FALSE(fs::exists(journal.store().fileFor(bank.string()))) << "saved: the journal goes";
    const auto read = kx::readResultsFile(saved);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->detailedRtf, "{\\rtf1 detailed}");
    // Compared with the running test's list, which shows that the answers on disk are those of the
    // test.
    EXPECT_EQ(read->qList, test.questionFileList);
}

TEST_F(ResultsFileFlowTest, WhatCannotBeShownIsRefusedBeforeTheUnsavedTestIsTouched) {
    struct Case {
        const char* name;
        fs::path file;
        std::string step;
    };
    // The files are written while this list is built, before the first one is opened.
    // "missing.kxr" is only a path and is not created.
    const std::vector<Case> cases = {
        {"missing", root / "missing.kxr",
         "message " + number(LanguageText::ResultsNotFoundCaption) + "/" +
             number(LanguageText::ResultsNotFound)},
        {"newer", writeResults("newer.kxr", "<version>2</version><showResults>1</showResults>", bank),
         "message " + number(LanguageText::NewerVersionCaption) + "/" + number(LanguageText::NewerVersion)},
        {"nothing to show", writeResults("empty.kxr", "<showResults>0</showResults>", bank),
         "message " + number(LanguageText::NothingToShowCaption) + "/" + number(LanguageText::NothingToShow)},
    };
    // Refused, or answered No: the test on screen keeps playing its media by
    // itself (an exam's too).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.steps.clear();
        flow.open(c.file);
        // One step and no other: no question, no "autoplay off" and no "forget". The refusal comes
        // before anything that would disturb the test on screen.
        EXPECT_EQ(view.steps, std::vector<std::string>{c.step});
        EXPECT_EQ(test.runState, kx::stateFinished);
        EXPECT_EQ(test.bankPath, bank);
    }

    // This file could be shown, so the exam alone is the reason for the refusal. The candidate is
    // not asked either.
    test.runState = kx::stateExam;
    view.steps.clear();
    flow.open(writeResults("during.kxr", "<showResults>1</showResults>", bank));
    EXPECT_EQ(view.steps, std::vector<std::string>{"message " + number(LanguageText::ExamInProgressCaption) +
                                                   "/" + number(LanguageText::ResultsDuringExam)});
    EXPECT_EQ(test.runState, kx::stateExam);
}

TEST_F(ResultsFileFlowTest, AResultsFileTakesAnUnsavedTestsPlaceOnlyOnYesAskedAboutTheTestOnScreen) {
    const fs::path results = writeResults(
        "paged.kxr",
        "<showResults>1</showResults><allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>", bank);
    const fs::path other = writeResults("other.kxr", "<showResults>1</showResults>", bank);
    const std::string ask = "ask " + number(LanguageText::ResultsOverUnsaved);

    // Nothing is scripted, so the question is answered No and no step follows it.
    flow.open(results); // No
    EXPECT_EQ(view.steps, std::vector<std::string>{ask}) << "the test keeps playing its media by itself";
    EXPECT_EQ(test.runState, kx::stateFinished);

    // Another results file is opened while the box waits: the late Yes was
    // about the finished test, which is gone; nothing is asked about results on screen.
    view.steps.clear();
    // One Yes for each of the two questions. The outer call asks, and while it waits the inner
    // call asks too and shows "other". The outer Yes then concerns a test that is gone. With
    // results on screen no third question is needed, and "paged" is shown.
    view.candidate.answers = {true, true};
    view.candidate.whileAsked = [&] { flow.open(other); };
    flow.open(results);
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), ask), 2);
    EXPECT_EQ(view.steps.back(), "pages") << "the file the candidate chose last is shown";
    EXPECT_EQ(test.runState, kx::stateResults);
    // Of the two files only "paged" carries this setting, so its value proves which one ended up
    // in force.
    EXPECT_EQ(kx::getTagInt(test.testList, "allowFinishedQuestionViewing", 0), 1);
    // Only the file that allows paging needs its bank, so "other" leaves no "bank" step.
    EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), "bank bank.kxb"), 1);
    journal.store().flush();
    // Results opened over an unsaved test do not erase its journal: it is kept under a name ending
    // in ".discarded". After a successful save it is removed.
    EXPECT_TRUE(fs::exists(journal.store().fileFor(bank.string()).string() + ".discarded"));
}

TEST_F(ResultsFileFlowTest, ResultsWhoseBankIsGoneShowTheirReportsAndSaySo) {
    // With no unsaved test there is nothing to ask about, so the steps begin with the opening
    // itself.
    test.runState = kx::stateIdle;
    const fs::path results = writeResults(
        "lost.kxr",
        "<showResults>1</showResults><allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>",
        root / "moved" / "gone.kxb");
    flow.open(results);
    // The order counts: the old test is cleared away before the new reports appear, and the
    // missing bank is mentioned once they are up. No "bank" step occurs. The window is fitted to
    // 800x600 although the file names no page size.
    EXPECT_EQ(view.steps,
              (std::vector<std::string>{"autoplay off", "forget", "remember lost.kxr", "reports detailed",
                                        "inform " + number(LanguageText::ResultsBankMissing), "fit 800x600",
                                        "pages without bank"}));
    EXPECT_EQ(test.lastQuestion, 0);
}

} // namespace
