// The answer journal in the real player: what a running test leaves on disk,
// and what opening the bank again does with it.
#include "bank_testkit.h"

#include "results/journal.h"
#include "results/resultsfile.h"
#include "results/ui/journalstore.h"
#include "shell/ui/settings.h"
#include "widgets/ui/colorbutton.h"

#include <QAction>
#include <QDir>
#include <QScrollBar>
#include <QTextEdit>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace {

using namespace kxtest;
using kx::Dialogs;
using kx::JournalFound;
using kx::JournalRecord;

// Drives the real player window over banks written under the test's root, and checks the journal
// file a test leaves and what opening a bank does with it. A test either runs the player and reads
// the record back with journalOf, or builds the record of a killed player with leftByACrash,
// stores it with leaveJournal and then opens the bank. Answers to questions are queued before the
// call that asks, since the box opens and closes within that call; boxTexts tells afterwards what
// was shown. The later fixtures add finished tests and the offer made at startup.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The page values of a list by page number: where an entry stands in the text does not count.
std::vector<std::string> pageValues(const std::string& list) {
    std::vector<std::string> values;
    for (int n = 0; n < kx::countPages(list); ++n)
        values.push_back(kx::getTagValue(list, kx::pageEntryName(n)));
    return values;
}

// store() and journalOf go through the window and need a started player. leftByACrash and
// leaveJournal do not, so a journal can be put in place before the player exists.
class JournalTest : public BankFlowTest {
protected:
    // The texts are set on the window, so they come too late for anything asked during startup;
    // tests of that use languageExtras. Each wording is distinct and has a %1, so a box text shows
    // both which message was chosen and what was put in it.
    TMainForm* startJournalPlayer() {
        startPlayer();
        main->setNamedText("JournalResume", "Resume the test started at %1?");
        main->setNamedText("JournalBankChanged", "Bank changed, kept in %1");
        main->setNamedText("JournalDamaged", "Damaged, kept in %1");
        main->setNamedText("JournalNotPrivate", "Not yours: %1");
        main->setNamedText("JournalFinished", "Unsaved results of %1?");
        return main;
    }

    kx::JournalStore& store() { return main->journal().store(); }

    std::optional<JournalRecord> journalOf(const fs::path& bank) {
        const auto found = store().read(bank.string());
        return found.record;
    }

    // The journal a player killed in the middle of the test would have left:
    // the bank's own settings with details and stamps, its pages drawn in
    // reverse order, an answer on page 1, page 3 on screen.
    JournalRecord leftByACrash(const fs::path& bank) {
        const int64_t length = *kx::readBankTextLength(bank);
        const auto lists = *kx::readBankLists(bank, length);
        JournalRecord record;
        record.bankPath = bank.string();
        record.bank = *kx::bankIdentityOf(bank, length);
        record.testList = kx::setTagValue(lists.testList, "userDetails1", "Ann Example");
        record.testList = kx::setTagValue(record.testList, "testStartDate", "20261214093000");
        record.testList =
            kx::setTagValue(record.testList, "testStartDisplayDate", "9:30 am, Monday 14 December, 2026");
        // With six pages last is 5, so entry 0 holds q5, entry 1 holds q4 and entry 3 holds q2.
        // That is why a resumed test on page 3 shows q2: the bank's own order would give q3.
        const int last = kx::countPages(lists.questionFileList) - 1;
        for (int n = 0; n <= last; ++n) {
            std::string value = kx::getTagValue(lists.questionFileList, kx::pageEntryName(last - n));
            // The answer goes to page 1 of the drawn order, which is q4 in a bank of six, and so
            // tells the recorded pages from fresh ones.
            if (n == 1) value += "<kxButton><buttonType>0</buttonType><userAnswer>1</userAnswer></kxButton>";
            record.questionFileList +=
                "<" + kx::pageEntryName(n) + ">" + value + "</" + kx::pageEntryName(n) + ">";
        }
        record.lastQuestion = last;
        // Resuming at this page needs a bank of at least four pages. For smaller banks the record
        // serves for finished tests, which replace the value, or for journals that must be turned
        // down.
        record.shownPage = 3;
        record.runState = kx::stateTest;
        return record;
    }

