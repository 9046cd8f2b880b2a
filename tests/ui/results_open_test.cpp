// Results files in the real player: opening one with or without its bank,
// each results display mode, saving again (and a save that fails), printing
// to PDF, and the recent lists behind Reopen.
#include "bank_testkit.h"

#include "results/resultsfile.h"
#include "results/rtfreader.h"
#include "results/rtfwriter.h"
#include "results/ui/reportview.h"
#include "shell/ui/settings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

using namespace kxtest;
using kx::Dialogs;

// Added to settingsFor() by the tests that page through answered questions. Left out, the question
// slider stays disabled even though the file holds pages.
const std::string kViewing = "<allowFinishedQuestionViewing>1</allowFinishedQuestionViewing>";

// Builds the stored settings for one display mode. view indexes the table without a bounds check,
// so it must be 0 to 4. Modes 3 and 4 both switch on the two reports and differ only in
// ResultsSummaryPriority: settingsFor(3) opens on the summary, settingsFor(4) on the detailed
// report. extra goes last.
std::string settingsFor(int view, const std::string& extra = {}) {
    const char* modes[] = {"<showResults>0</showResults><showResultsSummary>0</showResultsSummary>",
                           "<showResults>0</showResults><showResultsSummary>1</showResultsSummary>",
                           "<showResults>1</showResults><showResultsSummary>0</showResultsSummary>",
                           "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"
                           "<ResultsSummaryPriority>1</ResultsSummaryPriority>",
                           "<showResults>1</showResults><showResultsSummary>1</showResultsSummary>"};
    // Version 1 is accepted, while a file with version 2 is refused as too new. The saving and
    // printing switches are on because the tests expect SaveResults1 and Print1 to be enabled.
    return std::string(modes[view]) +
           "<version>1</version><allowSaving>1</allowSaving>"
           "<allowPrinting>1</allowPrinting>" +
           extra;
}

// Both reports of a file come from here and differ only in their title, so the first line is
// enough to tell which one is on screen. The rest gives a round trip something to lose: an empty
// line, differing sizes and flags, and a single byte above ASCII (\xe9).
kx::ReportLines report(const std::string& title) {
    return {kx::ReportLine{title, 12, true, false, true}, kx::ReportLine{"", 10, true, false, true},
            kx::ReportLine{"T31 7.50 T41 10.00", 10, true, false, true},
            kx::ReportLine{"Caf\xe9", 8, false, true, true}};
}

// A missing report gives an empty string, so a comparison fails in the ordinary way instead of
// crashing the test run.
std::string firstLine(const QTextEdit* view) {
    return view ? view->document()->firstBlock().text().toStdString() : std::string();
}

class ResultsOpenTest : public BankFlowTest {
protected:
    // A results file beside (or below) the bank, answered pages "a0".."a2".
    fs::path writeResults(const fs::path& path, const fs::path& bank, const std::string& settings) {
        // Callers name folders such as "res" or "out" that do not exist yet. The bank itself need
        // not exist either: some tests pass a path that was never written.
        fs::create_directories(path.parent_path());
        // The answered pages are "a" pages while the tests fill their banks with "b" pages, so a
        // page id shows which of the two was used. The results path is handed over as well because
        // the file stores the bank's path relative to its own folder.
        const kx::ResultsFile file =
            kx::makeResultsFile(kx::writeRtf(report("Detailed")), kx::writeRtf(report("Summary")), bank,
                                settings, kx::makePageList(pages("a", 3)), path);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(kx::writeResultsFile(file, path));
        return path;
    }
    // The window has to be shown: Qt reports a child widget as visible only while its ancestors
    // are, so without show() the isVisible() checks on the reports would fail.
    TMainForm* start() {
        startPlayer();
        main->show();
        return main;
    }
    // Reads the id out of the markup of the current page, for instance "a0" for the first answered
    // page.
    std::string shownPageId() const { return kx::getTagValue(main->test().currentPage, "pageId"); }
};

