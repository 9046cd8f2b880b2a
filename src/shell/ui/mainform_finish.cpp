// The window's side of a finish: the confirmation box, closing the page and
// the panel, the reports on screen, the automatic save of CD mode and paging
// through the marked questions afterwards.
#include "layers/ui/highlightcontrol.h"
#include "layers/ui/questionpage.h"
#include "outbox/service/outboxservice.h"
#include "results/ui/reportview.h"
#include "shell/ui/backcover.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "widgets/ui/localdates.h"
#include "widgets/ui/qtext.h"

#include "bank/datestamps.h"
#include "kxutils/markup.h"
#include "results/reports.h"
#include "results/resultsfile.h"
#include "results/scoring.h"
#include "results/teststate.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QScrollBar>
#include <QTextEdit>
#include <ctime>
#include <random>
#include <utility>

using namespace kx;

void TMainForm::FinishButtonClick() {
    finish_->request();
}

bool TMainForm::confirmFinish() {
    sayMessage(spokenKey(LanguageText::ConfirmFinish));
    return Dialogs::warningYesNo(this, languageText(LanguageText::ConfirmFinish));
}

void TMainForm::closeAnswering() {
    // The keyboard goes back with the finish; a loss of focus still open is written first.
    if (examLock_) examLock_->release();
    FinishButton_->setEnabled(false);
    CheatButton_->setEnabled(false);
    MarkButton_->setEnabled(false);
    questionSlider_->setEnabled(false);
    autoPlay_ = 0;
    AutoPlay_->setChecked(false);
    FileOpenItem_->setEnabled(true);
    FileExitItem_->setEnabled(true);
    setMinimiseAllowed(true);

    collectAnswers();
    clearPage();
    page().setPageColour("clWhite");
    for (QAction* jump : {kxWebJump1_, kxWebJump2_, kxWebJump3_, kxWebJump4_})
        jump->setEnabled(true);
}

ReportTexts TMainForm::reportTexts() const {
    return ReportTexts(languageTexts_, &namedTexts_);
}

void TMainForm::showReports(const Reports& reports) {
    if (!detailedReport_) detailedReport_ = createReportControl(pageArea_, "detailedReport");
    if (!summaryReport_) summaryReport_ = createReportControl(pageArea_, "summaryReport");
    fillReport(detailedReport_, richTextOf(reports.detailed));
    fillReport(summaryReport_, richTextOf(reports.summary));

    // Position 0 without showing anything: the page counts as on screen already.
    test_.shownPage = 0;
    questionSlider_->setValue(0);
    test_.shownPage = -1;
    setRunState(stateFinished);
}

void TMainForm::showFinished() {
    if (outbox()) outbox()->attemptFinished(test_); // on its way to the examiner's record store
    if (backCoverWindow_) backCoverWindow_->hide();
    questionSlider_->setEnabled(false);
    applyResultsView();
    if (test_.resultsView == 0 && !reviewAllowed())
        showLanguageMessage(LanguageText::TestFinishedCaption, LanguageText::FinishedNothingShown);
}

void TMainForm::saveResultsIn(const std::filesystem::path& folder) {
    const std::filesystem::path path = automaticResultsPath(folder);
    // With no free name, writing onto the folder itself fails and says so, naming it.
    saveResultsFile(path.empty() ? folder : path);
}

bool TMainForm::reviewAllowed() const {
    return getTagInt(test_.testList, "allowFinishedQuestionViewing", 0) != 0;
}

void TMainForm::offerReview() {
    // The slider stays off until the automatic save is done; the phase table
    // says what the finished test offers.
    applyPanelPhase();
    if (!reviewAllowed()) return;
    if (test_.resultsView != 0) questionSlider_->setMaximum(test_.lastQuestion + 1);
    if (test_.resultsView == 0) showQuestion(0);
    showLanguageMessage(LanguageText::TestFinishedCaption, LanguageText::FinishedLookThrough);
    highlightControl(questionSlider_->geometry(), ControlPanel_);
}

std::filesystem::path TMainForm::automaticResultsPath(const std::filesystem::path& folder) const {
    static std::mt19937 random(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()) ^
                               std::random_device{}());
    std::uniform_int_distribution<int> draw(0, 9998);
    // An existing file is never replaced: another candidate's results may be in it.
    const auto name = [&draw] {
        return "r" +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toStdString() +
               std::to_string(draw(random)) + ".kxr";
    };
    return freshResultsPath(folder.empty() ? test_.resultsFolder : folder, name)
        .value_or(std::filesystem::path());
}