    void leaveJournal(const JournalRecord& record) {
        kx::JournalStore(kx::JournalStore::defaultFolder())
            .write(record); // written when it goes out of scope
    }

    // Opened the usual way, this bank stops at its password dialog with the state idle, so a test
    // that is running right after loadBank can have come from the journal alone.
    fs::path guardedBank() {
        return writeGoodBank(
            "guarded.kxb",
            "<BankPassword>Secret</BankPassword><shouldUserEnterDetails>1</shouldUserEnterDetails>"
            "<userEntryLabel1>Name</userEntryLabel1>",
            pages("q", 6));
    }
};

TEST_F(JournalTest, EveryPageChangeLeavesTheTestOnDisk) {
    startJournalPlayer();
    // With a random order the journal has to hold the order drawn for this test, since the bank
    // cannot give it back.
    const fs::path bank =
        writeGoodBank("shuffled.kxb", "<PresentInRandomOrder>1</PresentInRandomOrder>", pages("q", 5));
    main->loadBank(bank);
    ASSERT_EQ(main->test().runState, kx::stateTest);

    // Opening the bank already journals the test, before any page is turned.
    auto journal = journalOf(bank);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->shownPage, 0);

    main->questionSlider()->setValue(3);
    journal = journalOf(bank);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->shownPage, 3);
    // Five pages, counted from 0.
    EXPECT_EQ(journal->lastQuestion, 4);
    EXPECT_EQ(journal->runState, kx::stateTest);
    EXPECT_EQ(journal->testList, main->test().testList);                                   // stamps included
    EXPECT_EQ(pageIds(journal->questionFileList), pageIds(main->test().questionFileList)); // the drawn order
    EXPECT_EQ(journal->bankPath, bank.string());
    EXPECT_EQ(journal->bank, kx::bankIdentityOf(bank, main->test().bankTextLength));

    // The file on disk is what the core reader accepts, and private.
    const fs::path file = store().fileFor(bank.string());
    // Both sides are optional and journal is known to hold a record, so a file that does not
    // decode fails here as well.
    EXPECT_EQ(kx::decodeJournal(bytesOf(file)), journal);
    // The mask leaves out the file type and compares the permission bits exactly: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(JournalTest, YesResumesWithoutPasswordOrDetails) {
    startJournalPlayer();
    const fs::path bank = guardedBank();
    const JournalRecord record = leftByACrash(bank);
    leaveJournal(record);

    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(bank);

    // The whole list is compared, so a second question or an extra message would fail the test
    // too.
    ASSERT_EQ(boxTexts(),
              std::vector<std::string>{"Resume the test started at 9:30 am, Monday 14 December, 2026?"});
    EXPECT_EQ(main->tellMeKey(), "xJournalResume");
    EXPECT_FALSE(kx::passwordDialog(*main)->isVisible());
    EXPECT_FALSE(kx::userDetailsDialog(*main)->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateTest);
    // The settings as they were, and the interruption (from the journal's last write until now) for the
    // examiner.
    const std::string interruptions = kx::getTagValue(main->test().testList, "interruptions");
    EXPECT_TRUE(interruptions.starts_with("<interruption><from>")) << interruptions;
    // The times of the interruption depend on when the test runs, so the value found is put into
    // the recorded list before comparing. Anything else changed by resuming still shows up.
    EXPECT_EQ(main->test().testList, kx::setTagValue(record.testList, "interruptions", interruptions));
    EXPECT_EQ(main->test().lastQuestion, record.lastQuestion);
    EXPECT_EQ(main->test().shownPage, 3);
    EXPECT_EQ(main->questionSlider()->value(), 3);
    // The slider's range comes from the resumed six pages, 0 to 5.
    EXPECT_EQ(main->questionSlider()->maximum(), 5);
    EXPECT_EQ(pageValues(main->test().questionFileList),
              pageValues(record.questionFileList)); // order and answers
    EXPECT_EQ(kx::getTagValue(main->test().currentPage, "pageId"), "q2");

    // And the journal goes on from there.
    const auto journal = journalOf(bank);
    ASSERT_TRUE(journal);
    // The live list now includes the interruption, so it has to be in the new journal too, or a
    // second crash would lose it.
    EXPECT_EQ(journal->testList, main->test().testList);
    EXPECT_EQ(journal->shownPage, 3);
}

