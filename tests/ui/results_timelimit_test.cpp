// A test with a time limit in the real window, on a clock the test moves: the
// countdown from the test's start (pre-test pages do not count), the warnings,
// extra time, and the end: the answer typed last is in the saved results, and
// a finish question waiting at that moment counts for nothing.
#include "mainform_answers_testkit.h"

#include "kxutils/folderentries.h"
#include "results/resultsfile.h"
#include "results/richtext.h"
#include "results/ui/journalstore.h"
#include "results/ui/reportview.h"
#include "widgets/ui/colorbutton.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>

namespace {

using namespace kxtest;
using kx::Dialogs;

// Runs whole timed tests in the main window: a case writes a bank file, loads it, moves the fake
// time and reads the countdown label, the message window, the run state and the saved results. The
// clock handed to the window reads the fixture's "now", and at() moves that value and then ticks,
// so a case decides exactly when a mark or the end is reached. Result files land in a folder
// shared by the cases and are removed after each one, because several cases count them.
constexpr int64_t kMinute = 60000;

class TimeLimitTest : public MainFormAnswerTest {
protected:
    void SetUp() override {
        MainFormAnswerTest::SetUp();
        // The placeholder takes the number of minutes, so the mark at 10 reads "10 minutes left.";
        // the last minute has a text of its own. The cases compare the message window with these
        // texts word for word.
        languageExtras = "Texts TimeWarningCaption Time\r\nTexts TimeWarning %1 minutes left.\r\n"
                         "Texts TimeWarningOne One minute left.\r\nTexts TimeUpCaption Over\r\n"
                         "Texts TimeUp Time is up; saved.\r\nTexts TimeUpNotSaved Time is up; not saved.\r\n"
                         "Texts ReportTimeUsed Used %1 of %2 (+%3 %)\r\nTexts ReportTimeRanOut Ran out\r\n"
                         "Texts ReportInterruption Stopped %1, on %2\r\n";
    }
    void start(const std::string& settings, std::vector<std::string> preTest = {}) {
        startPlayer();
        // The clock has to be in place before loadBank, since a bank without pre-test pages starts
        // its test, and with it the countdown, during the load.
        main->timeLimit().setClock([this] { return now; });
        main->show();
        const std::string question = page("q0", field("f", 50, 200, 0, entry("FieldAnswer1", "Paris")));
        bank = writeGoodBank("timed.kxb",
                             "<version>1</version><testName>Timed</testName>" + settings +
                                 "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>",
                             {question, page("q1")}, std::move(preTest), pictures());
        main->loadBank(bank);
        settle();
    }
    // Takes a point on the fake clock in milliseconds, not a span, so callers add to a saved start
    // or to "now". Setting the time alone changes nothing on the screen; the tick makes the window
    // look at it.
    void at(int64_t ms) {
        now = ms;
        main->timeLimit().tick();
    }
    // A hidden label reads as an empty string, so comparing with "" checks that no countdown is on
    // show.
    std::string countdown() const {
        return main->TimeLeft()->isVisible() ? main->TimeLeft()->text().toStdString() : "";
    }
    std::vector<fs::path> savedResults() const {
        std::vector<fs::path> files;
        for (const auto& entry : kx::folderEntries(kx::JournalStore::defaultFolder() / "results"))
            if (entry.path.extension() == ".kxr") files.push_back(entry.path);
        return files;
    }
    // Files left behind would spoil the next case's count. The error_code overload keeps a failed
    // removal from throwing.
    void TearDown() override {
        std::error_code error;
        fs::remove_all(kx::JournalStore::defaultFolder() / "results", error);
        MainFormAnswerTest::TearDown();
    }

