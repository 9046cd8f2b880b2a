// The window's side of a test that starts: the pre-test pages, then the
// panel, the exam's lock or the background cover, the clock and the first
// page once the flow has drawn the questions.
#include "shell/ui/backcover.h"
#include "shell/ui/bankwindows.h"
#include "shell/ui/controlpanel.h"
#include "shell/ui/examlock.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/colorbutton.h"

#include "kxutils/markup.h"

#include <QAction>
#include <QScrollBar>

using namespace kx;

void TMainForm::showPreTest() {
    setRunState(statePreTest);
    StartTestButton_->move((clientSize().width() - StartTestButton_->width()) / 2, StartTestButton_->y());
    applyControlPanelLayout(*this, true, false);
    resetQuestionSlider(*this, test_.lastQuestion);
    applyPanelPhase(true);
    applyFileMenuPermissions(*this);
    showQuestion(0);
}

void TMainForm::showPage(int page) {
    questionSlider_->setValue(page);
}

void TMainForm::startTest() {
    startPending_ = false;
    {
        const KeepFocus keep(*this);
        startTestKeepingFocus();
    }
    leaveHiddenFocus();
}

void TMainForm::startTestKeepingFocus() {
    StartTestButton_->hide();
    StartTestButton_->setEnabled(false);
    if (!bankOpening_->drawTest()) {
        setRunState(stateIdle);
        resetQuestionSlider(*this, 0);
        questionSlider_->setEnabled(false);
        clearPage();
        return;
    }

    repaint();
    const bool exam = bankOpening_->startsAsExam();
    applyControlPanelLayout(*this, true, true);
    if (exam) {
        setRunState(stateExam);
        FileOpenItem_->setEnabled(false);
        FileExitItem_->setEnabled(false);
        for (QAction* jump : {kxWebJump1_, kxWebJump2_, kxWebJump3_, kxWebJump4_})
            jump->setEnabled(false);
        setMinimiseAllowed(false);
        // The screen covered, the window in its middle, the keyboard held.
        examLock().engage();
    } else {
        setRunState(stateTest);
        if (getTagInt(test_.testList, "showBackgroundCover", 0) == 1 && backCoverWindow_)
            backCoverWindow_->showCover();
    }
    resetQuestionSlider(*this, test_.lastQuestion);
    applyPanelPhase(true);
    applyFileMenuPermissions(*this);
    timeLimit_->start(extraTimeGiven()); // the time counts from here: pre-test pages do not
    showQuestion(0);
}
