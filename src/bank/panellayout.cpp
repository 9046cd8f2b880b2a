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
    int leftmost = layout.finishLeft;
    if (!options.exam) {
        if (options.allowMarking) {
            layout.markShown = true;
            layout.markLeft = layout.finishLeft - metrics.markWidth - kButtonGap;
            leftmost = layout.markLeft;
        }
        if (options.allowCheating || options.showAnswer) {
            layout.cheatShown = true;
            layout.cheatWidth = options.allowCheating ? kCheatWidth : kShowAnswerWidth;
            layout.cheatCaptionText = options.allowCheating ? kCheatCaptionText : kShowAnswerCaptionText;
            layout.cheatLeft = leftmost - layout.cheatWidth - kButtonGap;
            leftmost = layout.cheatLeft;
        }
    }
    layout.sliderWidth = std::max(0, leftmost - kSliderGap - metrics.sliderLeft);
    return layout;
}

} // namespace kx