// One player opens the four files in turn, so each file must also clear away what the one before
// left. After mode 1, for example, mode 2 has to drop the summary control. Mode 0 has no report
// and gets its own tests.
TEST_F(ResultsOpenTest, EachDisplayModeShowsItsReportsAndMenuItems) {
    const struct {
        int view;
        bool detailed, summary; // controls kept
        const char* onScreen;   // first line of the visible report
        bool itemsEnabled;
    } cases[] = {{1, false, true, "Summary", false},
                 {2, true, false, "Detailed", false},
                 {3, true, true, "Summary", true},
                 {4, true, true, "Detailed", true}};
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "<x>1</x>", pages("b", 3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        // Each mode gets its own file, r1.kxr to r4.kxr, in a folder beside the bank's contents
        // rather than over the previous file.
        const fs::path results =
            writeResults(root / "res" / ("r" + std::to_string(c.view) + ".kxr"), bank, settingsFor(c.view));
        main->openResultsFile(results);
        EXPECT_EQ(main->test().runState, kx::stateResults);
        EXPECT_EQ(main->test().resultsView, c.view);
        EXPECT_EQ(main->detailedReport() != nullptr, c.detailed);
        EXPECT_EQ(main->summaryReport() != nullptr, c.summary);
        // Modes 3 and 4 keep both controls but show one, so the summary is taken if it is visible
        // and the detailed report otherwise. If neither shows, the assertion below stops the test
        // before the pointer is used.
        QTextEdit* visible = main->summaryReport() && main->summaryReport()->isVisible()
                                 ? main->summaryReport()
                                 : main->detailedReport();
        ASSERT_TRUE(visible && visible->isVisible());
        EXPECT_EQ(firstLine(visible), c.onScreen);
        EXPECT_TRUE(visible->isReadOnly());
        // The report covers the whole page area, in the coordinates of that area, so nothing of a
        // page shows around it.
        EXPECT_EQ(visible->geometry(), main->pageArea()->rect());
        // Switching makes sense only with two reports, so both items are enabled in modes 3 and 4
        // and disabled when a single report exists.
        EXPECT_EQ(main->ResultsSummary1()->isEnabled(), c.itemsEnabled);
        EXPECT_EQ(main->DetailedResults1()->isEnabled(), c.itemsEnabled);
        EXPECT_TRUE(main->SaveResults1()->isEnabled());
        EXPECT_TRUE(main->Print1()->isEnabled());
        EXPECT_FALSE(main->questionSlider()->isEnabled()) << "no paging without allowFinishedQuestionViewing";
    }
    // Mode 4 on screen: the View menu switches to the summary and back.
    main->ResultsSummary1()->trigger();
    EXPECT_TRUE(main->summaryReport()->isVisible());
    EXPECT_FALSE(main->detailedReport()->isVisible());
    // The check marks must follow the switch, or the menu would name a report that is hidden.
    EXPECT_TRUE(main->ResultsSummary1()->isChecked());
    EXPECT_FALSE(main->DetailedResults1()->isChecked());
    // trigger() has no effect on a disabled action. Both items work here because the loop ended on
    // mode 4, which keeps the two reports.
    main->DetailedResults1()->trigger();
    EXPECT_TRUE(main->detailedReport()->isVisible());
    EXPECT_FALSE(main->summaryReport()->isVisible());
}

// The lines are written as RTF, loaded into the text control and read back from its document.
// Comparing them with the source shows that formats survive along with the text.
TEST_F(ResultsOpenTest, ReportsKeepTheirFormatsOnScreen) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 1));
    main->openResultsFile(writeResults(root / "r.kxr", bank, settingsFor(2)));
    ASSERT_TRUE(main->detailedReport());
    EXPECT_EQ(kx::reportLinesOf(kx::richTextOfDocument(*main->detailedReport()->document())),
              report("Detailed"));
    // Leaves a picture for a person to look at. Its result is not checked, so the test does not
    // depend on it.
    main->detailedReport()->grab().save(QStringLiteral("/tmp/results_open_detailed.png"));
}

