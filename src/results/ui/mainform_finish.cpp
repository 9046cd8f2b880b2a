// Finishing a test: the confirmation, the last page's answers, the end
// stamps, scoring and both reports, the results display mode, the automatic
// save of CD mode and paging through the marked questions afterwards.
#include "bank/ui/localdates.h"
#include "layers/ui/highlightcontrol.h"
#include "layers/ui/questionpage.h"
#include "outbox/service/outboxservice.h"
#include "results/ui/reportview.h"
#include "shell/ui/backcover.h"
#include "shell/ui/colorbutton.h"
#include "widgets/ui/dialogs.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"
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

namespace {

} // namespace

void TMainForm::FinishButtonClick() {
    if (test_.runState != stateTest && test_.runState != stateExam) return;
    if (finishAsking) return;
    // A test finished before a crash was confirmed then and keeps its end stamps.
    const bool resumed = std::exchange(finishResumed, false);
    if (!resumed) {
        const std::string asked = testIdentity(test_);
        sayMessage(spokenKey(LanguageText::ConfirmFinish));
        finishAsking = true;
        const bool confirmed = Dialogs::warningYesNo(this, languageText(LanguageText::ConfirmFinish));
        finishAsking = false;
        // Whatever arrived while the box waited (another bank, a results file,
        // the end of the time) wins over a late Yes.
        if (!confirmed || testIdentity(test_) != asked) return;
    }
    finishTest(!resumed, false);
}

void TMainForm::finishTest(bool stampEnd, bool timeRanOut) {
    if (test_.runState != stateTest && test_.runState != stateExam) return;
    timeLimit_->stop(timeRanOut);
    // The keyboard goes back with the finish; a loss of focus still open is written first.
    if (examLock_) examLock_->release();
    FinishButton->setEnabled(false);
    CheatButton->setEnabled(false);
    MarkButton->setEnabled(false);
    questionSlider->setEnabled(false);
    autoPlay = 0;
    AutoPlay->setChecked(false);
    FileOpenItem->setEnabled(true);
    FileExitItem->setEnabled(true);
    setMinimiseAllowed(true);

    collectAnswers();
    clearPage();
    page().setPageColour("clWhite");
    for (QAction* jump : {kxWebJump1, kxWebJump2, kxWebJump3, kxWebJump4})
        jump->setEnabled(true);

    if (stampEnd) {
        const std::tm now = localNow();
        test_.testList = setTagValue(test_.testList, "testEndDate", compactDateStamp(now));
        test_.testList = setTagValue(test_.testList, "testEndDisplayDate", displayDateStamp(now, localDateNames()));
    }

    const FinishResult result = scoreTest(test_);
    const Reports reports = buildReports(result, test_.testList, ReportTexts(languageTexts, &namedTexts));
    if (!detailedReport) detailedReport = createReportControl(pageArea, "detailedReport");
    if (!summaryReport) summaryReport = createReportControl(pageArea, "summaryReport");
    fillReport(detailedReport, richTextOf(reports.detailed));
    fillReport(summaryReport, richTextOf(reports.summary));

    // Position 0 without showing anything: the page counts as on screen already.
    test_.shownPage = 0;
    questionSlider->setValue(0);
    test_.shownPage = -1;

    test_.resultsView = resultsViewFor(test_.testList);
    setRunState(stateFinished);
    journal_->write(); // finished but not saved yet: the results must survive a crash too
    if (outbox()) outbox()->attemptFinished(test_); // on its way to the examiner's record store
    if (backCoverWindow) backCoverWindow->hide();
    questionSlider->setEnabled(false);
    applyResultsView();

    const bool paging = getTagInt(test_.testList, "allowFinishedQuestionViewing", 0) != 0;
    if (test_.resultsView == 0 && !paging) showLanguageMessage(LanguageText::TestFinishedCaption, LanguageText::FinishedNothingShown);

    if (!test_.resultsFolder.empty()) {
        const std::filesystem::path path = automaticResultsPath();
        // With no free name, writing onto the folder itself fails and says so, naming it.
        saveResultsFile(path.empty() ? test_.resultsFolder : path);
        test_.resultsFolder.clear();
    }

    // The slider stays off until the automatic save is done; the phase table
    // says what the finished test offers.
    applyPanelPhase();
    if (paging) {
        if (test_.resultsView != 0) questionSlider->setMaximum(test_.lastQuestion + 1);
        if (test_.resultsView == 0) showQuestion(0);
        showLanguageMessage(LanguageText::TestFinishedCaption, LanguageText::FinishedLookThrough);
        highlightControl(questionSlider->geometry(), ControlPanel);
    }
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
    return freshResultsPath(folder.empty() ? test_.resultsFolder : folder, name).value_or(std::filesystem::path());
}
