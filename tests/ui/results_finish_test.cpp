// Finishing a test in the real player: the confirmation (also while other
// requests arrive), both reports for each results display mode, paging
// through the marked questions afterwards and the automatic save of CD mode.
#include "bank_testkit.h"

#include "results/resultsfile.h"
#include "results/rtfreader.h"
#include "results/ui/reportview.h"
#include "widgets/ui/colorbutton.h"

#include <nlohmann/json.hpp>

#include <QAction>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

using namespace kxtest;
using kx::Dialogs;

// Builds one button block that already carries its answer. A selected button earns selectedMark
// and an unselected one 0, so button(1, "5.00") scores 5.00 and button(0, "2.50") scores nothing
// but still adds 2.50 to the maximum.
std::string button(int answer, const std::string& selectedMark) {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>b</ButtonName><buttonResultsText>-empty45646-</buttonResultsText>"
           "<buttonMarkIfSelected>" +
           selectedMark +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
}

// The index is the resultsView value the player is expected to derive from these settings. It must
// be 0 to 4, as nothing checks it. Entries 3 and 4 both switch on both reports;
// ResultsSummaryPriority in entry 3 is what puts the summary first.
std::string modeSettings(int view) {
    const char* modes[] = {"<showResults>0</showResults><showResultsSummary>0</showResultsSummary>",
                           "<showResults>0</showResults><showResultsSummary>1</showResultsSummary>",
                           "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>",
                           "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"
                           "<ResultsSummaryPriority>1</ResultsSummaryPriority>",
                           "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"};
    return modes[view];
}

// Reads a report by way of its document's rich text and keeps each line's text alone, so
// formatting plays no part in the comparisons. The view must not be null.
std::vector<std::string> reportTexts(const QTextEdit* view) {
    std::vector<std::string> lines;
    for (const auto& line : kx::reportLinesOf(kx::richTextOfDocument(*view->document())))
        lines.push_back(line.text);
    return lines;
}

class FinishTest : public BankFlowTest {
protected:
    // Page 0 (on screen at the finish) has no answers; pages 1 and 2 were
    // answered earlier: 7.50 of 10.00.
    void startTestWith(const std::string& settings) {
        startPlayer();
        main->show();
        // The marks add up as follows: p1 earns 5.00 of 7.50 and p2 earns 2.50 of 2.50, together
        // 7.50 of 10.00 or 75 %. The three buttons are the 3 items in the report, and p0 adds
        // none.
        const fs::path bank = writeGoodBank(
            "geo.kxb", settings + "<testName>0</testName><ExaminerName>0</ExaminerName>",
            {page("p0"), page("p1", button(1, "5.00") + button(0, "2.50")), page("p2", button(1, "2.50"))});
        main->loadBank(bank);
        ASSERT_EQ(main->test().runState, kx::stateTest);
        // Forgets the boxes raised while starting, so the tests can compare the full list of those
        // from the finish.
        clearShown();
    }
    // The answer is queued before the click, because the click does not return until the
    // confirmation has been answered.
    void finish(Dialogs::Answer answer = Dialogs::Answer::Yes) {
        Dialogs::setNextAnswer(answer);
        QTest::mouseClick(main->FinishButton(), Qt::LeftButton);
    }
    std::string shownPageId() const { return kx::getTagValue(main->test().currentPage, "pageId"); }
};

TEST_F(FinishTest, NoKeepsTheTestGoing) {
    startTestWith(modeSettings(4));
    finish(Dialogs::Answer::No);
    // The test texts are recognisable by number: box text T23 goes with the key x23.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T23"});
    EXPECT_EQ(main->tellMeKey(), "x23");
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_TRUE(main->FinishButton()->isEnabled());
    EXPECT_FALSE(main->detailedReport());
    // The end date must not be written until the finish is confirmed; a No leaves the settings as
    // they were.
    EXPECT_TRUE(kx::getTagValue(main->test().testList, "testEndDate").empty());
}

