// Keeps the screen saver away while a test or exam is on screen, through the
// desktop's org.freedesktop.ScreenSaver service; does nothing where the
// desktop offers no such service.
#pragma once

#include <QString>
#include <cstdint>

namespace kx {

class ScreenSaverInhibitor {
public:
    ScreenSaverInhibitor() = default;
    ~ScreenSaverInhibitor();
    ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
    ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

    void setInhibited(bool on);
    bool isInhibited() const { return wanted; }

private:
    bool wanted = false;
    uint32_t cookie = 0; // 0: no inhibition held with the desktop
};

} // namespace kx
