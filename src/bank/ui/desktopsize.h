// The size of the desktop a test window (frame included) must fit on: the
// screen without the panels the desktop reserves. Tests can stand in a
// screen of their own choosing.
#pragma once

#include <QSize>
#include <optional>

class QWidget;

namespace kx {

QSize desktopSize(const QWidget* window);
void setDesktopSizeOverride(std::optional<QSize> size);

} // namespace kx