TEST_F(FinishTest, EachDisplayModeShowsItsReports) {
    // One row per display mode: which reports exist, which one is in front, and the state of the
    // two menu items. The items are enabled only where both reports exist, since otherwise there
    // is nothing to switch between.
    const struct {
        int view;
        bool detailed, summary;
        const char* visible; // "detailed", "summary" or ""
        bool itemsEnabled, summaryChecked, detailedChecked;
    } cases[] = {{0, false, false, "", false, false, false},
                 {1, false, true, "summary", false, false, false},
                 {2, true, false, "detailed", false, false, false},
                 {3, true, true, "summary", true, true, false},
                 {4, true, true, "detailed", true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        // A new player and bank are started in each round. The Yes queued at the end of the
        // previous round answers the question about leaving the finished test.
        startTestWith(modeSettings(c.view));
        finish();
        EXPECT_EQ(main->test().runState, kx::stateFinished);
        EXPECT_EQ(main->test().resultsView, c.view);
        // Viewing questions after the finish is not allowed by these settings, so no page is shown
        // and the slider is disabled.
        EXPECT_EQ(main->test().shownPage, -1);
        EXPECT_FALSE(main->FinishButton()->isEnabled());
        EXPECT_FALSE(main->questionSlider()->isEnabled());
        EXPECT_EQ(main->detailedReport() != nullptr, c.detailed);
        EXPECT_EQ(main->summaryReport() != nullptr, c.summary);
        // The pointer is tested first because modes without this report leave it null; that counts
        // as not visible.
        EXPECT_EQ(main->detailedReport() && main->detailedReport()->isVisible(),
                  std::string(c.visible) == "detailed");
        EXPECT_EQ(main->summaryReport() && main->summaryReport()->isVisible(),
                  std::string(c.visible) == "summary");
        EXPECT_EQ(main->ResultsSummary1()->isEnabled(), c.itemsEnabled);
        EXPECT_EQ(main->ResultsSummary1()->isChecked(), c.summaryChecked);
        EXPECT_EQ(main->DetailedResults1()->isChecked(), c.detailedChecked);
        EXPECT_EQ(kx::getTagValue(main->test().testList, "testEndDate").size(), 14u);
        // Without a report the message window fills the page; with one, both of its texts must be
        // empty.
        if (c.view == 0) {
            EXPECT_EQ(messageWindow(), std::make_pair(std::string("T53"), std::string("T54")));
        } else {
            EXPECT_EQ(messageWindow(), std::make_pair(std::string(), std::string()));
        }
        if (main->detailedReport()) {
            const auto lines = reportTexts(main->detailedReport());
            // Guards the copy of the first seven lines below, which would run past the end of a
            // shorter report.
            ASSERT_GE(lines.size(), 7u);
            EXPECT_EQ(
                std::vector<std::string>(lines.begin(), lines.begin() + 7),
                (std::vector<std::string>{"T91", "", "T31 7.50 T41 10.00", "", "T44 75.00 %", "", "T45 3"}));
            main->detailedReport()->grab().save(QStringLiteral("/tmp/results_finish_detailed.png"));
        }
        if (main->summaryReport()) {
            const auto lines = reportTexts(main->summaryReport());
            // The summary gives the percentage as 75 %, without the two decimals of the detailed
            // report's 75.00 %.
            EXPECT_NE(std::find(lines.begin(), lines.end(), "T44 75 %"), lines.end());
            main->summaryReport()->grab().save(QStringLiteral("/tmp/results_finish_summary.png"));
        }
        Dialogs::setNextAnswer(Dialogs::Answer::Yes); // leaving the finished test for the next case
        clearShown();
    }
}

TEST_F(FinishTest, PagingAfterFinishingShowsTheReportAtZeroAndMarkedPagesAfter) {
    startTestWith(modeSettings(3) + "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>");
    finish();
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("T53"), std::string("T55")));
    EXPECT_TRUE(main->questionSlider()->isEnabled());
    // With a report, position 0 is taken by it and the three questions follow at 1 to 3. Position
    // 2 is therefore the second question, p1.
    EXPECT_EQ(main->questionSlider()->maximum(), 3);
    EXPECT_TRUE(main->summaryReport()->isVisible());
    main->questionSlider()->setValue(2);
    EXPECT_EQ(shownPageId(), "p1");
    EXPECT_FALSE(main->summaryReport()->isVisible());
    // Show Detailed Results while a question is on screen: back to position 0's page, detailed report.
    main->DetailedResults1()->trigger();
    EXPECT_TRUE(main->detailedReport()->isVisible());
    EXPECT_TRUE(main->DetailedResults1()->isChecked());
    // Mode 3 opened with the summary, but the choice made in the menu is kept, so returning to
    // position 0 brings up the detailed report.
    main->questionSlider()->setValue(0);
    EXPECT_TRUE(main->detailedReport()->isVisible());
    EXPECT_FALSE(main->summaryReport()->isVisible());
}