TEST_F(ResultsOpenTest, BankMovedWithTheResultsIsFoundByItsRelativePathAndPagesAreMarked) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 3));
    // The results lie one folder below the bank, so the stored relative path has to climb out of
    // "out" to reach it.
    const fs::path results = writeResults(root / "banks" / "out" / "r.kxr", bank, settingsFor(3, kViewing));
    // Move both: the absolute path is gone, the relative "../geo.kxb" still holds.
    fs::rename(root / "banks", root / "moved");
    main->openResultsFile(root / "moved" / "out" / "r.kxr");
    EXPECT_TRUE(boxTexts().empty());
    // canonical() resolves the "..", so "moved/out/../geo.kxb" and "moved/geo.kxb" compare as
    // equal.
    EXPECT_EQ(fs::canonical(main->test().bankPath), fs::canonical(root / "moved" / "geo.kxb"));
    ASSERT_TRUE(main->questionSlider()->isEnabled());
    // lastQuestion counts from zero, so three pages give 2. The slider has one position more than
    // that, since position 0 belongs to the report: position n shows page "a" with n - 1.
    EXPECT_EQ(main->test().lastQuestion, 2);
    EXPECT_EQ(main->questionSlider()->maximum(), 3);
    EXPECT_TRUE(main->summaryReport()->isVisible());
    // Position 1 is the first answered page, and the report goes away.
    main->questionSlider()->setValue(1);
    // An "a" id proves that the page came from the results file. The bank would have given "b0".
    EXPECT_EQ(shownPageId(), "a0");
    EXPECT_FALSE(main->summaryReport()->isVisible());
    main->questionSlider()->setValue(3);
    EXPECT_EQ(shownPageId(), "a2");
    // Going back to position 0 must bring the hidden report back, so paging hides it and does not
    // destroy it.
    main->questionSlider()->setValue(0);
    EXPECT_TRUE(main->summaryReport()->isVisible());
    // The stored settings stay in force, not the bank's.
    EXPECT_EQ(kx::getTagInt(main->test().testList, "allowFinishedQuestionViewing", 0), 1);
}

// With no report there is no report position either: two pages give a maximum of 2, and position 0
// already shows "a0". Paging is what makes this file worth opening; the same mode without kViewing
// is refused.
TEST_F(ResultsOpenTest, WithoutReportsPageZeroShowsAtOnce) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 2));
    main->openResultsFile(writeResults(root / "banks" / "r.kxr", bank, settingsFor(0, kViewing)));
    EXPECT_FALSE(main->detailedReport());
    EXPECT_FALSE(main->summaryReport());
    EXPECT_EQ(main->questionSlider()->maximum(), 2);
    EXPECT_EQ(shownPageId(), "a0");
}

// Reopened answered pages need the same room as the test had: the page area
// plus the window's frame and menu bar.
TEST_F(ResultsOpenTest, AnsweredPagesNeedRoomForTheWholeWindow) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 2));
    const fs::path results = writeResults(root / "r.kxr", bank, settingsFor(3, kViewing));
    // The override stands in for the real desktop, so the result does not depend on the machine.
    // It is set before opening because the room is judged during the opening.
    kx::setDesktopSizeOverride(QSize(800, 600)); // the page alone would fit
    main->openResultsFile(results);
    // Too little room is reported and blocks paging.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T103"});
    EXPECT_FALSE(main->questionSlider()->isEnabled());
    // Without this the T103 box of the first attempt would still be in the record and the check
    // for no boxes would fail.
    Dialogs::clearRecord();
    kx::setDesktopSizeOverride(QSize(1100, 900));
    main->openResultsFile(results);
    EXPECT_TRUE(boxTexts().empty());
    // The client area is exactly the page size; the frame and menu bar come on top of it, which is
    // why a desktop of 800x600 was too small.
    EXPECT_EQ(main->clientSize(), QSize(800, 600));
}