TEST_F(JournalTest, TheSameBankByAnotherPathFindsItsJournal) {
    startJournalPlayer();
    const fs::path bank = writeGoodBank("relative.kxb", "", pages("q", 6));
    leaveJournal(leftByACrash(bank));
    const QString saved = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back straight after the load.
    QDir::setCurrent(QString::fromStdString(root.string()));
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    // The journal was stored under the absolute path. This relative spelling, with a dot folder in
    // it, has to lead to the same journal file.
    main->loadBank("banks/./relative.kxb");
    QDir::setCurrent(saved);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Resume the test started at 9:30 am, Monday 14 December, 2026?"});
    EXPECT_EQ(main->test().shownPage, 3);
}

TEST_F(JournalTest, ABankOpenedWhileTheQuestionWaitsWinsOverALateYes) {
    startJournalPlayer();
    const fs::path bank = guardedBank();
    leaveJournal(leftByACrash(bank));
    const fs::path other = writeGoodBank("other.kxb", "", pages("o", 2));
    // The other bank is loaded from inside the resume question. By the time the Yes comes back the
    // window holds a different test, and applying the record would overwrite it.
    Dialogs::setWhileOpen([this, other] { main->loadBank(other); });
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // the late Yes to resuming
    main->loadBank(bank);
    EXPECT_EQ(main->test().bankPath, other);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(pageIds(main->test().questionFileList)[0], "o0");
    // Details of the old record must not leak into the bank that won.
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails1"), "");
    EXPECT_TRUE(journalOf(bank)); // still there to be offered next time
}

TEST_F(JournalTest, AnExamWithPreTestPagesResumesStraightIntoTheExam) {
    startJournalPlayer();
    const fs::path bank = writeGoodBank("exam.kxb", "<isExam>1</isExam>", pages("q", 6), pages("intro", 2));
    JournalRecord record = leftByACrash(bank);
    // The recorded state says the exam itself had begun, so the two intro pages are not shown
    // again. Page 3 counts in the question list, whose entry 3 is q2.
    record.runState = kx::stateExam;
    leaveJournal(record);
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(bank);
    EXPECT_EQ(main->test().runState, kx::stateExam);
    EXPECT_EQ(main->test().shownPage, 3);
    EXPECT_EQ(kx::getTagValue(main->test().currentPage, "pageId"), "q2");
    EXPECT_FALSE(main->FileExitItem()->isEnabled()); // locked as at the exam's start
}

TEST_F(JournalTest, NoKeepsTheJournalAsideAndStartsAfresh) {
    startJournalPlayer();
    const fs::path bank = guardedBank();
    const JournalRecord record = leftByACrash(bank);
    leaveJournal(record);

    Dialogs::setNextAnswer(Dialogs::Answer::No);
    main->loadBank(bank);
    EXPECT_EQ(boxTexts().size(), 1u);
    // After a No nothing of the record is used: the password is asked for and the test stays idle
    // until it is given.
    EXPECT_TRUE(kx::passwordDialog(*main)->isVisible()); // the usual way into a test
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    const fs::path file = store().fileFor(bank.string());
    // Setting aside is work for the store, so it is flushed before the test looks at the files
    // directly.
    store().flush();
    EXPECT_FALSE(fs::exists(file));
    // The file kept aside still decodes to the full record, so declining the offer loses no
    // answers.
    EXPECT_EQ(kx::decodeJournal(bytesOf(file.string() + ".discarded")), record);
}

TEST_F(JournalTest, AJournalOfAChangedBankIsNeverApplied) {
    startJournalPlayer();
    const fs::path bank = writeGoodBank("edited.kxb", "", pages("q", 6));
    const JournalRecord record = leftByACrash(bank);
    leaveJournal(record);
    // The path is the same, so the old journal is found, but the identity stored in it belongs to
    // the earlier contents. Its pages and answers would not fit the new questions.
    writeGoodBank("edited.kxb", "", pages("changed", 6)); // the examiner edited the bank

    main->loadBank(bank);
    const fs::path aside = store().fileFor(bank.string()).string() + ".discarded";
    // No answer is queued: this message informs and does not offer to resume.
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"Bank changed, kept in " + aside.string()});
    EXPECT_EQ(main->test().runState, kx::stateTest); // a fresh test of the bank as it is now
    EXPECT_EQ(kx::getTagValue(main->test().testList, "userDetails1"), "");
    EXPECT_EQ(pageIds(main->test().questionFileList)[0], "changed0");
    store().flush();
    EXPECT_EQ(kx::decodeJournal(bytesOf(aside)), record);
}

