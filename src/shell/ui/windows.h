// The player's windows, created once in their fixed order and kept until the
// program ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TMainForm;
class TBackCoverWindow;

namespace kx {

struct PlayerWindows {
    PlayerWindows();
    ~PlayerWindows();
    PlayerWindows(PlayerWindows&&) noexcept;
    PlayerWindows& operator=(PlayerWindows&&) noexcept;

    // The main window owns the About, progress, help and message windows as
    // its children; the back cover is a window of its own so that it can lie
    // below the main window.
    std::unique_ptr<TMainForm> mainForm;
    std::unique_ptr<TBackCoverWindow> backCover;
};

// Main window, About, back cover, progress, user details, help, message and
// password windows, in that order. arguments: the command line after the
// program name.
PlayerWindows createWindows(const std::vector<std::string>& arguments);

} // namespace kx