TEST_F(ResultsOpenTest, MissingBankSaysText70AndKeepsTheReports) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 3));
    const fs::path results = writeResults(root / "res" / "r.kxr", bank, settingsFor(4, kViewing));
    // Removed only after the results were written, and nothing was moved, so the absolute and the
    // relative path both lead nowhere.
    fs::remove(bank);
    main->openResultsFile(results);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T70"});
    EXPECT_EQ(main->tellMeKey(), "x70");
    // The file allows paging, yet the slider stays off: without its bank the pages cannot be
    // shown. The reports are stored in the results file itself and do not need the bank.
    EXPECT_FALSE(main->questionSlider()->isEnabled());
    ASSERT_TRUE(main->detailedReport());
    EXPECT_TRUE(main->detailedReport()->isVisible());
    EXPECT_EQ(main->test().runState, kx::stateResults);
}

// Each refusal is identified by the caption and text of its message window. The record is cleared
// between them, so that a message left from one step cannot pass for the next.
TEST_F(ResultsOpenTest, RefusalsAndHostileFiles) {
    start();
    main->openResultsFile(root / "none.kxr");
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("T56"), std::string("T57")));
    clearShown();

    // Mode 0 without kViewing has neither a report nor pages to offer, so there is nothing to
    // show.
    const fs::path nothing = writeResults(root / "nothing.kxr", root / "b.kxb", settingsFor(0));
    main->openResultsFile(nothing);
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("T67"), std::string("T68")));
    clearShown();

    // Written by hand because settingsFor() stores version 1. One version higher is enough to be
    // turned away.
    kx::writeKxFile("<testSettings><version>2</version></testSettings>", root / "new.kxr");
    main->openResultsFile(root / "new.kxr");
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("T63"), std::string("T64")));
    clearShown();

    // Broken RTF, junk and truncated files open without harm.
    const std::string junk[] = {
        "<resultsRTF>{\\rtf1{{{{\\b\\'zz</resultsRTF><resultsSummaryRTF>x</resultsSummaryRTF>"
        "<testSettings><showResults>1</showResults></testSettings>",
        std::string(5000, '{'), "\x01\x02\x03"};
    // Numbers the files junk0.kxr to junk2.kxr, so each text is opened from a path of its own.
    int n = 0;
    for (const std::string& text : junk) {
        const fs::path path = root / ("junk" + std::to_string(n++) + ".kxr");
        // Here only the content is junk, since the text still goes through the normal file writer.
        // The raw bytes after the loop skip that writer and test the layer below.
        kx::writeKxFile(text, path);
        main->openResultsFile(path);
        EXPECT_EQ(main->test().runState, kx::stateResults);
    }
    writeBytes(root / "raw.kxr", patternBytes(3000, 7));
    main->openResultsFile(root / "raw.kxr");
    EXPECT_EQ(main->test().runState, kx::stateResults);
}

// The typed name "copy.txt" has its extension replaced, not extended: the file becomes "copy.kxr"
// and no "copy.txt" is left.
TEST_F(ResultsOpenTest, SavingAgainKeepsEverythingAndEndsInKxr) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 3));
    const std::string settings = settingsFor(3, kViewing + "<userDetails1>Ann</userDetails1>");
    main->openResultsFile(writeResults(root / "banks" / "r.kxr", bank, settings));
    fs::create_directories(root / "banks" / "below");
    // Queues the answer of the coming file dialog, so it must be set before the menu item is
    // triggered.
    Dialogs::setNextFileName(kx::fromPath(root / "banks" / "below" / "copy.txt"));
    main->SaveResults1()->trigger();
    const fs::path saved = root / "banks" / "below" / "copy.kxr";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(root / "banks" / "below" / "copy.txt"));
    const auto file = kx::readResultsFile(saved);
    ASSERT_TRUE(file);
    // The settings are compared as whole text, so a tag that was lost, added or moved would show
    // up.
    EXPECT_EQ(file->testSettings, settings);
    EXPECT_EQ(file->qList, kx::makePageList(pages("a", 3)));
    // The relative path is worked out anew for the new place. The opened file lay beside the bank;
    // the copy lies one folder lower and therefore needs "../".
    EXPECT_EQ(file->bankPathRel, "../geo.kxb");
    // Compares the lines read from the RTF and not the RTF text, which may be spelled differently
    // after a save and still mean the same.
    EXPECT_EQ(kx::reportLinesOf(kx::readRtf(file->detailedRtf)), report("Detailed"));
    EXPECT_EQ(kx::reportLinesOf(kx::readRtf(file->summaryRtf)), report("Summary"));
    EXPECT_EQ(main->recentResults()[0], kx::fromPath(saved));
}

