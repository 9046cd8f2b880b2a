/*
 * Makes the main window first, gives it the launch options, then builds the other windows around
 * it and hands it plain pointers to them. The main window therefore has its launch settings before
 * any secondary window exists. The result owns the main window and the back cover separately and
 * is moved out to the caller.
 */
#include "shell/ui/windows.h"

#include "shell/ui/bankwindows.h"

#include "shell/ui/aboutbox.h"
#include "shell/ui/backcover.h"
#include "shell/ui/helpwindow.h"
#include "shell/ui/mainform.h"
#include "shell/ui/messageform.h"
#include "shell/ui/progresswindow.h"

#include "shell/shellrequest.h"

#include <QtGlobal>
#include <utility>

namespace kx {

// Defined here, where both window classes are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
PlayerWindows::PlayerWindows() = default;
PlayerWindows::~PlayerWindows() {
    // The back cover refers to the main window; let it go first.
    backCover.reset();
    mainForm.reset();
}
PlayerWindows::PlayerWindows(PlayerWindows&&) noexcept = default;
PlayerWindows& PlayerWindows::operator=(PlayerWindows&&) noexcept = default;

PlayerWindows createWindows(const std::vector<std::string>& arguments) {
    PlayerWindows windows;
    windows.mainForm = std::make_unique<TMainForm>();
    // Stays valid after the return: moving PlayerWindows moves the pointers, not the window.
    TMainForm* main = windows.mainForm.get();
    LaunchArguments launch = takeLaunchOptions(arguments);
    // These two members are moved from here; the lines below read only members that were not.
    main->setLaunch(std::move(launch.rest), std::move(launch.lrsEndpoint), launch.extraTimePercent);
    main->setKioskMode(launch.kiosk);
    if (!launch.extraTimeRefused.empty())
        qWarning("--extra-time=%s is not a whole percentage from 0 to 400; no extra time is given",
                 launch.extraTimeRefused.c_str());
    auto* about = new TAboutBox(main->programFolder(), main);
    windows.backCover = std::make_unique<TBackCoverWindow>(main);
    auto* progress = new TProgress(main);
    userDetailsDialog(*main);
    auto* help = new THelp(main, main);
    auto* messages = new TMessageForm(main);
    main->setSecondaryWindows(about, windows.backCover.get(), progress, help, messages);
    passwordDialog(*main);
    return windows;
}

} // namespace kx
