// The size of the desktop a test window must fit on. Tests can stand in a
// screen of their own choosing.
#pragma once

#include <QSize>
#include <optional>

class QWidget;

namespace kx {

QSize desktopSize(const QWidget* window);
void setDesktopSizeOverride(std::optional<QSize> size);

} // namespace kx