TEST_F(ResultsOpenTest, TheSaveDialogOffersAFittingNameInAnExistingFolderAndRemembersTheFolderUsed) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 1));
    // The test name and the user's name contain ":" and "/", which cannot be used freely in file
    // names. They must be gone from the offered name, and the end date 20261217093000 must become
    // 2026-12-17.
    const std::string settings = settingsFor(
        2, "<testName>Geography: Rivers</testName><shouldUserEnterDetails>1</shouldUserEnterDetails>"
           "<userDetails1>Ann/Lee</userDetails1><testEndDate>20261217093000</testEndDate>");
    main->openResultsFile(writeResults(root / "r.kxr", bank, settings));
    // Returns the full path the save dialog proposed, or an empty string if the last thing shown
    // was not a save dialog. Clearing first keeps an earlier dialog from being read by mistake.
    const auto offered = [this] {
        clearShown();
        main->SaveResults1Click(); // no name queued: the dialog is cancelled
        const auto& shown = Dialogs::shown();
        return shown.isEmpty() || shown.back().kind != Dialogs::Kind::SaveFile ? QString()
                                                                               : shown.back().place;
    };
    // Never a folder that is not there (a missing desktop folder became the name "Desktop").
    QFileInfo first(offered());
    EXPECT_EQ(first.fileName(), "Geography Rivers - Ann Lee - 2026-12-17.kxr");
    EXPECT_TRUE(first.dir().exists()) << first.filePath().toStdString();

    fs::create_directories(root / "kept");
    Dialogs::setNextFileName(kx::fromPath(root / "kept" / "mine.kxr"));
    main->SaveResults1Click();
    ASSERT_TRUE(fs::exists(root / "kept" / "mine.kxr"));
    // Only the folder is remembered. The name is built again from the settings, so the "mine"
    // typed last time does not come back.
    EXPECT_EQ(offered(), kx::fromPath(root / "kept" / "Geography Rivers - Ann Lee - 2026-12-17.kxr"));

    // A remembered folder that is gone is not offered.
    fs::remove_all(root / "kept");
    QFileInfo later(offered());
    EXPECT_TRUE(later.dir().exists()) << later.filePath().toStdString();
}

TEST_F(ResultsOpenTest, SaveBeforeFinishingAndAFailedSaveAreReported) {
    start();
    // Nothing has been opened, so there are no results to save. The message must come before any
    // file dialog.
    main->SaveResults1Click();
    EXPECT_EQ(messageWindow(), std::make_pair(std::string("T21"), std::string("T22")));
    EXPECT_TRUE(boxTexts().empty()) << "no file dialog";
    clearShown();

    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 1));
    main->openResultsFile(writeResults(root / "r.kxr", bank, settingsFor(2)));
    main->setRunState(kx::stateFinished); // as after a finish: not saved yet
    // r.kxr is a regular file, so nothing can be created beneath it. This fails whatever rights
    // the user running the test has.
    const fs::path unwritable = root / "r.kxr" / "x.kxr";
    Dialogs::setNextFileName(kx::fromPath(unwritable));
    main->SaveResults1Click();
    EXPECT_EQ(main->test().runState, kx::stateFinished) << "closing must still warn";
    ASSERT_EQ(boxTexts().size(), 2u); // the file dialog, then the failure
    // The failure text must name the path that could not be written.
    EXPECT_NE(boxTexts()[1].find(unwritable.string()), std::string::npos) << boxTexts()[1];
    // Only a save that worked may enter the recent list, or Reopen would offer a file that does
    // not exist.
    EXPECT_NE(main->recentResults()[0], kx::fromPath(unwritable));
}