TEST_F(JournalTest, DamagedOrForeignJournalsAreIgnoredWithAMessage) {
    startJournalPlayer();
    const fs::path bank = writeGoodBank("plain.kxb", "", pages("q", 3));
    const fs::path file = kx::JournalStore(kx::JournalStore::defaultFolder()).fileFor(bank.string());
    const std::string good = kx::encodeJournal(leftByACrash(bank));

    // Half of a valid journal, like a write cut short. The temporary stream closes at the end of
    // the statement, so the bytes are on disk before the bank is opened.
    std::ofstream(file, std::ios::binary) << good.substr(0, good.size() / 2);
    main->loadBank(bank);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Damaged, kept in " + file.string() + ".discarded"});
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(main->test().shownPage, 0);

    // A link planted in its place is neither followed nor applied.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // leave the running test
    main->loadBank(writeGoodBank("other.kxb", "", pages("o", 2)));
    // Leaving the first test gives the store work on this same path. It has to be finished before
    // the link goes in, or it could replace the link.
    store().flush();
    const fs::path planted = root / "planted.kxj";
    // The link's target is a complete, valid journal for this very bank, so the refusal must come
    // from the link and not from the contents.
    std::ofstream(planted, std::ios::binary) << good;
    fs::remove(file);
    fs::create_symlink(planted, file);
    clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(bank);
    // T74 is the question about leaving the running test; the message about the journal follows
    // it.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"T74", "Not yours: " + file.string()}));
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(main->test().shownPage, 0);
    // The test now running on this bank must not write its own journal through the link either.
    EXPECT_EQ(bytesOf(planted), good);
}

TEST_F(JournalTest, LeavingTheTestOnPurposeRemovesItsJournal) {
    startJournalPlayer();
    const fs::path first = writeGoodBank("first.kxb", "", pages("q", 3));
    main->loadBank(first);
    ASSERT_TRUE(journalOf(first));

    main->loadBank(writeGoodBank("second.kxb", "", pages("s", 3))); // "No": the test goes on
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_TRUE(journalOf(first));

    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    const fs::path second = writeGoodBank("second.kxb", "", pages("s", 3));
    main->loadBank(second);
    EXPECT_FALSE(journalOf(first));
    EXPECT_TRUE(
        fs::exists(store().fileFor(first.string()).string() + ".discarded")); // kept aside all the same
    ASSERT_TRUE(journalOf(second));

    // Answers are used up one per question, so closing the window needs a Yes of its own.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(journalOf(second));
}

