// The reports on the main window after a test or from a results file:
// switching between them, saving and printing them, and opening a results
// file again with its bank for paging through the answered questions.
#include "outbox/service/outboxservice.h"
#include "results/ui/reportview.h"
#include "shell/ui/controlpanel.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/qtext.h"

#include "bank/bankfile.h"
#include "bank/windowsize.h"
#include "kxutils/kxfile.h"
#include "kxutils/markup.h"
#include "results/resultsfile.h"
#include "results/rtfreader.h"
#include "results/rtfwriter.h"
#include "seal/sealedresults.h"

#include "shell/ui/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextEdit>
#include <optional>
#include <system_error>
#include <utility>

using namespace kx;

namespace {

// The rectangle is in pageArea's own coordinates, which fits because the reports are created with
// pageArea_ as their parent. Raising puts the report above the question page that shares the area.
void fitToPageArea(QWidget* report, QWidget* pageArea) {
    if (!report) return;
    report->setGeometry(pageArea->rect());
    report->raise();
}

// The pointer is taken by reference so that the window's own member becomes null and the null
// checks elsewhere see the report as gone. It is hidden first because deleteLater destroys it only
// once control is back in the event loop.
void dropReport(QTextEdit*& report) {
    if (!report) return;
    report->hide();
    report->deleteLater();
    report = nullptr;
}

// A missing report gives an empty string, which loadRichText skips, so saving and reloading does
// not turn it into a blank report.
std::string rtfOf(const QTextEdit* report) {
    return report ? writeRtf(richTextOfDocument(*report->document())) : std::string();
}

// Where the folder of the last saved results file is remembered.
constexpr char kLastResultsFolderKey[] = "LastResultsFolder";

} // namespace

// View 1 is the summary, 2 the detailed report, and 3 or 4 mean both exist. For those two the
// check mark decides, not the number, because ResultsToggle changes the marks and leaves
// resultsView alone.
void TMainForm::showResultsReport() {
    QTextEdit* chosen = nullptr;
    if (test_.resultsView == 1) {
        chosen = summaryReport_;
    } else if (test_.resultsView == 2) {
        chosen = detailedReport_;
    } else if (test_.resultsView == 3 || test_.resultsView == 4) {
        chosen = ResultsSummary1_->isChecked() ? summaryReport_ : detailedReport_;
    }
    // Hiding comes before the null test, so view 0 or a report that was never loaded still clears
    // the other one from the screen.
    for (QTextEdit* report : {summaryReport_, detailedReport_})
        if (report && report != chosen) report->hide();
    if (!chosen) return;
    fitToPageArea(chosen, pageArea_);
    chosen->show();
}

void TMainForm::hideResultsReports() {
    for (QTextEdit* report : {summaryReport_, detailedReport_})
        if (report) report->hide();
}

void TMainForm::applyResultsView() {
    const bool both = test_.resultsView == 3 || test_.resultsView == 4;
    // View 0 drops both reports, 1 keeps the summary, 2 keeps the detailed one, and 3 and 4 keep
    // both.
    if (test_.resultsView == 0 || test_.resultsView == 1) dropReport(detailedReport_);
    if (test_.resultsView == 0 || test_.resultsView == 2) dropReport(summaryReport_);
    ResultsSummary1_->setEnabled(both);
    DetailedResults1_->setEnabled(both);
    // The marks must be set before showResultsReport reads them. View 4 leaves the summary
    // unchecked, so the detailed report comes up first.
    ResultsSummary1_->setChecked(test_.resultsView == 3);
    DetailedResults1_->setChecked(test_.resultsView == 4);
    if (test_.resultsView != 0) showResultsReport();
}

void TMainForm::ResultsToggle(QAction* sender) {
    if (!detailedReport_ || !summaryReport_) return;
    // The page can show or hide reports through its host, so it is drawn first and the visibility
    // set below has the last word.
    showQuestion(0);
    const bool summary = sender == ResultsSummary1_;
    ResultsSummary1_->setChecked(summary);
    DetailedResults1_->setChecked(!summary);
    fitToPageArea(summary ? summaryReport_ : detailedReport_, pageArea_);
    summaryReport_->setVisible(summary);
    detailedReport_->setVisible(!summary);
}

void TMainForm::loadRichText(const std::string& detailedRtf, const std::string& summaryRtf) {
    const auto load = [this](QTextEdit*& report, const std::string& rtf, const char* name) {
        // A text of five bytes or fewer counts as no report. An existing control then keeps its
        // old content, which is why showReports drops both beforehand.
        if (rtf.size() <= 5) return;
        if (!report) report = createReportControl(pageArea_, name);
        fillReport(report, readRtf(rtf));
    };
    load(detailedReport_, detailedRtf, "detailedReport");
    load(summaryReport_, summaryRtf, "summaryReport");
}