    int64_t now = 1000000;
    // Kept so that the resume case can load the very same file in a second player.
    fs::path bank;
};

TEST_F(TimeLimitTest, CountsDownFromTheTestsStartAndWarnsOnceAtEachMark) {
    start("<timeLimitMinutes>30</timeLimitMinutes>", {page("intro")});
    ASSERT_EQ(main->test().runState, kx::statePreTest);
    EXPECT_EQ(countdown(), "") << "pre-test pages do not count";
    // Ten minutes on the pre-test page: had they counted, the countdown below would begin at
    // 20:00.
    now += 10 * kMinute;
    main->startTest();
    ASSERT_EQ(main->test().runState, kx::stateTest);
    const int64_t started = now;
    EXPECT_EQ(countdown(), "30:00");
    EXPECT_EQ(main->TimeLeft()->accessibleName().toStdString(), "Time left")
        << "a fixed name: no reading every second";

    // 17 minutes 59.6 seconds are left, and the label rounds up to 18:00. No mark has been reached
    // yet, so the message window stays empty.
    at(started + 12 * kMinute + 400);
    EXPECT_EQ(countdown(), "18:00");
    EXPECT_EQ(messageWindow(), std::make_pair(std::string(), std::string()));
    at(started + 20 * kMinute);
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("Time"), std::string("10 minutes left.")));
    // The warning is also left for Tell Me, with the minutes as its argument.
    EXPECT_EQ(main->tellMeKey(), "xTimeWarning");
    EXPECT_EQ(main->tellMeArgument().toStdString(), "10");
    clearShown();
    at(started + 20 * kMinute + 1000);
    EXPECT_EQ(messageWindow().first, "") << "told once";
    // One tick jumps from 9:59 left to 1:00 left and so passes two marks together; a single
    // message comes out.
    at(started + 29 * kMinute);
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("Time"), std::string("One minute left.")))
        << "the 5 had its moment too, but the nearer mark is told";
    EXPECT_EQ(main->test().runState, kx::stateTest);
}

TEST_F(TimeLimitTest, TimeUpSavesTheAnswerTypedLastWithoutAQuestion) {
    start("<timeLimitMinutes>2</timeLimitMinutes>");
    ASSERT_EQ(main->test().runState, kx::stateTest);
    const int64_t started = now;
    ASSERT_TRUE(fieldAt(0));
    fieldAt(0)->edit()->setFocus();
    QTest::keyClicks(fieldAt(0)->edit(), "Paris");
    // The last key a moment before the end: no second of quiet has passed, nothing was journalled for it.
    at(started + 2 * kMinute);
    EXPECT_TRUE(boxTexts().empty()) << "no question";
    EXPECT_EQ(main->test().runState, kx::stateResults) << "finished and saved";
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("Over"), std::string("Time is up; saved.")));
    const auto saved = savedResults();
    ASSERT_EQ(saved.size(), 1u);
    const kx::ResultsFile results = kx::decodeResultsFile(kx::readKxFile(saved[0]));
    // The tags are nested: the first question's block holds the field's block, which holds the
    // answer.
    const std::string page0 = kx::getTagValue(results.qList, "questionFile0");
    EXPECT_EQ(kx::getTagValue(kx::getTagValue(page0, "kxField"), "userAnswer"), "Paris");
    // The limit of 2 minutes gives 120 seconds allowed, and the end on the dot gives 120 used.
    EXPECT_EQ(kx::getTagValue(results.testSettings, "timeRanOut"), "1");
    EXPECT_EQ(kx::getTagValue(results.testSettings, "timeUsedSeconds"), "120");
    EXPECT_EQ(kx::getTagValue(results.testSettings, "timeAllowedSeconds"), "120");
    EXPECT_EQ(kx::getTagValue(results.testSettings, "extraTimePercent"), "0");
    EXPECT_FALSE(main->TimeLeft()->isVisible());
}

TEST_F(TimeLimitTest, TheEndWhileTheFinishQuestionWaitsWinsOverALateYes) {
    start("<timeLimitMinutes>2</timeLimitMinutes>");
    const int64_t started = now;
    // The time runs out while the candidate looks at "finish?", and they answer Yes afterwards.
    Dialogs::setWhileOpen([&] { at(started + 2 * kMinute + 300); });
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mouseClick(main->FinishButton());
    EXPECT_EQ(main->test().runState, kx::stateResults);
    // A second file here would mean that the late Yes had finished the test again.
    EXPECT_EQ(savedResults().size(), 1u) << "finished and saved once";
    EXPECT_EQ(messageWindow().second, "Time is up; saved.");
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeRanOut"), "1");
}

