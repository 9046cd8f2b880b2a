// The test window size chosen by the bank's first question page.
#pragma once

#include <string_view>

namespace kx {

struct WindowSize {
    int width = 800;
    int height = 600;
    bool operator==(const WindowSize&) const = default;
};

// The control panel under the page takes this much of the window's height.
inline constexpr int kControlPanelHeight = 27;

WindowSize windowSizeFor(int windowSize);
// Reads "windowSize" of page questionFile0 (default 1).
WindowSize windowSizeOfBank(std::string_view questionFileList);

} // namespace kx
