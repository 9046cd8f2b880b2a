// The attention frame drawn around a control (the Start Test button, or a
// control chosen by finishing): a red outline shrinking from 30 pixels
// outside the control to 1 pixel outside, blinking three times, then removed.
// Blocks for about 0.54 s.
#pragma once

#include <QRect>

class QWidget;

namespace kx {

void highlightControl(const QRect& control, QWidget* parent);

} // namespace kx