// A file that cannot take the running test's place is refused before the
// candidate is asked to leave the test: the test and its journal stay. One
// that can is opened after a Yes, and the left test's journal is kept aside.
TEST_F(JournalTest, TheRunningTestIsLeftOnlyForAFileThatOpens) {
    startJournalPlayer();
    const fs::path first = writeGoodBank("first.kxb", "", pages("q", 4));
    main->loadBank(first);
    main->questionSlider()->setValue(2);
    // Kept to compare whole records later: a refused file must leave the journal equal to this
    // one, page 2 included.
    const auto running = journalOf(first);
    ASSERT_TRUE(running);
    ASSERT_EQ(running->shownPage, 2);

    const fs::path noise = root / "banks" / "noise.kxb";
    writeBytes(noise, patternBytes(3000, 7));
    const fs::path v2 = writeGoodBank("v2.kxb", "<version>2</version>", pages("v", 2));
    const fs::path blankResults = root / "blank.kxr";
    writeBytes(blankResults, patternBytes(2000, 3));
    // A file to open and the pair expected in the message window. The three are noise in place of
    // a bank, a bank marked version 2, and noise in place of a results file.
    struct Refused {
        fs::path file;
        std::pair<std::string, std::string> message;
    };
    for (const Refused& refused :
         {Refused{noise, {"T78", "T79\nnoise.kxb"}}, Refused{v2, {"T63", "T64\nv2.kxb"}},
          Refused{blankResults, {"T67", "T68"}}}) {
        SCOPED_TRACE(refused.file.string());
        clearShown();
        Dialogs::setNextAnswer(Dialogs::Answer::Yes); // would leave the test, were it asked
        if (refused.file.extension() == ".kxr")
            main->openResultsFile(refused.file);
        else
            main->loadBank(refused.file);
        // No box means the question about leaving was not reached; the refusal appears in the
        // message window instead.
        EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(messageWindow(), refused.message);
        EXPECT_EQ(main->test().runState, kx::stateTest);
        EXPECT_EQ(main->test().bankPath, first);
        EXPECT_EQ(main->test().shownPage, 2);
        EXPECT_EQ(pageIds(main->test().questionFileList)[0], "q0");
        // The Finish button is checked because a half-done switch could keep the state and still
        // leave the controls wrong.
        EXPECT_TRUE(main->FinishButton()->isEnabled());
        EXPECT_EQ(journalOf(first), running);
    }

    clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    const fs::path second = writeGoodBank("second.kxb", "", pages("s", 2));
    main->loadBank(second);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T74"});
    EXPECT_EQ(main->test().bankPath, second);
    EXPECT_FALSE(journalOf(first));
    const fs::path aside = store().fileFor(first.string()).string() + ".discarded";
    // The journal set aside is the last one of the running test, still on page 2, and holds
    // nothing of the bank that replaced it.
    EXPECT_EQ(kx::decodeJournal(bytesOf(aside)), running);
    ASSERT_TRUE(journalOf(second));

    // Leaving for a results file keeps the journal aside too.
    main->questionSlider()->setValue(1);
    const auto secondRunning = journalOf(second);
    ASSERT_TRUE(secondRunning);
    const fs::path results = root / "other.kxr";
    // This results file has to be a readable one, since a bad one is refused before the question
    // is asked.
    ASSERT_TRUE(kx::writeResultsFile(
        kx::ResultsFile{"{\\rtf1 Other results\\par}", "", "", "", "<showResults>1</showResults>", ""},
        results));
    clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->openResultsFile(results);
    // Leaving for a results file is asked with T61, where leaving for a bank uses T74.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T61"});
    EXPECT_EQ(main->test().runState, kx::stateResults);
    EXPECT_FALSE(journalOf(second));
    EXPECT_EQ(kx::decodeJournal(bytesOf(store().fileFor(second.string()).string() + ".discarded")),
              secondRunning);
}

