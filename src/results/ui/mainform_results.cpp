// The reports on the main window after a test or from a results file:
// switching between them, saving and printing them, and opening a results
// file again with its bank for paging through the answered questions.
#include "bank/ui/controlpanel.h"
#include "results/ui/reportview.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/qtext.h"

#include "bank/bankfile.h"
#include "bank/windowsize.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "results/resultsfile.h"
#include "results/rtfreader.h"
#include "results/rtfwriter.h"

#include <QAction>
#include <QCheckBox>
#include <QScrollBar>
#include <QTextEdit>
#include <system_error>

using namespace kx;

namespace {

// A missing report is accepted and ignored. The report takes the page area's size as it is at this
// moment, so showResultsReport and ResultsToggle call this each time a report comes forward.
void fitToPageArea(QWidget* report, QWidget* pageArea) {
    if (!report) return;
    report->setGeometry(pageArea->rect());
    report->raise();
}

// The pointer is taken by reference and cleared at once, so later null tests see no report,
// although the widget itself lives until the event loop deletes it. Hiding it first keeps it off
// the screen until then.
void dropReport(QTextEdit*& report) {
    if (!report) return;
    report->hide();
    report->deleteLater();
    report = nullptr;
}

// A missing report becomes an empty string, which loadRichText in its turn passes over.
std::string rtfOf(const QTextEdit* report) {
    return report ? writeRtf(richTextOfDocument(*report->document())) : std::string();
}

} // namespace

// View 1 chooses the summary and view 2 the detailed report. In views 3 and 4 the check mark on
// ResultsSummary1 decides, so a choice made through ResultsToggle is kept. Other values choose
// none.
void TMainForm::showResultsReport() {
    QTextEdit* chosen = nullptr;
    if (resultsView == 1) {
        chosen = summaryReport;
    } else if (resultsView == 2) {
        chosen = detailedReport;
    } else if (resultsView == 3 || resultsView == 4) {
        chosen = ResultsSummary1->isChecked() ? summaryReport : detailedReport;
    }
    // This comes before the null test below, so both reports are hidden even when there is none to
    // show.
    for (QTextEdit* report : {summaryReport, detailedReport})
        if (report && report != chosen) report->hide();
    if (!chosen) return;
    fitToPageArea(chosen, pageArea);
    chosen->show();
}

void TMainForm::hideResultsReports() {
    for (QTextEdit* report : {summaryReport, detailedReport})
        if (report) report->hide();
}

// Drops the reports the view doesn't allow: 0 keeps none, 1 the summary, 2 the detailed one, 3 and
// 4 both.
void TMainForm::applyResultsView() {
    const bool both = resultsView == 3 || resultsView == 4;
    if (resultsView == 0 || resultsView == 1) dropReport(detailedReport);
    if (resultsView == 0 || resultsView == 2) dropReport(summaryReport);
    ResultsSummary1->setEnabled(both);
    DetailedResults1->setEnabled(both);
    // Set before showResultsReport, which reads the mark in views 3 and 4. With view 4
    // ResultsSummary1 is unchecked, so the detailed report comes up first.
    ResultsSummary1->setChecked(resultsView == 3);
    DetailedResults1->setChecked(resultsView == 4);
    if (resultsView != 0) showResultsReport();
}

// Switching needs both reports; with one of them missing nothing changes. A sender other than
// ResultsSummary1 counts as the choice of the detailed report.
void TMainForm::ResultsToggle(QAction* sender) {
    if (!detailedReport || !summaryReport) return;
    showQuestion(0);
    const bool summary = sender == ResultsSummary1;
    ResultsSummary1->setChecked(summary);
    DetailedResults1->setChecked(!summary);
    fitToPageArea(summary ? summaryReport : detailedReport, pageArea);
    summaryReport->setVisible(summary);
    detailedReport->setVisible(!summary);
}

void TMainForm::loadRichText(const std::string& detailedRtf, const std::string& summaryRtf) {
    const auto load = [this](QTextEdit*& report, const std::string& rtf, const char* name) {
        // Text of five bytes or fewer counts as no report, and a control that already exists keeps
        // its old content. That is why openResultsFile drops both reports before loading.
        if (rtf.size() <= 5) return;
        // A new control starts hidden; applyResultsView decides later whether it is shown.
        if (!report) report = createReportControl(pageArea, name);
        fillReport(report, readRtf(rtf));
    };
    load(detailedReport, detailedRtf, "detailedReport");
    load(summaryReport, summaryRtf, "summaryReport");
}

bool TMainForm::saveResultsFile(const std::filesystem::path& path) {
    const ResultsFile file = makeResultsFile(rtfOf(detailedReport), rtfOf(summaryReport), bankPath, testList,
                                             questionFileList, path);
    std::string reason;
    if (!writeResultsFile(file, path, &reason)) {
        // Not saved: the run state stays as it was, so closing still warns about unsaved results.
        sayMessage("xResultsSaveFailed");
        QString text = namedText("ResultsSaveFailed");
        const QString reasonText = QString::fromLocal8Bit(reason.c_str());
        // Without a text in the current language the message is just the path and the reason,
        // joined by a colon.
        if (text.isEmpty()) text = QStringLiteral("%1: %2");
        text.replace(QLatin1String("%1"), fromPath(path));
        text.replace(QLatin1String("%2"), reasonText);
        Dialogs::warningOk(this, text);
        return false;
    }
    // This test must come before the assignment below, which overwrites the finished state it
    // looks for.
    if (runState == stateFinished) removeJournal(); // saved: nothing of the test can be lost now
    runState = stateResults;
    return true;
}