TEST_F(FinishTest, PagingWithoutReportsStartsOnTheFirstQuestion) {
    startTestWith(modeSettings(0) + "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>");
    finish();
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("T53"), std::string("T55")));
    // Without a report the questions start at position 0, so three of them give a maximum of 2
    // where the test above has 3.
    EXPECT_EQ(main->questionSlider()->maximum(), 2);
    EXPECT_EQ(shownPageId(), "p0");
}

TEST_F(FinishTest, CdModeSavesOnceIntoTheResultsFolder) {
    startTestWith(modeSettings(2) + "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>");
    const fs::path folder = root / "KXResults";
    fs::create_directories(folder);
    // A results folder set on the running test is what makes the finish save by itself. The folder
    // is created first; a missing one makes the save fail, as a later test shows.
    main->test().resultsFolder = folder;
    const fs::path path = main->automaticResultsPath();
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_TRUE(path.filename().string().starts_with("r"));
    EXPECT_EQ(path.extension(), ".kxr");
    // Asking for the automatic path must not create the file.
    EXPECT_FALSE(fs::exists(path));

    finish();
    EXPECT_EQ(main->test().runState, kx::stateResults);
    // The folder is cleared after the save, which is what stops a later finish from saving again.
    EXPECT_TRUE(main->test().resultsFolder.empty());
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(folder))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    const auto file = kx::readResultsFile(saved[0]);
    ASSERT_TRUE(file);
    // The file must hold the settings and question list as they stand after the finish, including
    // what the finish added to them.
    EXPECT_EQ(file->testSettings, main->test().testList);
    EXPECT_EQ(file->qList, main->test().questionFileList);
    // Mode 2 makes no summary, so that part of the file stays empty.
    EXPECT_TRUE(file->summaryRtf.empty());
    // The bank is stored relative to the results file's folder: from KXResults up one level to the
    // root, then down into banks.
    EXPECT_EQ(file->bankPathRel, "../banks/geo.kxb");
    // Both sides go through the same line reader, so the saved RTF is compared with the report on
    // screen by its lines and not by its raw markup.
    EXPECT_EQ(kx::reportLinesOf(kx::readRtf(file->detailedRtf)),
              kx::reportLinesOf(kx::richTextOfDocument(*main->detailedReport()->document())));

    // A second test in the same run saves nothing by itself.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    main->loadBank(root / "banks" / "geo.kxb");
    ASSERT_EQ(main->test().runState, kx::stateTest);
    finish();
    EXPECT_EQ(main->test().runState, kx::stateFinished);
    // The distance between the begin and end iterators counts the folder's entries; it must still
    // be the one file from the first finish.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(FinishTest, AFailedAutomaticSaveIsReportedAndStaysUnsaved) {
    startTestWith(modeSettings(1) + "<allowSaving>1</allowSaving>");
    // This folder is never created, so the automatic save cannot write its file.
    main->test().resultsFolder = root / "gone";
    finish();
    EXPECT_EQ(main->test().runState, kx::stateFinished);
    // The first box is the confirmation and the second the failure, which must name the folder.
    // The size is asserted first because the next line uses index 1.
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_NE(boxTexts()[1].find((root / "gone").string()), std::string::npos);
    // Closing still warns (text 18) because nothing was saved.
    Dialogs::setNextAnswer(Dialogs::Answer::No);
    // False means that the window refuses to close, here because the No queued above answers the
    // warning.
    EXPECT_FALSE(main->FormCloseQuery());
}

