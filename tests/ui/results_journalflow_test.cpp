// The journal flow on its own: a scripted view stands where the window would,
// so the questions it puts, the answers a candidate gives late and what lands
// on disk are checked without any window.
#include "bank/bankfile.h"
#include "kxutils/markup.h"
#include "results/journal.h"
#include "results/ui/journalflow.h"
#include "results/ui/journalstore.h"
#include "support/scriptedanswers.h"
#include "widgets/ui/playerview.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;
using kx::JournalFlow;
using Outcome = kx::JournalFlow::Offer::Outcome;

namespace {

// Every message told and question asked, answered by the scripted candidate.
class ScriptedView : public kx::PlayerView {
public:
    struct Said {
        std::string name;
        QStringList args;
    };
    void tell(const std::string& name, const QStringList& args) override { told.push_back({name, args}); }
    // The question is recorded before the answer is drawn, so the list already holds it whatever
    // the scripted candidate does while answering.
    bool ask(const std::string& name, const QStringList& args) override {
        asked.push_back({name, args});
        return candidate.next();
    }
    std::vector<Said> told;
    std::vector<Said> asked;
    kxtest::ScriptedAnswers candidate;
};

// Stands for the page on screen. It always fills in entry questionFile0, whatever page the test
// says is shown, so a check on that entry tells whether the flow asked for the shown answers.
class ScriptedSource : public JournalFlow::Source {
public:
    void collectShownAnswers(std::string& list) override {
        list = kx::setTagValue(list, "questionFile0", shown);
    }
    std::optional<int64_t> examTimeUsedMs() const override { return used; }
    std::string shown = "<page>shown answer</page>";
    // Empty until a test sets it, which stands for an exam with no time to report.
    std::optional<int64_t> used;
};

// Entries run from 0 to pages - 1, so questionList(3) holds "question 0" to "question 2" and goes
// with a lastQuestion of 2.
std::string questionList(int pages) {
    std::string list;
    for (int n = 0; n < pages; ++n)
        list = kx::setTagValue(list, kx::pageEntryName(n), "<page>question " + std::to_string(n) + "</page>");
    return list;
}

// The flow works on the fixture's own test, view and source, so a test changes those objects in
// place and the flow sees it at its next call. The order of the members matters: the folder comes
// first and the flow last, so the flow is built after all it uses and destroyed before it.
class JournalFlowTest : public ::testing::Test {
protected:
    JournalFlowTest() {
        bank = fs::path(dir.path().toStdString()) / "bank.kxb";
        writeBank(bank, "bank text block");
        open(bank);
    }

    static void writeBank(const fs::path& path, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the whole text is on
        // disk when open() takes the file's size. An existing file is replaced, not added to.
        std::ofstream(path, std::ios::binary) << text;
    }
    // The state the window leaves after reading the bank's lists.
    void open(fs::path path) { // a copy: it may be test.bankPath itself
        test = {};
        test.bankPath = path;
        test.bankTextLength = static_cast<int64_t>(fs::file_size(path));
        test.testList = "<testStartDisplayDate>15/12/2026 09:00</testStartDisplayDate>";
        test.questionFileList = questionList(3);
        test.lastQuestion = 2;
    }
    // A running test of the open bank, journalled and then left as a crash leaves it.
    void leaveRunningTest(int shownPage = 1) {
        // A fatal assertion in a helper leaves only the helper, so the calling test would run on.
        // Fresh is expected because no usable journal of this bank may remain from an earlier
        // round.
        ASSERT_EQ(flow.offerResume().outcome, Outcome::fresh);
        test.runState = kx::stateTest;
        test.shownPage = shownPage;
        flow.write();
        // The journal must be on disk before the test changes it or looks for it there.
        flow.store().flush();
        // The same flow goes on with a state that has only just opened the bank; the run state and
        // the shown page now exist in the journal alone.
        open(test.bankPath);
    }
    // Goes by the fixture's bank, not by test.bankPath, so it names the same journal even after
    // another bank was opened.
    fs::path journalFile() { return flow.store().fileFor(bank.string()); }