void TMainForm::SaveResults1Click() {
    // Relies on the order of the run states: those up to and including stateExam have no results
    // to save.
    if (runState <= stateExam) {
        showLanguageMessage(21, 22);
        return;
    }
    const QString chosen = Dialogs::saveFileName(this, SaveDialog->title, SaveDialog->initialFolder,
                                                 SaveDialog->qtFilter(), SaveDialog->defaultSuffix);
    if (chosen.isEmpty()) return;
    std::filesystem::path path = toPath(chosen);
    // The typed extension is replaced, not kept: "scores.txt" and "scores" both become
    // "scores.kxr".
    path.replace_extension(".kxr");
    if (saveResultsFile(path)) addRecentFile(path);
}

// Prints what is on screen: the visible report, or a picture of the whole window when neither
// report is visible, as while a question page is shown.
void TMainForm::Print1Click() {
    if (!Dialogs::print(this, printer.get())) return;
    if (summaryReport && summaryReport->isVisible()) {
        printReport(summaryReport, printer.get());
    } else if (detailedReport && detailedReport->isVisible()) {
        printReport(detailedReport, printer.get());
    } else {
        printWindowImage(this, printer.get());
    }
}

void TMainForm::openResultsFile(const std::filesystem::path& path) {
    std::error_code error;
    // With the error code passed in, a path that can't be checked counts as not found instead of
    // throwing.
    if (path.empty() || !std::filesystem::exists(path, error)) {
        showLanguageMessage(56, 57);
        return;
    }
    autoPlay = 0;
    AutoPlay->setChecked(false);
    if (runState == stateExam) {
        showLanguageMessage(58, 59);
        return;
    }
    if (runState == statePreTest || runState == stateTest || runState == stateFinished) {
        // One number serves both the spoken message and the question: a running test gives 61, so
        // "x61" is said and text 61 is asked.
        const int question = runState == statePreTest ? 60 : runState == stateTest ? 61 : 62;
        sayMessage("x" + std::to_string(question));
        if (!Dialogs::warningYesNo(this, languageText(question))) return;
        removeJournal(); // the candidate chose to leave that test
    }

    // From here on the earlier test is given up. Its controls, lists and page are cleared before
    // the new file is read, so a return further down leaves the window in the results state, not
    // in the old test.
    StartTestButton->hide();
    StartTestButton->setEnabled(false);
    CheatButton->setEnabled(false);
    MarkButton->setEnabled(false);
    FinishButton->setEnabled(false);
    questionSlider->setEnabled(false);
    AutoPlay->setEnabled(true);
    setMinimiseAllowed(true);
    mediaNames.fill({});
    mediaFiles.fill({});
    testList.clear();
    questionFileList.clear();
    preTestFileList.clear();
    currentPage.clear();
    clearPage();
    // Pages count from 0, so -1 stands for no page shown.
    shownPage = -1;
    lastQuestion = 0;
    runState = stateResults;

    const std::string text = readKxFile(path);
    // A file without a version tag reads as 0 and is opened, as is version 1; from 2 upwards it is
    // refused before decoding.
    if (getTagInt(text, "version", 0) >= 2) {
        showLanguageMessage(63, 64);
        return;
    }
    const ResultsFile results = decodeResultsFile(text);
    testList = results.testSettings;
    addRecentFile(path);

    resultsView = resultsViewFor(testList);
    const bool paging = getTagInt(testList, "allowFinishedQuestionViewing", 0) != 0;
    // Either a report or paging is enough to go on. View 0 with paging allowed continues to the
    // question pages without a report.
    if (resultsView == 0 && !paging) {
        dropReport(detailedReport);
        dropReport(summaryReport);
        showLanguageMessage(67, 68);
        return;
    }
    // Reports of an earlier test must not show through when this file lacks one.
    dropReport(detailedReport);
    dropReport(summaryReport);
    // Loading comes before applyResultsView, which then drops what the view doesn't allow: a file
    // holding both reports with view 1 shows only the summary.
    if (resultsView > 0) loadRichText(results.detailedRtf, results.summaryRtf);
    applyResultsView();
    applyFileMenuPermissions(*this);
    if (!paging) return;

    // Kept aside while the bank is read and put back afterwards, so whatever that reading does to
    // testList has no effect on the results.
    const std::string settings = testList;
    bool bankFound = false;
    if (const auto bank = locateResultsBank(results, path)) {
        bankPath = *bank;
        // A bank that is found but can't be read ends the opening here; reports already on screen
        // stay.
        if (!readBankTextLength()) return;
        fileHeader = readBankLists();
        if (fileHeader.size() < 5) return;
        extractEmbeddedFiles(fileHeader);
        bankFound = true;
    } else {
        sayMessage("x70");
        Dialogs::plain(this, languageText(70));
    }
    // The results' own settings, not the bank's as it is now, say what may be seen.
    testList = settings;
    questionFileList = results.qList;

    const WindowSize size = windowSizeOfBank(questionFileList);
    if (!fitWindowToPages(size.width, size.height)) return;
    // The index of the last page, not the number of pages: ten pages give 9.
    lastQuestion = countPages(questionFileList) - 1;
    applyControlPanelLayout(*this, false, false);
    // Without the bank there are no pages to turn, so the slider isn't set up. The report is shown
    // again because the window may have changed size since applyResultsView placed it.
    if (!bankFound) {
        if (resultsView > 0) showResultsReport();
        return;
    }
    // With a report the slider gets one value more than the last page index: for ten pages 10
    // instead of 9.
    resetQuestionSlider(*this, resultsView > 0 ? lastQuestion + 1 : lastQuestion);
    if (resultsView > 0) {
        showResultsReport();
    } else {
        showQuestion(0);
    }
}
