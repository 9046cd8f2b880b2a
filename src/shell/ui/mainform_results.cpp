// The reports on the main window after a test or from a results file:
// switching between them, saving and printing them, and opening a results
// file again with its bank for paging through the answered questions.
#include "outbox/service/outboxservice.h"
#include "results/ui/reportview.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/controlpanel.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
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

// Why a results file's text cannot be shown (caption and text), if it cannot.
std::optional<std::pair<LanguageText, LanguageText>> resultsRefusal(const std::string& text) {
    if (getTagInt(text, "version", 0) >= 2)
        return std::make_pair(LanguageText::NewerVersionCaption, LanguageText::NewerVersion);
    const std::string settings = decodeResultsFile(text).testSettings;
    if (resultsViewFor(settings) == 0 && getTagInt(settings, "allowFinishedQuestionViewing", 0) == 0)
        return std::make_pair(LanguageText::NothingToShowCaption, LanguageText::NothingToShow);
    return std::nullopt;
}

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
    const ResultsFile file = makeResultsFile(rtfOf(detailedReport), rtfOf(summaryReport), test_.bankPath,
                                             test_.testList, test_.questionFileList, path);
    std::string reason;
    // Sealed to the examiner's key when the bank carries one: only the examiner reads it.
    if (!seal::writeResultsFileFor(file, test_.resultsKey, path, &reason)) {
        // Not saved: the run state stays as it was, so closing still warns about unsaved results.
        sayMessage("xResultsSaveFailed");
        QString text = namedText("ResultsSaveFailed");
        const QString reasonText = QString::fromLocal8Bit(reason.c_str());
        if (text.isEmpty()) text = QStringLiteral("%1: %2");
        text.replace(QLatin1String("%1"), fromPath(path));
        text.replace(QLatin1String("%2"), reasonText);
        Dialogs::warningOk(this, text);
        return false;
    }
    if (test_.runState == stateFinished) journal_->remove(); // saved: nothing of the test can be lost now
    if (outbox()) outbox()->resultsSaved(test_);
    setRunState(stateResults);
    return true;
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
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error)) {
        showLanguageMessage(LanguageText::ResultsNotFoundCaption, LanguageText::ResultsNotFound);
        return;
    }
    // Sealed for the examiner: nothing here can read it, and nothing open is left for it.
    if (seal::isSealedResultsFile(path)) {
        sayMessage("xSealedResultsFile");
        Dialogs::plain(this, namedText("SealedResultsFile").replace(QLatin1String("%1"), fromPath(path)));
        return;
    }
    autoPlay = 0;
    AutoPlay->setChecked(false);
    if (test_.runState == stateExam) {
        showLanguageMessage(LanguageText::ExamInProgressCaption, LanguageText::ResultsDuringExam);
        return;
    }
    const std::string text = readKxFile(path);
    if (test_.runState == statePreTest || test_.runState == stateTest || test_.runState == stateFinished) {
        const LanguageText question = test_.runState == statePreTest ? LanguageText::ResultsOverPreTest
                                      : test_.runState == stateTest  ? LanguageText::ResultsOverTest
                                                                     : LanguageText::ResultsOverUnsaved;
        // A running test is given up only for a file that can be shown in its place.
        if (const auto refusal = resultsRefusal(text)) {
            showLanguageMessage(refusal->first, refusal->second);
            return;
        }
        sayMessage(spokenKey(question));
        if (!Dialogs::warningYesNo(this, languageText(question))) return;
        journal_->discard(); // the candidate chose to leave that test; kept aside all the same
    }

    StartTestButton->hide();
    StartTestButton->setEnabled(false);
    CheatButton->setEnabled(false);
    MarkButton->setEnabled(false);
    FinishButton->setEnabled(false);
    questionSlider->setEnabled(false);
    AutoPlay->setEnabled(true);
    setMinimiseAllowed(true);
    test_.mediaNames.clear();
    test_.mediaFiles.clear();
    test_.testList.clear();
    test_.questionFileList.clear();
    test_.preTestFileList.clear();
    test_.currentPage.clear();
    clearPage();
    test_.shownPage = -1;
    test_.lastQuestion = 0;
    bankBytes_.reset();
    test_.sealed = false;
    test_.resultsKey.reset();
    setRunState(stateResults);

    if (getTagInt(text, "version", 0) >= 2) {
        showLanguageMessage(LanguageText::NewerVersionCaption, LanguageText::NewerVersion);
        return;
    }
    const ResultsFile results = decodeResultsFile(text);
    test_.testList = results.testSettings;
    addRecentFile(path);

    test_.resultsView = resultsViewFor(test_.testList);
    const bool paging = getTagInt(test_.testList, "allowFinishedQuestionViewing", 0) != 0;
    if (test_.resultsView == 0 && !paging) {
        dropReport(detailedReport);
        dropReport(summaryReport);
        showLanguageMessage(LanguageText::NothingToShowCaption, LanguageText::NothingToShow);
        return;
    }
    // Reports of an earlier test must not show through when this file lacks one.
    dropReport(detailedReport);
    dropReport(summaryReport);
    if (test_.resultsView > 0) loadRichText(results.detailedRtf, results.summaryRtf);
    applyResultsView();
    applyFileMenuPermissions(*this);
    if (!paging) return;

    const std::string settings = test_.testList;
    bool bankFound = false;
    if (const auto bank = locateResultsBank(results, path)) {
        test_.bankPath = *bank;
        if (!readBankTextLength()) return;
        test_.fileHeader = readBankLists();
        if (test_.fileHeader.size() < 5) return;
        extractEmbeddedFiles(test_.fileHeader);
        bankFound = true;
    } else {
        sayMessage(spokenKey(LanguageText::ResultsBankMissing));
        Dialogs::plain(this, languageText(LanguageText::ResultsBankMissing));
    }
    // The results' own settings, not the bank's as it is now, say what may be seen.
    test_.testList = settings;
    test_.questionFileList = results.qList;

    const WindowSize size = windowSizeOfBank(test_.questionFileList);
    if (!fitWindowToPages(size.width, size.height)) return;
    test_.lastQuestion = countPages(test_.questionFileList) - 1;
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
