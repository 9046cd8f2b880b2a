// Opening a bank on its own, with a scripted view where the window would be:
// the steps from the file to the first page, what is refused before the open
// test is touched, the bank's password and the details, a running test given
// up only on Yes, a question that waits while another file arrives, resuming
// from the journal, and the media unpacked into the work folder.
#include "bank/bankwriter.h"
#include "bank/ui/bankopeningflow.h"
#include "core/bank_test_support.h"
#include "kxutils/markup.h"
#include "results/ui/finishflow.h"
#include "results/ui/journalflow.h"
#include "results/ui/journalstore.h"
#include "results/ui/timelimitflow.h"
#include "support/scriptedanswers.h"
#include "support/unpacking.h"
#include "widgets/ui/playerview.h"

#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using kx::LanguageText;

namespace {

// Every step the flow asks of the window, as one line each; questions are
// answered by the scripted candidate.
class ScriptedOpeningView : public kx::BankOpeningFlow::View,
                            public kx::PlayerView,
                            public kx::JournalFlow::Source,
                            public kx::FinishFlow::View,
                            public kx::TimeLimitFlow::View {
public:
    // The view and the flow share one TestState: overrides such as setRunState and forgetShownBank
    // write the run state straight into it, so the next call of the flow meets the state left by
    // the last.
    explicit ScriptedOpeningView(kx::TestState& test) : test(test) {}

    // The opening's view.
    QString languageText(LanguageText text) const override {
        return QStringLiteral("T%1").arg(kx::textNumber(text));
    }
    QString namedText(const std::string& name) const override { return QString::fromStdString(name); }
    void sayMessage(const std::string&) override {}
    // The folder is left off so that an expected step is the same wherever the temporary directory
    // lies. An empty path adds nothing, not even the space.
    void showLanguageMessage(LanguageText caption, LanguageText body, const fs::path& file) override {
        steps.push_back("message " + std::to_string(kx::textNumber(caption)) + "/" +
                        std::to_string(kx::textNumber(body)) +
                        (file.empty() ? "" : " " + file.filename().string()));
    }
    // The question is recorded before its answer is fetched. This matters when fetching the answer
    // opens another bank: the steps of that opening then stand after the question that was
    // waiting.
    bool askLanguage(LanguageText question) override {
        steps.push_back("ask " + std::to_string(kx::textNumber(question)));
        return answer();
    }
    void warnLanguage(LanguageText text) override {
        steps.push_back("warn " + std::to_string(kx::textNumber(text)));
    }
    void warn(const QString& text) override {
        steps.push_back("warn " + text.section('\n', 0, 0).toStdString());
    }
    void tell(const std::string& name, const QStringList& args) override {
        steps.push_back("tell " + name + (args.isEmpty() ? "" : " " + args.join(' ').toStdString()));
    }
    bool ask(const std::string& name, const QStringList&) override {
        steps.push_back("ask " + name);
        return answer();
    }
    void setRunState(kx::RunState state) override { test.runState = state; }
    // An opening that stops after this step ends idle, as the bank too wide for the screen does.
    void forgetShownBank() override {
        steps.push_back("forget");
        test.runState = kx::stateIdle;
    }
    void askSealedPassword(const fs::path& bank) override {
        steps.push_back("sealed " + bank.filename().string());
    }
    // Takes the stem, so guarded.kxb is recorded as "password guarded", while a sealed bank keeps
    // its extension.
    void askBankPassword(const fs::path& bank) override {
        steps.push_back("password " + bank.stem().string());
    }
    // Empty labels keep their commas: Name, Class and an empty third label give "details
    // Name,Class,".
    void askDetails(const std::array<std::string, 3>& labels) override {
        steps.push_back("details " + labels[0] + "," + labels[1] + "," + labels[2]);
    }
    void bankAccepted(const fs::path&, bool remember) override {
        steps.push_back(remember ? "accepted" : "accepted unremembered");
    }
    void showProgress(LanguageText label) override {
        steps.push_back("progress " + std::to_string(kx::textNumber(label)));
    }
    // Kept out of steps, so the expected lists need not know how many times progress is reported.
    void setProgress(int done, int total) override { lastProgress = {done, total}; }
    void hideProgress() override { steps.push_back("progress off"); }
    // A false from fits ends the opening at this step, before "start" or "pre-test" is recorded.
    bool fitWindowToPages(int width, int height) override {
        steps.push_back("fit " + std::to_string(width) + "x" + std::to_string(height));
        return fits;
    }
    void repaintNow() override {}
    void showPreTest() override {
        steps.push_back("pre-test");
        test.runState = kx::statePreTest;
    }
    // "start" is recorded before drawTest runs, so a warning raised while drawing comes after it.
    // A missing flow or a failed draw leaves the run state as it was; startsAsExam is asked after
    // a successful draw.
    void startTest() override {
        steps.push_back("start");
        if (!flow || !flow->drawTest()) return;
        test.runState = flow->startsAsExam() ? kx::stateExam : kx::stateTest;
    }
    void showPage(int page) override { steps.push_back("page " + std::to_string(page)); }

    // The journal's source, the finish's and the clock's views: nothing of a window.
    void collectShownAnswers(std::string&) override {}
    std::optional<int64_t> examTimeUsedMs() const override { return std::nullopt; }
    bool confirmFinish() override { return true; }
    void closeAnswering() override {}
    kx::ReportTexts reportTexts() const override { return kx::ReportTexts(texts); }
    void showReports(const kx::Reports&) override {
        steps.push_back("reports");
        test.runState = kx::stateFinished;
    }
    void showFinished() override {}
    void saveResultsIn(const fs::path&) override {}
    void offerReview() override {}
    void showCountdown() override {}
    void setTimeLeft(const QString&) override {}
    void hideCountdown() override {}
    void warnTimeLeft(int) override {}
    void timeUp() override {}

    // Language questions and named ones draw on the same queue, so a test lists its answers in the
    // order the questions come up. With nothing queued the answer is No.
    bool answer() { return candidate.next(); }

    kx::TestState& test;
    // Null until the fixture's constructor body sets it, because the view has to be built before
    // the flow that is given it.
    kx::BankOpeningFlow* flow = nullptr;
    std::vector<std::string> steps;
    kxtest::ScriptedAnswers candidate;
    std::pair<int, int> lastProgress{-1, -1};
    bool fits = true;
    std::array<std::string, 120> texts{};
};

// Uses the same textNumber as the view, so expected and recorded steps agree whatever number a
// text has.
std::string number(LanguageText text) {
    return std::to_string(kx::textNumber(text));
}
std::string progress(LanguageText label) {
    return "progress " + number(label);
}
// Has to match showLanguageMessage character for character: caption, slash, body, then a space and
// the file name if there is one.
std::string message(LanguageText caption, LanguageText body, const std::string& file = {}) {
    return "message " + number(caption) + "/" + number(body) + (file.empty() ? "" : " " + file);
}

std::string page(const std::string& id) {
    return "<bgColour>clWhite</bgColour><pageId>" + id + "</pageId>";
}

// Wires the opening flow to real journal, time limit and finish flows, with one scripted view
// serving them. Members are built in the order they are declared and take earlier ones, so that
// order matters: test before view, journal and timeLimit before finish, finish before flow.
class BankOpeningFlowTest : public ::testing::Test {
protected:
    BankOpeningFlowTest() {
        root = fs::path(dir.path().toStdString());
        test.workFolder = root / "work";
        fs::create_directories(test.workFolder);
        view.flow = &flow;
    }

