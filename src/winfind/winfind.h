// "Is a window with this exact title on the desktop, and bring it to the
// front": how the programs of the product recognise a copy that already runs.
#pragma once

#include <QString>

namespace kx {

// True when a top-level window of any program on this desktop has exactly
// this title. An empty title never matches.
bool windowTitledExists(const QString& title);

// As windowTitledExists, and when found asks for that window to come to the
// front (restored if minimised) and take the focus.
bool raiseWindowTitled(const QString& title);

} // namespace kx
