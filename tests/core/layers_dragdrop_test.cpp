// Moves of a drag item besides the mouse drag: the glide of a placement and
// the keyboard's walk over the item's targets.
#include "layers/dragdrop.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using kx::GlidePoint;

// A move along one axis only, or no move at all, gives an empty path.
TEST(Glide, StraightMovesJump) {
    EXPECT_TRUE(kx::glidePath({10, 10}, {200, 10}).empty());
    EXPECT_TRUE(kx::glidePath({10, 10}, {10, 300}).empty());
    EXPECT_TRUE(kx::glidePath({10, 10}, {10, 10}).empty());
}

// The path includes the start and leaves out the goal. From 0,0 to 4,2 x grows by one a step and y
// is x * 2 / 4 without its fraction, giving y 0, 0, 1, 1; the next step would reach x 4, so it
// ends at 3,1.
TEST(Glide, OnePixelPerStepAlongTheLongerAxisStoppingBeforeAGoalCoordinate) {
    struct Case {
        GlidePoint from, to;
        std::vector<GlidePoint> path;
    };
    const Case cases[] = {
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {{10, 10}, {7, 13}, {{10, 10}, {9, 11}, {8, 12}}},
        {{5, 5}, {1, 3}, {{5, 5}, {4, 5}, {3, 4}, {2, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        EXPECT_EQ(kx::glidePath(c.from, c.to), c.path);
    }
}

TEST(Glide, EveryStepMovesTowardsTheGoalAndTheWayIsCapped) {
    const auto path = kx::glidePath({0, 0}, {300, 97});
    // An assertion that ends the test, since the loop below says little about a path of the wrong
    // length.
    ASSERT_EQ(path.size(), 300u) << "stops at x 299: the next step reaches the goal's x";
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_EQ(path[i].x, path[i - 1].x + 1);
        EXPECT_GE(path[i].y, path[i - 1].y);
        EXPECT_LE(path[i].y, 97);
    }
    // Uncapped, this move would take 5000 points, one for each x from 0 to 4999.
    EXPECT_EQ(kx::glidePath({0, 0}, {5000, 3000}).size(), size_t(kx::kGlideStepLimit));
}

// Slots are walked in list order and -1 stands for the item's start. Next on the last slot stays
// there, and Previous on the first goes back to -1.
TEST(KeyboardWalk, RunsFromTheStartThroughTheSlotsAndStopsAtTheEnds) {
    const std::vector<int> slots = {0, 3, 7};
    using kx::KeyStep;
    struct Case {
        int current;
        KeyStep step;
        int expected;
    };
    // Slot 5 is not in the list, so the walk treats it like the start: Next gives the first slot,
    // 0, and Previous gives -1.
    const Case cases[] = {
        {-1, KeyStep::Next, 0},      {0, KeyStep::Next, 3},     {3, KeyStep::Next, 7},
        {7, KeyStep::Next, 7},       {7, KeyStep::Previous, 3}, {0, KeyStep::Previous, -1},
        {-1, KeyStep::Previous, -1}, {7, KeyStep::Start, -1},   {5, KeyStep::Next, 0},
        {5, KeyStep::Previous, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(kx::keyboardTarget(slots, c.current, c.step), c.expected);
    }
    EXPECT_EQ(kx::keyboardTarget({}, -1, KeyStep::Next), -1) << "an item without targets stays home";
}

} // namespace