// A journal write that fails (here past the file size limit, which binds the
// superuser too) is told once with the system's reason, not once per write,
// and told again when writing works again; the last good journal stays.
TEST_F(JournalTest, AFailingWriteIsToldOnceAndSoIsItsRecovery) {
    // The failure text takes the journal's path and the system's reason. Both texts are set before
    // the player starts, as part of its language.
    languageExtras = "Texts JournalWriteFailed Not kept: %1 (%2)\r\nTexts JournalWritingAgain Kept again\r\n";
    startJournalPlayer();
    const fs::path bank = writeGoodBank("limited.kxb", "", pages("q", 5));
    main->loadBank(bank);
    ASSERT_EQ(journalOf(bank)->shownPage, 0);
    const fs::path file = store().fileFor(bank.string());
    // Messages from opening the bank are let through and cleared first, so what is counted below
    // comes from the failing writes.
    settle();
    clearShown();

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with EFBIG, the reason expected in the message.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    small.rlim_cur = 64; // far less than any journal
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Two page changes with a flush after each give two separate failures. Without the flush they
    // could merge into one write, and a single message would prove nothing.
    for (int page : {1, 2}) {
        main->questionSlider()->setValue(page);
        store().flush();
        settle();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Not kept: " + file.string() + " (" + std::strerror(EFBIG) + ")"});
    EXPECT_EQ(main->tellMeKey(), "xJournalWriteFailed");
    // Still page 0: the failed writes neither replaced nor cut short the journal from the start of
    // the test.
    EXPECT_EQ(journalOf(bank)->shownPage, 0);
    EXPECT_EQ(main->test().runState, kx::stateTest);

    clearShown();
    main->questionSlider()->setValue(3);
    EXPECT_EQ(journalOf(bank)->shownPage, 3);
    settle();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Kept again"});
    EXPECT_EQ(main->tellMeKey(), "xJournalWritingAgain");
    clearShown();
    // A second good write says nothing, so the recovery is told on the change from failing to
    // working and not per write.
    main->questionSlider()->setValue(4);
    EXPECT_EQ(journalOf(bank)->shownPage, 4);
    settle();
    EXPECT_TRUE(boxTexts().empty());
}

// A finished test whose results were never saved.
class FinishedJournalTest : public JournalTest {
protected:
    // Detailed results are on, the summary is off and saving is allowed, so a finished test shows
    // a report that can be saved. The first page has a button worth 2.00 when selected, which
    // gives the scoring something to count.
    fs::path scoredBank() {
        const std::string answered = "<kxButton><buttonType>0</buttonType><userAnswer>1</userAnswer>"
                                     "<buttonMarkIfSelected>2.00</buttonMarkIfSelected>"
                                     "<buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
        return writeGoodBank(
            "scored.kxb",
            "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>"
            "<allowSaving>1</allowSaving><testName>0</testName><ExaminerName>0</ExaminerName>",
            {page("p0", answered), page("p1")});
    }
    // Builds on the record of a running test and adds what finishing changes: the state, no page
    // on screen (-1), and end stamps 15 minutes after the start.
    JournalRecord finishedBeforeACrash(const fs::path& bank) {
        JournalRecord record = leftByACrash(bank);
        record.runState = kx::stateFinished;
        record.shownPage = -1;
        record.testList = kx::setTagValue(record.testList, "testEndDate", "20261214094500");
        record.testList =
            kx::setTagValue(record.testList, "testEndDisplayDate", "9:45 am, Monday 14 December, 2026");
        return record;
    }
};

TEST_F(FinishedJournalTest, TheFinishIsJournalledUntilTheResultsAreSaved) {
    startJournalPlayer();
    const fs::path bank = scoredBank();
    main->loadBank(bank);
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    // The queued Yes answers the finish confirmation.
    main->FinishButtonClick();
    ASSERT_EQ(main->test().runState, kx::stateFinished);
    auto journal = journalOf(bank);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->runState, kx::stateFinished);
    EXPECT_EQ(journal->testList, main->test().testList); // with the end stamps

    ASSERT_TRUE(main->saveResultsFile(root / "saved.kxr"));
    // Saving the results is what ends the need for the journal; finishing alone left it in place.
    EXPECT_FALSE(journalOf(bank));
}

TEST_F(FinishedJournalTest, UnsavedResultsAreShownAgainAndCanBeSaved) {
    startJournalPlayer();
    const fs::path bank = scoredBank();
    const JournalRecord record = finishedBeforeACrash(bank);
    leaveJournal(record);

    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(bank);
    const auto boxes = boxTexts();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "Unsaved results of 9:30 am, Monday 14 December, 2026?");
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "T23"), 0); // no second confirmation
    EXPECT_EQ(main->test().runState, kx::stateFinished);
    // The whole list is equal, so no interruption is added and no new end stamp replaces the old
    // one, unlike a running test that is resumed.
    EXPECT_EQ(main->test().testList, record.testList); // start and end stamps as they were
    ASSERT_TRUE(main->detailedReport());
    // The report is built anew from the record and must give the recorded end, not the time of
    // reopening.
    EXPECT_TRUE(
        main->detailedReport()->toPlainText().contains(QStringLiteral("9:45 am, Monday 14 December, 2026")));
    EXPECT_TRUE(journalOf(bank)); // still unsaved

    ASSERT_TRUE(main->saveResultsFile(root / "saved.kxr"));
    EXPECT_FALSE(journalOf(bank));
}