TEST_F(TimeLimitTest, ExtraTimeLengthensTheLimitAndIsRecorded) {
    startPlayer();
    // Set before the load, because the limit is worked out when the test starts: 2 minutes and 50
    // % more make 3 minutes, or 180 seconds.
    main->setExtraTimePercent(50);
    main->timeLimit().setClock([this] { return now; });
    main->show();
    main->loadBank(writeGoodBank("extra.kxb", "<version>1</version><timeLimitMinutes>2</timeLimitMinutes>",
                                 {page("q0"), page("q1")}));
    ASSERT_EQ(main->test().runState, kx::stateTest);
    main->timeLimit().tick();
    EXPECT_EQ(countdown(), "3:00");
    // 150 seconds in, the bank's own 120 are over, but 30 of the 180 remain.
    at(now + 2 * kMinute + 30000);
    EXPECT_EQ(main->test().runState, kx::stateTest) << "the extra minute goes on";
    EXPECT_EQ(countdown(), "0:30");
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    mouseClick(main->FinishButton());
    // The run state tells the two ends apart: stateFinished after the candidate's own finish,
    // stateResults once the time-up has saved the results as well.
    ASSERT_EQ(main->test().runState, kx::stateFinished) << "finished by the candidate: not saved by itself";
    EXPECT_EQ(kx::getTagValue(main->test().testList, "extraTimePercent"), "50");
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeAllowedSeconds"), "180");
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeUsedSeconds"), "150");
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeRanOut"), "0");
    EXPECT_TRUE(savedResults().empty());
}

TEST_F(TimeLimitTest, ExtraTimeHandedOverByALaterStartIsGivenForItsBank) {
    startPlayer();
    main->timeLimit().setClock([this] { return now; });
    main->show();
    const fs::path file =
        writeGoodBank("handed.kxb", "<version>1</version><timeLimitMinutes>10</timeLimitMinutes>",
                      {page("q0"), page("q1")});
    // The fourth parameter carries the extra time in percent: 100 % on 10 minutes gives the 20:00
    // below.
    main->handleHandOff("<p1>openShellCall</p1><p2>" + file.string() + "</p2><p4>100</p4>");
    ASSERT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(countdown(), "20:00");
}

TEST_F(TimeLimitTest, AResumeAfterACrashGivesBackTheTimeThePlayerWasDown) {
    start("<timeLimitMinutes>30</timeLimitMinutes>");
    ASSERT_EQ(main->test().runState, kx::stateTest);
    at(now + 7 * kMinute);
    // The 7 minutes used must be on disk before the windows go, as the second player knows of them
    // only from the journal.
    main->journal().write();
    main->journal().store().flush();
    windows = {}; // killed: nothing is finished or removed

    now += 60 * kMinute; // an hour until the player runs again
    startPlayer();
    // The new window has its own time limit, so it needs the test's clock again before the bank is
    // loaded.
    main->timeLimit().setClock([this] { return now; });
    main->show();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // carry on
    main->loadBank(bank);
    ASSERT_EQ(main->test().runState, kx::stateTest);
    // 30 minutes less the 7 used. Had the hour away counted, the time would have been up at once.
    EXPECT_EQ(countdown(), "23:00");
    EXPECT_NE(kx::getTagValue(main->test().testList, "interruptions").find("<interruption><from>"),
              std::string::npos)
        << "the interruption is kept for the examiner";
    at(now + 23 * kMinute);
    EXPECT_EQ(main->test().runState, kx::stateResults) << "the rest of the time, then the end";
    // 7 minutes before the crash and 23 after it make 30 minutes, or 1800 seconds.
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeUsedSeconds"), "1800");
    // The detailed report's head says so.
    const auto lines = kx::reportLinesOf(kx::richTextOfDocument(*main->detailedReport()->document()));
    // Seven characters are enough to tell the three lines apart and check their order, without
    // tying the case to the times in the interruption line.
    std::vector<std::string> head;
    for (const auto& line : lines)
        if (line.text.starts_with("Used") || line.text.starts_with("Ran out") ||
            line.text.starts_with("Stopped"))
            head.push_back(line.text.substr(0, 7));
    EXPECT_EQ(head, (std::vector<std::string>{"Used 30", "Ran out", "Stopped"}));
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const auto& line) { return line.text == "Used 30:00 of 30:00 (+0 %)"; }),
              lines.end());
}

TEST_F(TimeLimitTest, NoLimitNoCountdown) {
    start("");
    ASSERT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(countdown(), "");
    EXPECT_FALSE(main->timeLimit().clock().limited());
    // Ten hours pass and the test still runs; no allowed time is recorded either.
    at(now + 600 * kMinute);
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(kx::getTagValue(main->test().testList, "timeAllowedSeconds"), "");
}

} // namespace