TEST_F(ResultsOpenTest, PrintsTheVisibleReportOrTheWindowToPdf) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 1));
    main->openResultsFile(writeResults(root / "r.kxr", bank, settingsFor(3)));
    // Sends the output to a file, so no real printer is needed.
    main->printer()->setOutputFormat(QPrinter::PdfFormat);

    // Prints once under the given name. The file name and the dialog's answer must both be set
    // before Print1 is triggered. The path comes back even if nothing was written, so a cancelled
    // print can be checked too.
    const auto printTo = [this](const std::string& name, Dialogs::Answer answer) {
        main->printer()->setOutputFileName(kx::fromPath(root / name));
        Dialogs::setNextAnswer(answer);
        main->Print1()->trigger();
        return root / name;
    };
    EXPECT_FALSE(fs::exists(printTo("cancelled.pdf", Dialogs::Answer::Cancel)));
    const fs::path summary = printTo("summary.pdf", Dialogs::Answer::Ok);
    ASSERT_TRUE(fs::exists(summary));
    // PDF files begin with this mark, so a file that was merely created does not pass.
    EXPECT_TRUE(readBytes(summary).starts_with("%PDF"));
    EXPECT_EQ(main->printer()->docName(), "Results");
    // With the reports hidden, printing falls back to the window, and the output must differ from
    // that of the summary.
    main->hideResultsReports();
    const fs::path window = printTo("window.pdf", Dialogs::Answer::Ok);
    ASSERT_TRUE(fs::exists(window));
    EXPECT_NE(readBytes(window), readBytes(summary));
}

TEST_F(ResultsOpenTest, RecentListsKeepThirtyMoveToTopAndMindCase) {
    start();
    // One file more than the list holds. The newest goes to the top, so bank30 ends in slot 0,
    // bank1 in slot 29, and bank0 drops off.
    for (int n = 0; n < 31; ++n)
        main->addRecentFile(root / ("bank" + std::to_string(n) + ".kxb"));
    EXPECT_EQ(main->recentBanks()[0], kx::fromPath(root / "bank30.kxb"));
    EXPECT_EQ(main->recentBanks()[29], kx::fromPath(root / "bank1.kxb"));
    EXPECT_TRUE(std::find(main->recentBanks().begin(), main->recentBanks().end(),
                          kx::fromPath(root / "bank0.kxb")) == main->recentBanks().end());

    // bank5 stood in slot 25. Slots 0 to 24 move down by one into its place and the slots behind
    // it stay, so bank1 keeps slot 29 and nothing is lost.
    main->addRecentFile(root / "bank5.kxb");
    EXPECT_EQ(main->recentBanks()[0], kx::fromPath(root / "bank5.kxb"));
    EXPECT_EQ(
        std::count(main->recentBanks().begin(), main->recentBanks().end(), kx::fromPath(root / "bank5.kxb")),
        1);
    EXPECT_EQ(main->recentBanks()[1], kx::fromPath(root / "bank30.kxb"));
    EXPECT_EQ(main->recentBanks()[29], kx::fromPath(root / "bank1.kxb"))
        << "the freed slot absorbed the shift";

    // Counts as a new entry, so this time the whole list shifts and bank1 drops off the end.
    main->addRecentFile(root / "BANK5.kxb");
    EXPECT_EQ(main->recentBanks()[0], kx::fromPath(root / "BANK5.kxb"));
    EXPECT_EQ(main->recentBanks()[1], kx::fromPath(root / "bank5.kxb"))
        << "paths differing in case are two files";

    // The extension chooses the list and its case is ignored, so "r.KXR" counts as results.
    // "notes.txt" belongs to neither list, which the item count below confirms.
    main->addRecentFile(root / "r.KXR");
    main->addRecentFile(root / "notes.txt");
    EXPECT_EQ(main->recentResults()[0], kx::fromPath(root / "r.KXR"));

    // The Reopen menu: banks by slot, a separator, then results; stored under RecentFiles.
    const QList<QAction*> items = main->ReopenMenu()->actions();
    ASSERT_EQ(items.size(), 30 + 1 + 1);
    EXPECT_EQ(items[0]->text(), "BANK5");
    EXPECT_TRUE(items[30]->isSeparator());
    EXPECT_EQ(items[31]->text(), "r");
    // Reading the lists back right away shows that they are stored as files are added and not only
    // when the player closes.
    kx::RecentList banks, results;
    kx::Settings::readRecentFiles(banks, results);
    EXPECT_EQ(banks, main->recentBanks());
    EXPECT_EQ(results, main->recentResults());
}

