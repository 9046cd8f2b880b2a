// Finishing a test: the confirmation, the last page's answers, the end
// stamps, scoring and both reports, the results display mode, the automatic
// save of CD mode and paging through the marked questions afterwards.
#include "bank/ui/localdates.h"
#include "layers/ui/highlightcontrol.h"
#include "layers/ui/questionpage.h"
#include "results/ui/reportview.h"
#include "shell/ui/backcover.h"
#include "shell/ui/colorbutton.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/mainform.h"
#include "shell/ui/qtext.h"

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

TestState testStateOf(const TMainForm& form) {
    TestState state;
    state.testList = form.testList;
    state.questionFileList = form.questionFileList;
    state.preTestFileList = form.preTestFileList;
    state.lastQuestion = form.lastQuestion;
    state.runState = static_cast<RunState>(static_cast<int>(form.runState));
    state.bankPath = form.bankPath;
    return state;
}

// What identifies the running test, to tell whether it is still the one the
// confirmation was asked for.
std::string testIdentity(const TMainForm& form) {
    return form.bankPath.string() + '\n' + getTagValue(form.testList, "testStartDate") + '\n' +
           std::to_string(form.runState);
}

} // namespace

void TMainForm::FinishButtonClick() {
    if (runState != stateTest && runState != stateExam) return;
    if (finishAsking) return;
    // A test finished before a crash was confirmed then and keeps its end stamps.
    const bool resumed = std::exchange(finishResumed, false);
    if (!resumed) {
        const std::string asked = testIdentity(*this);
        sayMessage("x23");
        finishAsking = true;
        const bool confirmed = Dialogs::warningYesNo(this, languageText(23));
        finishAsking = false;
        // Whatever arrived while the box waited (another bank, a results file) wins over a late Yes.
        if (!confirmed || testIdentity(*this) != asked) return;
    }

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

    if (!resumed) {
        const std::tm now = localNow();
        testList = setTagValue(testList, "testEndDate", compactDateStamp(now));
        testList = setTagValue(testList, "testEndDisplayDate", displayDateStamp(now, localDateNames()));
    }

    const FinishResult result = scoreTest(testStateOf(*this));
    const Reports reports = buildReports(result, testList, ReportTexts(languageTexts));
    if (!detailedReport) detailedReport = createReportControl(pageArea, "detailedReport");
    if (!summaryReport) summaryReport = createReportControl(pageArea, "summaryReport");
    fillReport(detailedReport, richTextOf(reports.detailed));
    fillReport(summaryReport, richTextOf(reports.summary));

    // Position 0 without showing anything: the page counts as on screen already.
    shownPage = 0;
    questionSlider->setValue(0);
    shownPage = -1;

    resultsView = resultsViewFor(testList);
    runState = stateFinished;
    writeJournal(); // finished but not saved yet: the results must survive a crash too
    if (backCoverWindow) backCoverWindow->hide();
    questionSlider->setEnabled(false);
    applyResultsView();

    const bool paging = getTagInt(testList, "allowFinishedQuestionViewing", 0) != 0;
    if (resultsView == 0 && !paging) showLanguageMessage(53, 54);

    if (!resultsFolder.empty()) {
        const std::filesystem::path path = automaticResultsPath();
        // With no free name, writing onto the folder itself fails and says so, naming it.
        saveResultsFile(path.empty() ? resultsFolder : path);
        resultsFolder.clear();
    }

    // The slider stays off until the automatic save is done; the phase table
    // says what the finished test offers.
    applyPanelPhase();
    if (paging) {
        if (resultsView != 0) questionSlider->setMaximum(lastQuestion + 1);
        if (resultsView == 0) showQuestion(0);
        showLanguageMessage(53, 55);
        highlightControl(questionSlider->geometry(), ControlPanel);
    }
}

std::filesystem::path TMainForm::automaticResultsPath() const {
    static std::mt19937 random(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()) ^
                               std::random_device{}());
    std::uniform_int_distribution<int> draw(0, 9998);
    // An existing file is never replaced: another candidate's results may be in it.
    const auto name = [&draw] {
        return "r" +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")).toStdString() +
               std::to_string(draw(random)) + ".kxr";
    };
    return freshResultsPath(resultsFolder, name).value_or(std::filesystem::path());
}
