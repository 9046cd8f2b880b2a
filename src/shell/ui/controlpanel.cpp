/*
 * Carries values between the main window and the layout and phase rules, which decide without
 * touching a control. Each function reads the bank's settings or run state from the form and
 * writes the result to its controls. applyControlPanelLayout has to run before applyPanelPhase,
 * which takes from the buttons themselves whether Mark and Cheat are shown.
 */
#include "shell/ui/controlpanel.h"

#include "bank/panellayout.h"
#include "shell/ui/mainform.h"
#include "widgets/ui/colorbutton.h"

#include "kxutils/markup.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>

namespace kx {

void applyControlPanelLayout(TMainForm& form, bool honourExam, bool enableButtons) {
    auto flag = [&form](const char* name) { return getTagInt(form.test().testList, name, 0) == 1; };
    PanelOptions options;
    options.exam = honourExam && flag("isExam");
    options.allowMarking = flag("allowMarking");
    options.allowCheating = flag("allowCheating");
    options.showAnswer = flag("ShowAnswer");
    options.countdown = form.timeLimit().clock().limited() && isTakingTest(form.test().runState);
    // Measured before any control is moved, so the layout rests on the controls' present sizes.
    PanelMetrics metrics;
    metrics.clientWidth = form.clientSize().width();
    metrics.sliderLeft = form.questionSlider()->x();
    metrics.finishWidth = form.FinishButton()->width();
    metrics.markWidth = form.MarkButton()->width();
    const ControlPanelLayout layout = layoutControlPanel(metrics, options);

    form.FinishButton()->move(layout.finishLeft, form.FinishButton()->y());

    form.MarkButton()->setVisible(layout.markShown);
    form.MarkButton()->setEnabled(layout.markShown && enableButtons);
    // A hidden button keeps its old place, since the layout's position counts only when it is
    // shown.
    if (layout.markShown) form.MarkButton()->move(layout.markLeft, form.MarkButton()->y());

    form.CheatButton()->setVisible(layout.cheatShown);
    form.CheatButton()->setEnabled(layout.cheatShown && enableButtons);
    if (layout.cheatShown) {
        form.CheatButton()->setGeometry(layout.cheatLeft, form.CheatButton()->y(), layout.cheatWidth,
                                        form.CheatButton()->height());
        form.CheatButton()->setText(form.languageText(layout.cheatCaptionText));
    }

    // The form may have no countdown label, so its pointer is tested before use.
    if (form.TimeLeft()) {
        form.TimeLeft()->setVisible(layout.countdownShown);
        if (layout.countdownShown)
            form.TimeLeft()->setGeometry(layout.countdownLeft, form.TimeLeft()->y(), kCountdownWidth,
                                         form.TimeLeft()->height());
    }
    form.questionSlider()->resize(layout.sliderWidth, form.questionSlider()->height());
}

void applyFileMenuPermissions(TMainForm& form) {
    form.SaveResults1()->setEnabled(getTagInt(form.test().testList, "allowSaving", 0) == 1);
    const bool printing = getTagInt(form.test().testList, "allowPrinting", 0) == 1;
    form.PrintSetup1()->setEnabled(printing);
    form.Print1()->setEnabled(printing);
}

void applyPanelPhase(TMainForm& form, bool bankFound) {
    PhaseOptions options;
    // Any value but 0 switches these two on, whereas the layout and menu settings need exactly 1.
    options.questionPreview = getTagInt(form.test().testList, "questionPreview", 0) != 0;
    options.finishedViewing = getTagInt(form.test().testList, "allowFinishedQuestionViewing", 0) != 0;
    options.bankFound = bankFound;
    // isHidden tells the button's own state; isVisible would also be false while the main window
    // is not shown, and Mark and Cheat would count as missing.
    options.markShown = !form.MarkButton()->isHidden();
    options.cheatShown = !form.CheatButton()->isHidden();
    const PanelPhase phase = panelPhase(form.test().runState, options);
    form.FinishButton()->setEnabled(phase.finish);
    form.MarkButton()->setEnabled(phase.mark);
    form.CheatButton()->setEnabled(phase.cheat);
    form.questionSlider()->setEnabled(phase.slider);
    if (phase.clearAutoPlay) {
        form.AutoPlay()->setChecked(false);
        form.setAutoPlay(0);
    }
    // Only ever enables the box; a phase without this flag leaves it as it is.
    if (phase.enableAutoPlay) form.AutoPlay()->setEnabled(true);
}

void resetQuestionSlider(TMainForm& form, int maximum) {
    // No page has index -1, so whichever page comes next, page 0 included, differs from the one
    // recorded as shown.
    form.test().shownPage = -1;
    {
        // Signals are held back only within this block, so setting range and value does not set
        // off a page change.
        const QSignalBlocker quiet(form.questionSlider());
        form.questionSlider()->setRange(0, maximum);
        form.questionSlider()->setValue(0);
    }
    form.questionSlider()->setEnabled(true);
}

} // namespace kx