TEST_F(ResultsOpenTest, ReopenAndOpenGoThroughTheRightLoader) {
    start();
    const fs::path bank = writeGoodBank("geo.kxb", "", pages("b", 2));
    const fs::path results = writeResults(root / "r.kxr", bank, settingsFor(1));
    Dialogs::setNextFileName(kx::fromPath(results));
    // One menu item serves both kinds of file: the results file leads to the results state, and
    // the bank below starts a test.
    main->FileOpenItem()->trigger();
    EXPECT_EQ(main->test().runState, kx::stateResults);
    EXPECT_EQ(main->recentResults()[0], kx::fromPath(results));

    Dialogs::setNextFileName(kx::fromPath(bank));
    main->FileOpenItem()->trigger();
    EXPECT_EQ(main->test().runState, kx::stateTest);
    EXPECT_EQ(main->recentBanks()[0], kx::fromPath(bank));

    // Reopen the results from the menu: leaving a running test asks first (text 61).
    clearShown();
    Dialogs::setNextAnswer(Dialogs::Answer::Yes);
    // findChild() sees only actions owned by the menu. An action can be listed in a menu and
    // belong to another object, so the loop searches the listed ones as well.
    QAction* reopen = main->ReopenMenu()->findChild<QAction*>(QStringLiteral("reopenResults0"));
    if (!reopen) {
        for (QAction* item : main->ReopenMenu()->actions())
            if (item->objectName() == QStringLiteral("reopenResults0")) reopen = item;
    }
    ASSERT_TRUE(reopen);
    reopen->trigger();
    // Exactly one question. Slot 0 still holds the results although the bank was opened later,
    // because the two lists are kept apart.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"T61"});
    EXPECT_EQ(main->test().runState, kx::stateResults);
}

TEST_F(ResultsOpenTest, LeavingEachStateAsksOrRefusesFirst) {
    // The bank decides the state: pages before the test lead to the pre-test state, isExam to the
    // exam state, and neither to a plain test. An empty asked marks the exam, which refuses
    // outright instead of asking.
    const struct {
        const char* name;
        std::string settings;
        std::vector<std::string> preTest;
        kx::RunState state;
        const char* asked; // question text, "" for the exam's refusal
    } cases[] = {{"pre-test", "", pages("p", 1), kx::statePreTest, "T60"},
                 {"test", "", {}, kx::stateTest, "T61"},
                 {"exam", "<isExam>1</isExam>", {}, kx::stateExam, ""}};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main->loadBank(writeGoodBank(std::string(c.name) + ".kxb", c.settings, pages("b", 2), c.preTest));
        ASSERT_EQ(main->test().runState, c.state);
        // The bank x.kxb does not exist, which does not matter here: mode 1 without paging needs
        // only the stored summary.
        const fs::path results = writeResults(root / "r.kxr", root / "x.kxb", settingsFor(1));
        // Drops whatever loading the bank has shown, so the checks below see only the reaction to
        // opening the results.
        clearShown();
        main->openResultsFile(results); // No by default
        EXPECT_EQ(main->test().runState, c.state);
        if (std::string(c.asked).empty()) {
            EXPECT_EQ(messageWindow(), std::make_pair(std::string("T58"), std::string("T59")));
            EXPECT_TRUE(boxTexts().empty());
            main->setRunState(kx::stateTest); // let the next case leave it
        } else {
            EXPECT_EQ(boxTexts(), std::vector<std::string>{c.asked});
            // The same file is opened a second time, now with Yes, so the answer alone makes the
            // difference between staying and leaving.
            Dialogs::setNextAnswer(Dialogs::Answer::Yes);
            main->openResultsFile(results);
            EXPECT_EQ(main->test().runState, kx::stateResults);
            EXPECT_TRUE(main->summaryReport() && main->summaryReport()->isVisible());
        }
    }
}

} // namespace