TEST_F(FinishedJournalTest, CdModeSavesUnsavedResultsWithoutAsking) {
    startJournalPlayer();
    const fs::path bank = scoredBank();
    leaveJournal(finishedBeforeACrash(bank));
    const fs::path folder = root / "KXResults";
    fs::create_directories(folder);
    // A results folder in the test state is what selects CD mode here, so it is set before the
    // bank is opened.
    main->test().resultsFolder = folder;

    main->loadBank(bank);
    for (const std::string& box : boxTexts())
        EXPECT_FALSE(box.starts_with("Unsaved results")) << box;
    // Results saved this way leave the player in stateResults. The way that asks ends in
    // stateFinished, with the journal kept until the user saves.
    EXPECT_EQ(main->test().runState, kx::stateResults);
    int saved = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        saved += entry.path().extension() == ".kxr";
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(journalOf(bank));
}

// A plain start, with no bank named and none beside the program, offers the
// unsaved results of any bank, newest first.
class UnsavedAtStartTest : public FinishedJournalTest {
protected:
    void SetUp() override {
        FinishedJournalTest::SetUp();
        // The file-type reminder of a first start would take the queued answers.
        kx::Settings::writeFlag(QStringLiteral("registryWarningNeeded"), false);
        // The offer comes while the player is starting, before setNamedText could be called on the
        // window, so its texts are supplied through the language.
        languageExtras = "Texts JournalUnsavedResults Unsaved %1 at %2, else %3?\r\n"
                         "Texts JournalFinished Unsaved results of %1?\r\n";
    }
    // Uses a store of its own on the default folder, because the path is needed before there is a
    // window to ask.
    static fs::path journalFile(const fs::path& bank) {
        return kx::JournalStore(kx::JournalStore::defaultFolder()).fileFor(bank.string());
    }
    // Both texts set above begin with "Unsaved", so this catches the startup offer and also the
    // question asked when a bank is opened. A list of one therefore proves the user was not asked
    // twice.
    std::vector<std::string> offers() const {
        std::vector<std::string> found;
        for (const std::string& box : startupBoxes)
            if (box.starts_with("Unsaved")) found.push_back(box);
        return found;
    }
};

TEST_F(UnsavedAtStartTest, YesShowsThemWithoutAskingAgain) {
    const fs::path bank = scoredBank();
    const JournalRecord record = finishedBeforeACrash(bank);
    leaveJournal(record);
    const fs::path file = journalFile(bank);

    // Queued before startPlayer, since the offer is made and answered inside it.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    startPlayer();
    // The offer names the bank's file, the end of the test and the place where a No would keep the
    // journal.
    EXPECT_EQ(offers(), std::vector<std::string>{"Unsaved scored.kxb at 9:45 am, Monday 14 December, 2026, "
                                                 "else " +
                                                 file.string() + ".discarded?"});
    EXPECT_EQ(main->test().bankPath, bank);
    EXPECT_EQ(main->test().runState, kx::stateFinished);
    EXPECT_EQ(main->test().testList, record.testList);
    ASSERT_TRUE(main->detailedReport());
    EXPECT_TRUE(
        main->detailedReport()->toPlainText().contains(QStringLiteral("9:45 am, Monday 14 December, 2026")));
    EXPECT_TRUE(journalOf(bank)); // until they are saved
    ASSERT_TRUE(main->saveResultsFile(root / "saved.kxr"));
    EXPECT_FALSE(journalOf(bank));
}

TEST_F(UnsavedAtStartTest, NoKeepsThemAsideAndTheNextStartIsQuiet) {
    const fs::path bank = scoredBank();
    leaveJournal(finishedBeforeACrash(bank));
    const fs::path file = journalFile(bank);
    // Taken before the start, to show that the file set aside holds the same bytes and was not
    // written anew.
    const std::string bytes = bytesOf(file);

    Dialogs::setNextAnswer(Dialogs::Answer::No);
    startPlayer();
    EXPECT_EQ(offers().size(), 1u);
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    EXPECT_TRUE(main->test().bankPath.empty());
    main->journal().store().flush();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(bytesOf(file.string() + ".discarded"), bytes);

    startPlayer();
    // No answer is queued for this start: the journal now has its .discarded name and is not
    // offered again.
    EXPECT_TRUE(offers().empty());
}

