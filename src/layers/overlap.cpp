/*
 * Tests rectangles one axis at a time: they overlap only when both their horizontal and vertical
 * ranges do.
 */
#include "layers/overlap.h"

namespace kx {

bool rangesOverlap(int lo, int hi, int otherLo, int otherHi) {
    auto within = [&](int x) { return lo <= x && x <= hi; };
    // The third test catches 3..5 inside 0..9, where neither outer edge is within.
    return within(otherLo) || within(otherHi) || (otherLo <= lo && hi <= otherHi) ||
           (lo <= otherLo && otherHi <= hi);
}

bool rectsOverlap(const EdgeRect& given, const EdgeRect& other) {
    return rangesOverlap(given.left, given.right, other.left, other.right) &&
           rangesOverlap(given.top, given.bottom, other.top, other.bottom);
}

} // namespace kx