TEST_F(FinishTest, ARequestWhileTheConfirmationWaitsWinsOverALateYes) {
    startTestWith(modeSettings(4));
    // A results file of another test opened (through the hand-off) while the box waits,
    // and a second click on Finish in the same moment.
    const fs::path results = root / "other.kxr";
    // The file carries a summary and no detailed report, and its settings are those of mode 1 to
    // match. Its own test name makes it easy to tell from the running test.
    kx::writeResultsFile(kx::ResultsFile{"", "{\\rtf1 Other summary\\par}", "", "",
                                         modeSettings(1) + "<version>1</version><testName>Other</testName>",
                                         ""},
                         results);
    // The callback runs while the confirmation is open. The path is captured by copy. The inner
    // Finish click must open no second confirmation, which is why T23 appears just once in the
    // list below.
    Dialogs::setWhileOpen([this, results] {
        main->FinishButtonClick();
        main->openResultsFile(results);
    });
    // Answers are taken in the order they are queued, and the inner box closes first: this Yes
    // goes to T61, the next one to the T23 box still waiting underneath.
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // leave the running test for the results file
    Dialogs::setNextAnswer(Dialogs::Answer::Yes); // the late Yes to finishing
    QTest::mouseClick(main->FinishButton(), Qt::LeftButton);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"T23", "T61"}));
    EXPECT_EQ(main->test().runState, kx::stateResults);
    EXPECT_EQ(kx::getTagValue(main->test().testList, "testName"), "Other");
    // An end date here would mean that the late Yes had finished the newly opened results instead
    // of being dropped.
    EXPECT_TRUE(kx::getTagValue(main->test().testList, "testEndDate").empty());
    ASSERT_TRUE(main->summaryReport());
    EXPECT_EQ(reportTexts(main->summaryReport()), std::vector<std::string>{"Other summary"});
    EXPECT_FALSE(main->detailedReport());
}

TEST_F(FinishTest, KxpackMarkAgreesWithTheFinishThatSavedTheFile) {
    // A single category for all questions gives the tool's category list exactly one entry to
    // report.
    startTestWith(modeSettings(4) + "<kxCategories><kxCategory>All</kxCategory></kxCategories>");
    fs::create_directories(root / "KXResults");
    main->test().resultsFolder = root / "KXResults";
    finish();
    ASSERT_EQ(main->test().runState, kx::stateResults);
    // Takes the first entry of the folder, which is sound because the state checked above is
    // reached by the automatic save and the folder was new. Dereferencing the iterator of an empty
    // folder would be undefined.
    const fs::path saved = fs::directory_iterator(root / "KXResults")->path();

    QProcess kxpack;
    kxpack.start(QStringLiteral(KX_BIN_DIR "/kxpack"),
                 {QStringLiteral("mark"), kx::fromPath(saved), QStringLiteral("--json")});
    // This is false when the program cannot be started as well as when it takes longer than 30
    // seconds.
    ASSERT_TRUE(kxpack.waitForFinished(30000)) << "build the kxpack target first";
    ASSERT_EQ(kxpack.exitCode(), 0) << kxpack.readAllStandardError().toStdString();
    const auto json = nlohmann::json::parse(kxpack.readAllStandardOutput().toStdString());
    // The tool gives whole numbers in hundredths: 750 is 7.50, 1000 is 10.00 and 7500 is 75.00 %.
    EXPECT_EQ(json["score"], 750);
    EXPECT_EQ(json["maximum"], 1000);
    EXPECT_EQ(json["percentage"], 7500);
    EXPECT_EQ(json["items"], 3);
    // Items count buttons and questions count pages with answers: p1 has two buttons, p2 one and
    // p0 none, giving 3 items in 2 questions.
    EXPECT_EQ(json["questions"].size(), 2u);
    EXPECT_EQ(json["categories"].size(), 1u);
    // The same figures as the report on screen.
    const auto lines = reportTexts(main->detailedReport());
    EXPECT_EQ(lines[2], "T31 7.50 T41 10.00");
    EXPECT_EQ(lines[4], "T44 75.00 %");
    // dump() turns the number 3 into the text "3", so the expected line is built from the tool's
    // own figure.
    EXPECT_EQ(lines[6], "T45 " + json["items"].dump());
}

} // namespace
