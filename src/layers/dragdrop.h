// Movement of a drag item that is not a mouse drag: the glide of an animated
// placement, and the keyboard's walk over the item's targets.
#pragma once

#include <span>
#include <vector>

namespace kx {

struct GlidePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const GlidePoint&, const GlidePoint&) = default;
};

inline constexpr int kGlideStepLimit = 2000;

// The positions an item passes through on a straight line from `from` towards
// `to`, one pixel per step along the longer axis, ending before either
// coordinate reaches its goal (at most kGlideStepLimit). A purely horizontal
// or vertical move has no path: the item jumps.
std::vector<GlidePoint> glidePath(GlidePoint from, GlidePoint to);

enum class KeyStep { Next, Previous, Start };

// Where the keyboard moves an item: positions run from the start (-1) through
// the item's taking-part slots in index order, and stop at either end. From a
// position not on that list, Next goes to the first slot and Previous to the
// start.
int keyboardTarget(std::span<const int> slots, int current, KeyStep step);

} // namespace kx
