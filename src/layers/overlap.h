// The overlap rule shared by drag items (against each other) and by drops
// (an item against a target area). Ranges are closed: touching edges overlap.
#pragma once

namespace kx {

struct EdgeRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// True when either edge of the other range lies within lo..hi, or one range
// contains the other.
bool rangesOverlap(int lo, int hi, int otherLo, int otherHi);

bool rectsOverlap(const EdgeRect& given, const EdgeRect& other);

} // namespace kx
