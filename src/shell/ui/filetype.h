// Whether banks are registered with the desktop to open with this player: our
// shared-mime-info type for "*.kxb" exists and its default application is KXX.
#pragma once

#include <QString>

namespace kx {

inline constexpr const char* kBankMimeType = "application/x-kexel-bank";
inline constexpr const char* kDesktopEntry = "kxx.desktop";

bool bankFileTypeRegistered();

} // namespace kx
