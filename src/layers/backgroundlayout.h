// Where the background picture is drawn on the page area: a corner, centred
// (halves rounded toward zero) or tiled from the top-left corner.
#pragma once

#include <vector>

namespace kx {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Drawing origins of a pw x ph picture; none unless both are above 0.
// position: 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right, 5 tiled,
// anything else centred.
std::vector<Point> backgroundOrigins(int position, int areaWidth, int areaHeight, int pw, int ph);

} // namespace kx
