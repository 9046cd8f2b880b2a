/*
 * Computes drag item movement without keeping state: one function lists intermediate points, the
 * other picks a neighbour from the caller's slot list.
 */
#include "layers/dragdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kx {

std::vector<GlidePoint> glidePath(GlidePoint from, GlidePoint to) {
    std::vector<GlidePoint> path;
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    if (dx == 0 || dy == 0) return path;
    // The longer axis moves 1 per step and the shorter by the ratio: dx 10, dy -4 gives sx 1, sy
    // -0.4. The zero check above keeps both divisions defined.
    const double sx = (dx > 0 ? 1 : -1) * std::min(1.0, std::abs(dx / dy));
    const double sy = (dy > 0 ? 1 : -1) * std::min(1.0, std::abs(dy / dx));
    for (int i = 0; i < kGlideStepLimit; ++i) {
        const GlidePoint at{from.x + int(std::trunc(sx * i)), from.y + int(std::trunc(sy * i))};
        // The starting point is the first entry at i = 0; the goal itself is never added.
        if (at.x == to.x || at.y == to.y) break;
        path.push_back(at);
    }
    return path;
}

int keyboardTarget(std::span<const int> slots, int current, KeyStep step) {
    if (step == KeyStep::Start || slots.empty()) return -1;
    const auto it = std::find(slots.begin(), slots.end(), current);
    if (it == slots.end()) return step == KeyStep::Next ? slots.front() : -1;
    if (step == KeyStep::Next) return std::next(it) == slots.end() ? *it : *std::next(it);
    return it == slots.begin() ? -1 : *std::prev(it);
}

} // namespace kx