    QTemporaryDir dir;
    fs::path bank;
    kx::TestState test;
    ScriptedView view;
    ScriptedSource source;
    JournalFlow flow{test, view, source, fs::path(dir.path().toStdString()) / "state"};
};

TEST_F(JournalFlowTest, ASnapshotHoldsTheShownAnswersAndTheTimeUsedOnlyWhileATestRuns) {
    ASSERT_EQ(flow.offerResume().outcome, Outcome::fresh);
    flow.write(); // nothing runs yet
    flow.store().flush();
    EXPECT_FALSE(fs::exists(journalFile()));

    test.runState = kx::stateTest;
    test.shownPage = 2;
    source.used = 61'000;
    flow.write();
    // No flush comes first, so the read itself has to give the snapshot just written.
    const auto found = flow.store().read(bank.string());
    ASSERT_EQ(found.found, kx::JournalFound::ok);
    EXPECT_EQ(kx::getTagValue(found.record->questionFileList, "questionFile0"), source.shown);
    EXPECT_EQ(kx::getTagValue(test.questionFileList, "questionFile0"), "<page>question 0</page>")
        << "the test's own list changes on page changes only";
    EXPECT_EQ(kx::getTagValue(found.record->testList, "timeUsedMs"), "61000");
    EXPECT_EQ(found.record->shownPage, 2);
    EXPECT_EQ(found.record->runState, kx::stateTest);

    // A finished test's answers are fixed in its own list: the page on screen is not asked again.
    test.runState = kx::stateFinished;
    source.shown = "<page>changed after the finish</page>";
    flow.write();
    EXPECT_EQ(kx::getTagValue(flow.store().read(bank.string()).record->questionFileList, "questionFile0"),
              "<page>question 0</page>");
}

TEST_F(JournalFlowTest, AQuestionPreviewIsNeverJournalled) {
    // The run state below is that of a running test, so this tag alone is what keeps the journal
    // from being written.
    test.testList += "<questionPreview>1</questionPreview>";
    ASSERT_EQ(flow.offerResume().outcome, Outcome::fresh);
    test.runState = kx::stateTest;
    flow.write();
    flow.store().flush();
    EXPECT_FALSE(fs::exists(journalFile()));
}

TEST_F(JournalFlowTest, AnUnfinishedTestIsOfferedAndTakenUpOrSetAside) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        flow.remove(); // the run before this one's
        open(bank);
        leaveRunningTest();
        // Replaces the scripted candidate along with the lists, so the answers must be set after
        // this line.
        view = {};
        view.candidate.answers = {yes};
        const auto offer = flow.offerResume();
        ASSERT_EQ(view.asked.size(), 1u);
        EXPECT_EQ(view.asked[0].name, "JournalResume");
        // The date is the testStartDisplayDate that open() put in the test list.
        EXPECT_EQ(view.asked[0].args, QStringList{"15/12/2026 09:00"});
        if (yes) {
            ASSERT_EQ(offer.outcome, Outcome::resume);
            EXPECT_EQ(offer.record->shownPage, 1);
            EXPECT_EQ(kx::getTagValue(offer.record->questionFileList, "questionFile0"), source.shown);
        } else {
            EXPECT_EQ(offer.outcome, Outcome::fresh);
            // Setting aside may still be waiting in the store; the two checks on disk need it
            // done.
            flow.store().flush();
            EXPECT_FALSE(fs::exists(journalFile()));
            EXPECT_TRUE(fs::exists(journalFile().string() + ".discarded"));
        }
    }
}

TEST_F(JournalFlowTest, AFileOpenedWhileTheQuestionWaitsWinsOverTheLateAnswer) {
    leaveRunningTest();
    const fs::path other = fs::path(dir.path().toStdString()) / "other.kxb";
    writeBank(other, "another bank");
    view.candidate.answers = {true};
    // Changes the open bank under the flow in the middle of its question. The answer is still yes,
    // but it was meant for the first bank, so the outcome is neither resume nor fresh.
    view.candidate.whileAsked = [&] { open(other); };
    EXPECT_EQ(flow.offerResume().outcome, Outcome::overtaken);
    flow.store().flush();
    EXPECT_TRUE(fs::exists(journalFile())) << "the journal stays for the next opening of its bank";
}

