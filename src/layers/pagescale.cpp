/*
 * Scales whole pixel counts between page and screen with 64-bit integer arithmetic, and finds the
 * neighbouring zoom step by binary search in the ascending step list.
 */
#include "layers/pagescale.h"

#include <algorithm>
#include <cstdint>

namespace kx {
namespace {

// n * numerator / denominator to the nearest whole number, halves away from
// zero; 64-bit on the way, held to the int range.
int scaleRounded(int n, int numerator, int denominator) {
    const int64_t product = int64_t(n) * numerator;
    const int64_t half = denominator / 2;
    // Integer division cuts towards zero, so a negative product is negated first: at 125 %, -2
    // gives -250, then (250 + 50) / 100 = 3, hence -3.
    const int64_t rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return int(std::clamp<int64_t>(rounded, INT32_MIN, INT32_MAX));
}

} // namespace

PageScale::PageScale(int percent) {
    percent_ = kSteps.front();
    // The steps ascend, so the last one that fits wins: 160 gives 150, while 90 fits none and
    // keeps 100.
    for (int step : kSteps)
        if (step <= percent) percent_ = step;
}

int PageScale::toScreen(int pagePixels) const {
    return actualSize() ? pagePixels : scaleRounded(pagePixels, percent_, 100);
}

int PageScale::toPage(int screenPixels) const {
    return actualSize() ? screenPixels : scaleRounded(screenPixels, 100, percent_);
}

PageScale PageScale::larger() const {
    const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), percent_);
    return next == kSteps.end() ? *this : PageScale(*next);
}

PageScale PageScale::smaller() const {
    const auto at = std::lower_bound(kSteps.begin(), kSteps.end(), percent_);
    return at == kSteps.begin() ? *this : PageScale(*(at - 1));
}

} // namespace kx
