#include "bank/ui/desktopsize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kx {

namespace {

std::optional<QSize>& sizeOverride() {
    static std::optional<QSize> size;
    return size;
}

} // namespace

QSize desktopSize(const QWidget* window) {
    if (sizeOverride()) return *sizeOverride();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Without any screen there is nothing to measure against; let the test window be.
    // Panels the desktop reserves are not ours to cover.
    return screen ? screen->availableGeometry().size() : QSize(1 << 20, 1 << 20);
}

void setDesktopSizeOverride(std::optional<QSize> size) {
    sizeOverride() = size;
}

} // namespace kx