    // The path is returned even if writing failed: EXPECT_TRUE notes the failure and goes on,
    // since the ASSERT macros cannot be used in a function that returns a value. Pages count from
    // zero, so 3 questions give q0, q1 and q2, and 0 gives a bank with no question pages.
    fs::path writeBank(const std::string& name, const std::string& settings, int questions = 2,
                       std::vector<std::string> preTest = {}, std::vector<kx::BankMedia> media = {}) {
        std::vector<std::string> pages;
        for (int n = 0; n < questions; ++n)
            pages.push_back(page("q" + std::to_string(n)));
        const fs::path path = root / "banks" / name;
        std::string error;
        EXPECT_TRUE(kxtest::writeGoodBankFile(path, settings, std::move(pages), std::move(preTest),
                                              std::move(media), error))
            << error;
        return path;
    }

    // The content follows from size and seed alone, so a test can compute the same bytes again to
    // compare with the unpacked file. It must then use the same pair, as 3000 and 1 for a.png.
    kx::BankMedia medium(const std::string& name, size_t size, unsigned seed) {
        const fs::path source = root / "media-src" / name;
        kxtest::writeBytes(source, kxtest::patternBytes(size, seed));
        return kx::BankMedia{name, source};
    }

    // A test of bank running on page 1 and journalled, as the window leaves it.
    void runTestOf(const fs::path& bank) {
        // Needs a bank that starts straight away; a password, details or pre-test pages would stop
        // it short of stateTest. If a test is already running, the question about leaving it comes
        // first and needs an answer.
        flow.open(bank);
        ASSERT_EQ(test.runState, kx::stateTest);
        test.shownPage = 1;
        journal.write();
        // Flushed so that the journal is on disk before a later opening or file check looks for
        // it.
        journal.store().flush();
        view.steps.clear();
    }

