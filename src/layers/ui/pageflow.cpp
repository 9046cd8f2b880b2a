/*
 * Moves the player from the page on screen to another slider position. The position becomes an
 * index into the pre-test or test list, and the new page's media are awaited before anything on
 * screen changes. Then the answers are written back, the old page is cleared and the new one
 * built, in that order.
 */
#include "layers/ui/pageflow.h"

#include "kxutils/markup.h"
#include "layers/pageblocks.h"
#include "layers/ui/highlightcontrol.h"
#include "layers/ui/pagehost.h"
#include "layers/ui/questionpage.h"

#include <QWidget>

namespace kx {

void showQuestion(QuestionPage& page, const PageFlowState& state, int position) {
    if (position == state.shownPage) return;
    PageHost& host = page.host();

    // After finishing, with a report to show, position 0 is the report.
    const bool review = isFinished(state.runState) && state.resultsView != 0;
    int index = position;
    if (review) {
        if (position == 0) {
            page.clearPage();
            host.showResultsReport();
            // No page has index -1, so the next call is not taken for the page already shown.
            state.shownPage = -1;
            return;
        }
        // The report takes position 0, so with lastQuestion 4 the positions 1 to 5 show questions
        // 0 to 4.
        index = position - 1;
    }
    if (index < 0 || index > state.lastQuestion) {
        host.hideResultsReports();
        return;
    }
    const std::string& list = isPreTest(state.runState) ? state.preTestFileList : state.questionFileList;
    std::string questionFile = getTagValue(list, questionFileTag(index));
    // The page on screen stays, with its answers, until the new one's media are there.
    const std::string next = index < state.lastQuestion ? getTagValue(list, questionFileTag(index + 1)) : "";
    if (!host.awaitPageMedia(questionFile, next)) return;
    host.hideResultsReports();

    // Needs the old shownPage and the old layers, so it runs before either is replaced.
    if (isTakingTest(state.runState)) page.collectAnswers(state.questionFileList, state.shownPage);
    page.clearSelections();
    state.shownPage = review ? position : index;

    page.clearPage();
    page.setCurrentPage(questionFile);
    // Reads the record set just above; clearPage has dropped the previous pictures.
    page.loadMarkImages();
    page.setPageColour(getTagValue(questionFile, "bgColour"));
    page.buildPage(questionFile);
    page.canvas()->update();
    if (state.autoPlay) page.playQuestionAudio();

    QWidget* startButton = host.startTestButton();
    if (startButton && startButton->isVisible()) startButton->raise();
    if (startButton && index == state.lastQuestion && isPreTest(state.runState) &&
        !page.hasStartTestPicture()) {
        highlightControl(startButton->geometry(), startButton->parentWidget());
        startButton->setEnabled(true);
        startButton->show();
        startButton->raise();
    }
}

} // namespace kx
