// The page's zoom: page pixels to screen pixels and back, the steps of the
// View menu, and a percent that is no step.
#include "layers/pagescale.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using kx::PageScale;

TEST(PageScale, ActualSizeChangesNothing) {
    const PageScale scale;
    EXPECT_TRUE(scale.actualSize());
    for (int n : {std::numeric_limits<int>::min(), -7, 0, 1, 333, 1024, std::numeric_limits<int>::max()}) {
        EXPECT_EQ(scale.toScreen(n), n);
        EXPECT_EQ(scale.toPage(n), n);
    }
}

TEST(PageScale, ScreenPixelsRoundToTheNearestHalvesAwayFromZero) {
    struct Case {
        int percent, page, screen;
    };
    for (const Case c : {Case{125, 10, 13},                                       // 12.5
                         Case{125, -10, -13}, Case{125, 11, 14}, Case{175, 3, 5}, // 13.75, 5.25
                         Case{150, 1, 2},                                         // 1.5
                         Case{200, 1024, 2048}, Case{250, 768, 1920}, Case{300, -5, -15}}) {
        EXPECT_EQ(PageScale(c.percent).toScreen(c.page), c.screen) << c.percent << "% of " << c.page;
    }
}

TEST(PageScale, EveryPagePixelComesBackFromTheScreen) {
    // Sizes read back from controls and pointer positions over them land on
    // the page pixel they were drawn from.
    for (int percent : PageScale::kSteps) {
        const PageScale scale(percent);
        for (int n = -2000; n <= 2000; ++n)
            ASSERT_EQ(scale.toPage(scale.toScreen(n)), n) << percent << "% " << n;
        for (int n : {std::numeric_limits<int>::max() / 3, std::numeric_limits<int>::min() / 3})
            EXPECT_EQ(scale.toPage(scale.toScreen(n)), n) << percent << "% " << n;
    }
}

TEST(PageScale, APointerBetweenScreenPixelsFallsOnTheNearestPagePixel) {
    const PageScale scale(200);
    EXPECT_EQ(scale.toPage(199), 100); // 99.5
    EXPECT_EQ(scale.toPage(198), 99);
    EXPECT_EQ(scale.toPage(-1), -1); // -0.5
    EXPECT_EQ(PageScale(300).toPage(301), 100);
}

TEST(PageScale, StepsGoUpAndDownAndStopAtTheEnds) {
    std::vector<int> up{PageScale().percent()};
    for (PageScale s; !s.largest(); s = s.larger())
        up.push_back(s.larger().percent());
    EXPECT_EQ(up, (std::vector<int>{100, 125, 150, 175, 200, 250, 300}));
    EXPECT_EQ(PageScale(300).larger().percent(), 300);
    EXPECT_EQ(PageScale(100).smaller().percent(), 100);
    EXPECT_EQ(PageScale(250).smaller().percent(), 200);
    EXPECT_TRUE(PageScale(100).smallest());
}

TEST(PageScale, APercentThatIsNoStepTakesTheStepBelowIt) {
    // A hand-edited setting, or one from a later version with other steps.
    struct Case {
        int given, held;
    };
    for (const Case c : {Case{0, 100}, Case{-50, 100}, Case{99, 100}, Case{130, 125}, Case{249, 200},
                         Case{400, 300}, Case{std::numeric_limits<int>::max(), 300}})
        EXPECT_EQ(PageScale(c.given).percent(), c.held) << c.given;
}

TEST(PageScale, FontSizesGrowByTheFactor) {
    EXPECT_DOUBLE_EQ(PageScale(150).fontSize(12), 18.0);
    EXPECT_DOUBLE_EQ(PageScale(125).fontSize(9), 11.25);
}

} // namespace