    QTemporaryDir dir;
    fs::path root;
    kx::TestState test;
    ScriptedOpeningView view{test};
    // Built from dir and not from root, which is assigned in the constructor body and is still
    // empty while the members are initialised.
    kx::JournalFlow journal{test, view, view, fs::path(dir.path().toStdString()) / "state"};
    kx::TimeLimitFlow timeLimit{test, view};
    kx::FinishFlow finish{test, view, journal, timeLimit};
    kx::BankOpeningFlow flow{test, view, journal, finish};
};

TEST_F(BankOpeningFlowTest, APlainBankGoesFromTheFileToItsFirstPageWithItsMediaUnpacked) {
    // A NumberOfQuestions of 0 sets no limit here: three pages are written, and lastQuestion,
    // counted from zero, comes out as 2.
    const fs::path bank = writeBank("plain.kxb", "<NumberOfQuestions>0</NumberOfQuestions>", 3, {},
                                    {medium("a.png", 3000, 1), medium("b.wav", 5000, 2)});
    flow.open(bank);

    EXPECT_EQ(view.steps,
              (std::vector<std::string>{"forget", "accepted", progress(LanguageText::GettingReady),
                                        "progress off", "fit 800x600", "start"}));
    EXPECT_EQ(test.runState, kx::stateTest);
    EXPECT_EQ(test.lastQuestion, 2);
    EXPECT_EQ(test.bankPath, bank);
    EXPECT_FALSE(kx::getTagValue(test.testList, "testStartDate").empty());
    ASSERT_EQ(test.mediaNames, (std::vector<std::string>{"a.png", "b.wav"}));
    // Asserted before the indexing below. The same index leads from a name in the bank to its
    // unpacked file.
    ASSERT_EQ(test.mediaFiles.size(), 2u);
    // The media follow in the background.
    ASSERT_TRUE(kxtest::mediaUnpacked(flow));
    EXPECT_EQ(kxtest::readBytes(test.workFolder / test.mediaFiles[0]), kxtest::patternBytes(3000, 1));
    EXPECT_EQ(kxtest::readBytes(test.workFolder / test.mediaFiles[1]), kxtest::patternBytes(5000, 2));
}

TEST_F(BankOpeningFlowTest, PasswordDetailsAndPreTestPagesComeInTheirOrder) {
    const fs::path bank =
        writeBank("guarded.kxb",
                  "<BankPassword>secret</BankPassword><shouldUserEnterDetails>1"
                  "</shouldUserEnterDetails><userEntryLabel1>Name</userEntryLabel1>"
                  "<userEntryLabel2>Class</userEntryLabel2><questionPreview>1</questionPreview>",
                  2, {page("welcome"), page("rules")});
    flow.open(bank);
    // The flow stops here and waits for the password window. Nothing more is recorded until the
    // test makes the call that window would make.
    EXPECT_EQ(view.steps, (std::vector<std::string>{"forget", "accepted unremembered", "password guarded"}));

    view.steps.clear();
    flow.askUserDetails(); // the password window's right password
    EXPECT_EQ(view.steps, std::vector<std::string>{"details Name,Class,"});

    view.steps.clear();
    // The pages are made ready after the details are in, and the pre-test pages lead to
    // showPreTest instead of startTest.
    flow.prepareTest(); // the details window's OK
    EXPECT_EQ(view.steps, (std::vector<std::string>{progress(LanguageText::GettingReady), "progress off",
                                                    "fit 800x600", "pre-test"}));
    EXPECT_EQ(test.runState, kx::statePreTest);
    EXPECT_EQ(test.lastQuestion, 1) << "two pre-test pages";
}

// Each case must leave exactly one step, the message. An "ask" before it would mean the candidate
// was asked to give up a test for a bank that cannot be opened. A folder counts as not found,
// whatever its extension.
TEST_F(BankOpeningFlowTest, WhatCannotBeOpenedIsRefusedBeforeTheRunningTestIsTouched) {
    const fs::path running = writeBank("running.kxb", "");
    fs::create_directories(root / "a-folder.kxb");
    kxtest::writeBytes(root / "noise.kxb", kxtest::patternBytes(900, 7));
    const fs::path newer = writeBank("newer.kxb", "<version>2</version>");
    struct Case {
        fs::path path;
        std::string step;
    };
    const std::vector<Case> cases = {
        {root / "missing.kxb",
         message(LanguageText::BankNotFoundCaption, LanguageText::BankNotFound, "missing.kxb")},
        {root / "a-folder.kxb",
         message(LanguageText::BankNotFoundCaption, LanguageText::BankNotFound, "a-folder.kxb")},
        {root / "noise.kxb", message(LanguageText::NotABankCaption, LanguageText::NotABank, "noise.kxb")},
        {newer, message(LanguageText::NewerVersionCaption, LanguageText::NewerVersion, "newer.kxb")},
    };
    runTestOf(running);
    // Taken once the test has started, since the list is drawn then; each refusal must leave the
    // same string.
    const std::string list = test.questionFileList;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        view.steps.clear();
        flow.open(c.path);
        EXPECT_EQ(view.steps, std::vector<std::string>{c.step});
        EXPECT_EQ(test.runState, kx::stateTest);
        EXPECT_EQ(test.bankPath, running);
        EXPECT_EQ(test.questionFileList, list);
    }
}