TEST_F(UnsavedAtStartTest, OnlyFinishedTestsOfBanksStillThereNewestFirst) {
    const fs::path bank = scoredBank();
    const fs::path other = writeGoodBank("other.kxb", "<showResults>1</showResults>", pages("o", 2));
    const fs::path running = writeGoodBank("running.kxb", "", pages("r", 4));
    const fs::path gone = writeGoodBank("gone.kxb", "", pages("g", 2));
    {
        // The store lives in this block alone, so its pending writes are done when the block ends,
        // before the bank is removed and the player starts.
        kx::JournalStore store(kx::JournalStore::defaultFolder());
        JournalRecord older = finishedBeforeACrash(other);
        older.testList = kx::setTagValue(older.testList, "testEndDisplayDate", "older");
        store.write(older);
        // The file must be on disk before its time can be set back.
        store.flush();
        // An hour separates the two journals, so their order does not hang on how finely the file
        // system keeps time.
        fs::last_write_time(store.fileFor(other.string()),
                            fs::file_time_type::clock::now() - std::chrono::hours(1));
        store.write(finishedBeforeACrash(bank));
        store.write(leftByACrash(running)); // unfinished: waits for its own bank
        store.write(finishedBeforeACrash(gone));
    }
    // Removed this late because building its journal reads the bank.
    fs::remove(gone);

    // No to the newest, then the older one is offered; No again leaves nothing open.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    startPlayer();
    const auto shown = offers();
    // Four journals give two offers: the running test and the one whose bank is gone are passed
    // over without a question.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].starts_with("Unsaved scored.kxb at 9:45 am")) << shown[0];
    EXPECT_TRUE(shown[1].starts_with("Unsaved other.kxb at older")) << shown[1];
    EXPECT_EQ(main->test().runState, kx::stateIdle);
    main->journal().store().flush();
    EXPECT_TRUE(fs::exists(journalFile(running)));
    EXPECT_TRUE(fs::exists(journalFile(gone))); // for when the bank is back
}

TEST_F(UnsavedAtStartTest, ABankHandedOverWhileTheOfferWaitsWins) {
    const fs::path bank = scoredBank();
    leaveJournal(finishedBeforeACrash(bank));
    const fs::path other = writeGoodBank("other.kxb", "", pages("o", 3));
    // The other bank arrives in the tagged form of a hand-off and is opened while the offer is
    // still on screen. The Yes that follows belongs to a choice already overtaken.
    Dialogs::setWhileOpen(
        [&] { main->handleHandOff("<p1>openShellCall</p1><p2>" + other.string() + "</p2>"); });
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // the late answer
    startPlayer();
    EXPECT_EQ(offers().size(), 1u);
    EXPECT_EQ(main->test().bankPath, other);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_TRUE(journalOf(bank)); // neither shown nor set aside: offered again next time
}

TEST_F(JournalTest, NoPrivateStateFolderIsToldOnceAndTheTestGoesOn) {
    // The variable is shared by the whole process, so its value is saved here and put back after
    // the load.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    // A plain file in the folder's place makes creating anything below it fail with ENOTDIR.
    // Unlike missing permissions, this stops the superuser as well.
    kxtest::writeBytes(root / "blocked", "a file where the folder should be");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((root / "blocked").string()));
    languageExtras = "Texts JournalNoFolder Not journalled: %1 (%2)\r\n";
    startPlayer();
    const fs::path bank = writeGoodBank("plain.kxb", "", pages("q", 3));
    main->loadBank(bank);
    qputenv("XDG_STATE_HOME", saved);
    // The message names the folder that could not be used, kxx below the blocked path, with the
    // system's reason. The test runs all the same.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Not journalled: " + (root / "blocked" / "kxx").string() +
                                                   " (" + std::strerror(ENOTDIR) + ")"});
    EXPECT_EQ(main->tellMeKey(), "xJournalNoFolder");
    EXPECT_EQ(main->test().runState, kx::stateTest);
    clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // leave the running test
    // A second bank in the same player must start without repeating the message.
    main->loadBank(writeGoodBank("next.kxb", "", pages("n", 2)));
    for (const std::string& box : boxTexts())
        EXPECT_FALSE(box.starts_with("Not journalled")) << box;
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

} // namespace
