// The page's zoom: one scale that every layer applies when it turns the
// bank's page pixels (positions, sizes, font sizes, pen widths) into screen
// pixels, and pointer positions back into page pixels. The bank's layout,
// the stored answers and the marks never see it: layers keep working in page
// pixels and meet the screen only through this.
#pragma once

#include <array>

namespace kx {

class PageScale {
public:
    // The zoom steps of the View menu, in per cent.
    static constexpr std::array<int, 7> kSteps{100, 125, 150, 175, 200, 250, 300};
    static constexpr int kActualSize = 100;

    PageScale() = default;
    // Any percent is held to the nearest step at or below it (at least 100 %).
    explicit PageScale(int percent);

    int percent() const { return percent_; }
    double factor() const { return percent_ / 100.0; }
    bool actualSize() const { return percent_ == kActualSize; }

    // Page pixels to screen pixels: the nearest whole pixel, halves away from
    // zero. Positions and sizes are scaled alike, each on its own, so that a
    // size read back from the screen gives the page's size again.
    int toScreen(int pagePixels) const;
    // Screen pixels to the page pixel they fall on: the nearest, halves away
    // from zero. For every step toPage(toScreen(n)) == n.
    int toPage(int screenPixels) const;
    // A font's size in points (or pixels) on screen.
    double fontSize(double pageSize) const { return pageSize * factor(); }

    // The steps beside this one; the same scale at either end.
    PageScale larger() const;
    PageScale smaller() const;
    bool largest() const { return percent_ == kSteps.back(); }
    bool smallest() const { return percent_ == kSteps.front(); }

    bool operator==(const PageScale&) const = default;

private:
    int percent_ = kActualSize;
};

} // namespace kx