TEST_F(BankOpeningFlowTest, ARunningTestIsGivenUpOnlyOnYesAndAnExamNotAtAll) {
    const fs::path first = writeBank("first.kxb", "");
    const fs::path second = writeBank("second.kxb", "", 4);
    runTestOf(first);

    flow.open(second); // No
    EXPECT_EQ(view.steps, std::vector<std::string>{"ask " + number(LanguageText::BankOverTest)});
    EXPECT_EQ(test.bankPath, first);
    EXPECT_EQ(test.runState, kx::stateTest);

    view.steps.clear();
    view.candidate.answers = {true};
    flow.open(second);
    ASSERT_GE(view.steps.size(), 2u);
    // Step 0 is the question, so "forget" in place 1 shows the old test let go directly after the
    // Yes.
    EXPECT_EQ(view.steps[1], "forget");
    EXPECT_EQ(test.bankPath, second);
    EXPECT_EQ(test.lastQuestion, 3);
    // The store has to finish its work on the first bank's journal before the two file checks.
    journal.store().flush();
    EXPECT_FALSE(fs::exists(journal.store().fileFor(first.string())));
    EXPECT_TRUE(fs::exists(journal.store().fileFor(first.string()).string() + ".discarded"))
        << "the left test's journal is kept aside";

    flow.setKioskMode(true);
    // This Yes leaves the second bank, which is still running as an ordinary test: kiosk mode
    // takes effect with the next test started.
    view.candidate.answers = {true};
    flow.open(first);
    ASSERT_EQ(test.runState, kx::stateExam) << "a kiosk start makes every test an exam";
    view.steps.clear();
    flow.open(second);
    // The message is the sole step. During an exam no question is put, so no answer can give it
    // up.
    EXPECT_EQ(view.steps, std::vector<std::string>{
                              message(LanguageText::ExamInProgressCaption, LanguageText::BankDuringExam)});
    EXPECT_EQ(test.bankPath, first);
}

