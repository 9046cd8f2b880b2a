/*
 * Works out the panel's geometry from right to left and, separately, which controls work in a run
 * state. Both functions depend on their arguments alone and keep no state. Whether Mark and Cheat
 * are shown is decided in the layout and handed to the phase rule through its options.
 */
#include "bank/panellayout.h"

#include <algorithm>

namespace kx {

namespace {

inline constexpr int kFinishMargin = 7;
inline constexpr int kButtonGap = 1;
inline constexpr int kSliderGap = 2;

} // namespace

ControlPanelLayout layoutControlPanel(const PanelMetrics& metrics, const PanelOptions& options) {
    ControlPanelLayout layout;
    layout.finishLeft = metrics.clientWidth - metrics.finishWidth - kFinishMargin;
    // Left edge of what is placed so far; a hidden control does not move it and so leaves no hole.
    // With clientWidth 800 and the default widths, Finish lands at 743, Mark at 692 and a 50 wide
    // Cheat at 641.
    int leftmost = layout.finishLeft;
    if (!options.exam) {
        if (options.allowMarking) {
            layout.markShown = true;
            layout.markLeft = layout.finishLeft - metrics.markWidth - kButtonGap;
            leftmost = layout.markLeft;
        }
        if (options.allowCheating || options.showAnswer) {
            layout.cheatShown = true;
            // allowCheating wins when both options are set.
            layout.cheatWidth = options.allowCheating ? kCheatWidth : kShowAnswerWidth;
            layout.cheatCaptionText = options.allowCheating ? kCheatCaptionText : kShowAnswerCaptionText;
            layout.cheatLeft = leftmost - layout.cheatWidth - kButtonGap;
            leftmost = layout.cheatLeft;
        }
    }
    if (options.countdown) {
        layout.countdownShown = true;
        layout.countdownLeft = leftmost - kCountdownWidth - kButtonGap;
        leftmost = layout.countdownLeft;
    }
    // Continuing that example, 641 - 2 - 144 gives 495; a narrow window gives 0, not a negative
    // width.
    layout.sliderWidth = std::max(0, leftmost - kSliderGap - metrics.sliderLeft);
    return layout;
}

} // namespace kx

namespace kx {

PanelPhase panelPhase(int runState, const PhaseOptions& options) {
    PanelPhase phase;
    switch (runState) {
    case 1: // pre-test pages: only the slider
        phase.slider = true;
        break;
    case 2: // test
    case 3: // exam: the layout has hidden Mark and Cheat already
        phase.finish = !options.questionPreview;
        phase.mark = options.markShown;
        phase.cheat = options.cheatShown;
        phase.slider = true;
        break;
    case 4: // finished, results on screen
        phase.slider = options.finishedViewing;
        phase.clearAutoPlay = true;
        break;
    case 5: // results saved or a results file opened
        phase.slider = options.finishedViewing && options.bankFound;
        phase.clearAutoPlay = true;
        phase.enableAutoPlay = true;
        break;
    default: // no bank
        break;
    }
    return phase;
}

} // namespace kx
