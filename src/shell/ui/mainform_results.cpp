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

void fitToPageArea(QWidget* report, QWidget* pageArea) {
    if (!report) return;
    report->setGeometry(pageArea->rect());
    report->raise();
}

void dropReport(QTextEdit*& report) {
    if (!report) return;
    report->hide();
    report->deleteLater();
    report = nullptr;
}

std::string rtfOf(const QTextEdit* report) {
    return report ? writeRtf(richTextOfDocument(*report->document())) : std::string();
}

// Where the folder of the last saved results file is remembered.
constexpr char kLastResultsFolderKey[] = "LastResultsFolder";

} // namespace

void TMainForm::showResultsReport() {
    QTextEdit* chosen = nullptr;
    if (test_.resultsView == 1) {
        chosen = summaryReport;
    } else if (test_.resultsView == 2) {
        chosen = detailedReport;
    } else if (test_.resultsView == 3 || test_.resultsView == 4) {
        chosen = ResultsSummary1->isChecked() ? summaryReport : detailedReport;
    }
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

void TMainForm::applyResultsView() {
    const bool both = test_.resultsView == 3 || test_.resultsView == 4;
    if (test_.resultsView == 0 || test_.resultsView == 1) dropReport(detailedReport);
    if (test_.resultsView == 0 || test_.resultsView == 2) dropReport(summaryReport);
    ResultsSummary1->setEnabled(both);
    DetailedResults1->setEnabled(both);
    ResultsSummary1->setChecked(test_.resultsView == 3);
    DetailedResults1->setChecked(test_.resultsView == 4);
    if (test_.resultsView != 0) showResultsReport();
}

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
        if (rtf.size() <= 5) return;
        if (!report) report = createReportControl(pageArea, name);
        fillReport(report, readRtf(rtf));
    };
    load(detailedReport, detailedRtf, "detailedReport");
    load(summaryReport, summaryRtf, "summaryReport");
}

bool TMainForm::saveResultsFile(const std::filesystem::path& path) {
    return resultsFiles_->save(path);
}

std::string TMainForm::detailedReportRtf() const {
    return rtfOf(detailedReport);
}

std::string TMainForm::summaryReportRtf() const {
    return rtfOf(summaryReport);
}

void TMainForm::resultsWritten() {
    if (outbox()) outbox()->resultsSaved(test_);
}

void TMainForm::SaveResults1Click() {
    if (!isFinished(test_.runState)) {
        showLanguageMessage(LanguageText::SaveResultsCaption, LanguageText::NoResultsToSave);
        return;
    }
    const QString name = QString::fromStdString(suggestedResultsFileName(test_.testList));
    const QString chosen = Dialogs::saveFileName(this, SaveDialog->title, resultsSaveFolder(), name,
                                                 SaveDialog->qtFilter(), SaveDialog->defaultSuffix);
    if (chosen.isEmpty()) return;
    std::filesystem::path path = toPath(chosen);
    path.replace_extension(".kxr");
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
    resultsFiles_->open(path);
}

void TMainForm::autoPlayOff() {
    autoPlay = 0;
    AutoPlay->setChecked(false);
}

void TMainForm::forgetShownTest() {
    StartTestButton->hide();
    StartTestButton->setEnabled(false);
    CheatButton->setEnabled(false);
    MarkButton->setEnabled(false);
    FinishButton->setEnabled(false);
    questionSlider->setEnabled(false);
    AutoPlay->setEnabled(true);
    setMinimiseAllowed(true);
    clearPage();
    bankOpening_->forget();
}

void TMainForm::remember(const std::filesystem::path& file) {
    addRecentFile(file);
}

void TMainForm::showReports(const std::string& detailedRtf, const std::string& summaryRtf) {
    // Reports of an earlier test must not show through when this file lacks one.
    dropReports();
    loadRichText(detailedRtf, summaryRtf);
    applyResultsView();
    applyFileMenuPermissions(*this);
}

void TMainForm::dropReports() {
    dropReport(detailedReport);
    dropReport(summaryReport);
}

bool TMainForm::readBank(const std::filesystem::path& bank) {
    return bankOpening_->readForResults(bank);
}

void TMainForm::showResultsPages(bool bankFound) {
    applyControlPanelLayout(*this, false, false);
    if (!bankFound) {
        if (test_.resultsView > 0) showResultsReport();
        return;
    }
    resetQuestionSlider(*this, test_.resultsView > 0 ? test_.lastQuestion + 1 : test_.lastQuestion);
    if (test_.resultsView > 0) {
        showResultsReport();
    } else {
        showQuestion(0);
    }
}