TEST_F(BankOpeningFlowTest, ALateAnswerAboutATestNoLongerOpenCountsForNothing) {
    // The box asking whether to leave the first test waits; meanwhile another
    // bank is opened in its place (answered Yes). The late answer was about
    // the first test: the candidate is asked again about the second.
    struct Case {
        const char* name;
        bool lateAnswer;
        bool askedAgainAnswer;
        const char* opened;
    };
    const std::vector<Case> cases = {
        {"late Yes, then No about the second test", true, false, "second.kxb"},
        {"late No, then Yes about the second test", false, true, "third.kxb"},
    };
    const fs::path first = writeBank("first.kxb", "");
    const fs::path second = writeBank("second.kxb", "", 3);
    const fs::path third = writeBank("third.kxb", "", 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // After the first round a test is still running. Setting the state to idle lets runTestOf
        // open the first bank without the question about leaving, for which no answer is queued
        // yet.
        test.runState = kx::stateIdle;
        runTestOf(first);
        // The first value goes to the inner question, raised by opening the second bank while the
        // first box waits; the next is that box's late answer; the last answers the question put
        // again. So true, true, false keeps the second bank, and true, false, true ends with the
        // third.
        view.candidate.answers = {true, c.lateAnswer, c.askedAgainAnswer};
        view.candidate.whileAsked = [&] { flow.open(second); };
        flow.open(third);
        const std::string ask = "ask " + number(LanguageText::BankOverTest);
        // One question for the third bank over the first, one for the second over the first, and
        // one for the third over the second. A count of two would mean that the late answer had
        // been acted on.
        EXPECT_EQ(std::count(view.steps.begin(), view.steps.end(), ask), 3);
        EXPECT_EQ(test.bankPath.filename(), c.opened);
        EXPECT_EQ(test.runState, kx::stateTest);
        // Removes the journal of the bank now open, so that a later round does not meet a question
        // about resuming it.
        journal.remove();
        journal.store().flush();
    }
}

TEST_F(BankOpeningFlowTest, AnUnfinishedTestInTheJournalIsResumedOnItsPageWithItsOwnOrder) {
    const fs::path bank = writeBank("resumed.kxb", "<PresentInRandomOrder>1</PresentInRandomOrder>", 6);
    runTestOf(bank);
    const std::string drawn = test.questionFileList;
    const std::string started = kx::getTagValue(test.testList, "testStartDate");
    // Differs from the page 1 that runTestOf journalled, so ending on page 4 shows that the later
    // record was the one read.
    test.shownPage = 4;
    journal.write();
    journal.store().flush();
    view.steps.clear();
    // Acts as a restart of the player. The object is emptied in place because the view, the
    // journal and the flow stay tied to it; that also clears the work folder, which is set again
    // below.
    test = {};
    test.workFolder = root / "work";

    view.candidate.answers = {true}; // resume
    flow.open(bank);
    ASSERT_FALSE(view.steps.empty());
    EXPECT_EQ(view.steps.back(), "page 4");
    EXPECT_EQ(test.runState, kx::stateTest);
    // The bank is in random order, so a fresh draw of its six questions could give another list.
    // Equality here, and of the start date below, shows both came from the journal.
    EXPECT_EQ(test.questionFileList, drawn) << "the order drawn when the test began";
    EXPECT_EQ(kx::getTagValue(test.testList, "testStartDate"), started);
    EXPECT_EQ(test.lastQuestion, 5);
}

TEST_F(BankOpeningFlowTest, ABankWithoutQuestionsOrRoomOnScreenStopsBeforeTheTest) {
    // With a pre-test page but no questions the opening itself succeeds; the lack shows when Start
    // draws the test.
    const fs::path empty = writeBank("empty.kxb", "", 0, {page("welcome")});
    flow.open(empty);
    view.steps.clear();
    view.startTest(); // the welcome page's Start button
    EXPECT_EQ(view.steps, (std::vector<std::string>{"start", "warn " + number(LanguageText::NoQuestions)}));
    EXPECT_NE(test.runState, kx::stateTest);

    view.fits = false;
    view.steps.clear();
    view.candidate.answers = {true}; // leave the welcome page
    flow.open(writeBank("wide.kxb", ""));
    // The window is fitted after "forget", so the welcome page's bank is already gone and the
    // state is idle, and no "start" follows.
    EXPECT_EQ(view.steps.back(), "fit 800x600");
    EXPECT_EQ(test.runState, kx::stateIdle);
}

} // namespace
