/*
 * Turns a position code into drawing origins without clipping, so a picture larger than the area
 * gets negative coordinates when centred or set against a far edge.
 */
#include "layers/backgroundlayout.h"

namespace kx {

std::vector<Point> backgroundOrigins(int position, int areaWidth, int areaHeight, int pw, int ph) {
    if (pw <= 0 || ph <= 0) return {};
    switch (position) {
    case 1:
        return {{0, 0}};
    case 2:
        return {{areaWidth - pw, 0}};
    case 3:
        return {{0, areaHeight - ph}};
    case 4:
        return {{areaWidth - pw, areaHeight - ph}};
    case 5: {
        std::vector<Point> tiles;
        if (areaWidth < 0 || areaHeight < 0) return tiles;
        // The inclusive bound covers the remainder: width 100 with pw 40 gives x = 0, 40, 80. An
        // exact fit of 80 also yields x = 80, just past the edge.
        for (int i = 0; i <= areaWidth / pw; ++i)
            for (int j = 0; j <= areaHeight / ph; ++j)
                tiles.push_back({pw * i, ph * j});
        return tiles;
    }
    default:
        return {{(areaWidth - pw) / 2, (areaHeight - ph) / 2}};
    }
}

} // namespace kx