TEST_F(JournalFlowTest, AJournalThatCannotBeTakenUpIsKeptAsideAndTold) {
    struct Case {
        const char* name;
        // Run only after leaveRunningTest(), since before that there is no journal to cut and the
        // bank must still be whole.
        std::function<void()> spoil;
        const char* told;
    };
    // The edited bank keeps its length: both texts have 15 bytes, so the size alone cannot show
    // the change and the content has to be compared.
    const std::vector<Case> cases = {
        {"cut short", [this] { fs::resize_file(journalFile(), fs::file_size(journalFile()) / 2); },
         "JournalDamaged"},
        {"bank edited", [this] { writeBank(bank, "bank text BLOCK"); }, "JournalBankChanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = {};
        // Undoes the edit an earlier case may have made, so the cases do not depend on their
        // order.
        writeBank(bank, "bank text block");
        open(bank);
        leaveRunningTest();
        c.spoil();
        const auto offer = flow.offerResume();
        EXPECT_EQ(offer.outcome, Outcome::fresh);
        EXPECT_TRUE(view.asked.empty());
        ASSERT_EQ(view.told.size(), 1u);
        EXPECT_EQ(view.told[0].name, c.told);
        EXPECT_EQ(view.told[0].args,
                  QStringList{QString::fromStdString(journalFile().string() + ".discarded")});
        flow.store().flush();
        EXPECT_TRUE(fs::exists(journalFile().string() + ".discarded"));
    }
}

TEST_F(JournalFlowTest, UnsavedResultsTakenAtAPlainStartOpenTheirBankWithoutASecondQuestion) {
    ASSERT_EQ(flow.offerResume().outcome, Outcome::fresh);
    test.runState = kx::stateFinished;
    test.testList += "<testEndDisplayDate>15/12/2026 09:40</testEndDisplayDate>";
    flow.write();
    flow.store().flush();
    // Only the state is emptied; the journal on disk is then the one trace of the finished test
    // and of its bank's path.
    test = {}; // the next start, nothing open

    std::optional<JournalFlow::Offer> offered;
    view.candidate.answers = {true};
    // Plays the window's part: it opens the bank it is handed and makes the usual offer from
    // inside the first one. That inner offer must resume on the yes already given, so a single
    // question is asked in all.
    flow.offerUnsavedResults([&](const fs::path& path) {
        open(path);
        offered = flow.offerResume();
    });
    ASSERT_EQ(view.asked.size(), 1u);
    EXPECT_EQ(view.asked[0].name, "JournalUnsavedResults");
    // The file name without its folder. value() gives an empty string for a missing argument, so
    // too short a list fails the check instead of stopping the run.
    EXPECT_EQ(view.asked[0].args.value(0), "bank.kxb");
    EXPECT_EQ(view.asked[0].args.value(1), "15/12/2026 09:40");
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->outcome, Outcome::resume);
    EXPECT_EQ(offered->record->runState, kx::stateFinished);
}

TEST(PlayerViewText, ArgumentsFillTheLowestPlaceholdersInOnePass) {
    // The %2 that arrives inside the first argument stays as it is. Filling in one argument after
    // the other would give "Kept in ab (b)".
    EXPECT_EQ(kx::withArguments("Kept in %1 (%2)", {"a%2", "b"}), "Kept in a%2 (b)");
    EXPECT_EQ(kx::withArguments("%2 then %1", {"one", "two"}), "two then one");
    // The numbers only set the order: %3 is the lowest and takes x, %5 is the next and takes y.
    EXPECT_EQ(kx::withArguments("from %3 to %5", {"x", "y"}), "from x to y");
    // A placeholder with no argument left stays in the text.
    EXPECT_EQ(kx::withArguments("only %1 and %2", {"x"}), "only x and %2");
    EXPECT_EQ(kx::withArguments("100% sure %1", {"x"}), "100% sure x");
    EXPECT_EQ(kx::withArguments("no arguments %1", {}), "no arguments %1");
}

} // namespace