bool TMainForm::saveResultsFile(const std::filesystem::path& path) {
    return resultsFiles_->save(path);
}

std::string TMainForm::detailedReportRtf() const {
    return rtfOf(detailedReport_);
}

std::string TMainForm::summaryReportRtf() const {
    return rtfOf(summaryReport_);
}

void TMainForm::resultsWritten() {
    // There is no outbox when no endpoint is set or the service is not enabled; the results file
    // is then simply not handed on.
    if (outbox()) outbox()->resultsSaved(test_);
}

void TMainForm::SaveResults1Click() {
    if (!isFinished(test_.runState)) {
        showLanguageMessage(LanguageText::SaveResultsCaption, LanguageText::NoResultsToSave);
        return;
    }
    const QString name = QString::fromStdString(suggestedResultsFileName(test_.testList));
    const QString chosen = Dialogs::saveFileName(this, SaveDialog_->title, resultsSaveFolder(), name,
                                                 SaveDialog_->qtFilter(), SaveDialog_->defaultSuffix);
    if (chosen.isEmpty()) return;
    std::filesystem::path path = toPath(chosen);
    // Whatever was typed, the file ends in .kxr: "smith" and "smith.txt" both become "smith.kxr".
    // addRecentFile would ignore another extension.
    path.replace_extension(".kxr");
    // A failed save leaves the recent list and the remembered folder as they were.
    if (!saveResultsFile(path)) return;
    addRecentFile(path);
    Settings::open()->setValue(QString::fromLatin1(kLastResultsFolderKey), fromPath(path.parent_path()));
}

QString TMainForm::resultsSaveFolder() const {
    // The folder results were saved in last, while it is still there.
    const QString last = Settings::open()->value(QString::fromLatin1(kLastResultsFolderKey)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    // Else the user's documents folder (a desktop folder is missing on many systems).
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

// What is on screen decides what is printed: a visible report, else a picture of the window.
// actOnShellRequest relies on this when it calls here straight after opening a results file.
void TMainForm::Print1Click() {
    if (!Dialogs::print(this, printer_.get())) return;
    if (summaryReport_ && summaryReport_->isVisible()) {
        printReport(summaryReport_, printer_.get());
    } else if (detailedReport_ && detailedReport_->isVisible()) {
        printReport(detailedReport_, printer_.get());
    } else {
        printWindowImage(this, printer_.get());
    }
}

void TMainForm::openResultsFile(const std::filesystem::path& path) {
    resultsFiles_->open(path);
}

// Both are set because showQuestion reads the field, while AutoPlayClick derives the field from
// the check mark.
void TMainForm::autoPlayOff() {
    autoPlay_ = 0;
    AutoPlay_->setChecked(false);
}

// Brings the window back to having no test: the controls that act on one are switched off, while
// AutoPlay_ and minimising are allowed again, whatever the last test had set.
void TMainForm::forgetShownTest() {
    StartTestButton_->hide();
    StartTestButton_->setEnabled(false);
    CheatButton_->setEnabled(false);
    MarkButton_->setEnabled(false);
    FinishButton_->setEnabled(false);
    questionSlider_->setEnabled(false);
    AutoPlay_->setEnabled(true);
    setMinimiseAllowed(true);
    clearPage();
    bankOpening_->forget();
}

void TMainForm::remember(const std::filesystem::path& file) {
    addRecentFile(file);
}

// test_.resultsView must already hold the new file's value, since applyResultsView uses it to drop
// a report that was loaded but does not belong to the view.
void TMainForm::showReports(const std::string& detailedRtf, const std::string& summaryRtf) {
    // Reports of an earlier test must not show through when this file lacks one.
    dropReports();
    loadRichText(detailedRtf, summaryRtf);
    applyResultsView();
    applyFileMenuPermissions(*this);
}

void TMainForm::dropReports() {
    dropReport(detailedReport_);
    dropReport(summaryReport_);
}

bool TMainForm::readBank(const std::filesystem::path& bank) {
    return bankOpening_->readForResults(bank);
}

void TMainForm::showResultsPages(bool bankFound) {
    applyControlPanelLayout(*this, false, false);
    // Without the bank there are no pages to turn, so the slider is not reset and only a report
    // can be shown.
    if (!bankFound) {
        if (test_.resultsView > 0) showResultsReport();
        return;
    }
    // A report adds one to the slider's value: with lastQuestion 20 it gets 21, without a report
    // 20.
    resetQuestionSlider(*this, test_.resultsView > 0 ? test_.lastQuestion + 1 : test_.lastQuestion);
    if (test_.resultsView > 0) {
        showResultsReport();
    } else {
        showQuestion(0);
    }
}
