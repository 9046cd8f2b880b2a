// A page's own mark range ("QuestionMaximum", "QuestionMinimum"): absent it
// changes nothing; present it holds the score inside the range and stands for
// the summed maximum and minimum, in the finish as on the page.
#include "layers/markcap.h"
#include "results/scoring.h"

#include <gtest/gtest.h>

namespace {

// Runs pageMarkCap and applyMarkCap on sums given by hand. The entries hold decimal marks and the
// sums hundredths, so a QuestionMaximum of 1 turns 150 into 100.
TEST(MarkCap, HoldsTheScoreInsideTheRangeAndReplacesTheSums) {
    struct Case {
        std::string entries;
        int32_t score, minimum, maximum; // summed by the items
        int32_t wantScore, wantMinimum, wantMaximum;
    };
    // Each end works alone: a minimum of -0.5 lifts -80 to -50 and leaves the maximum at 100. An
    // empty entry counts as absent. A maximum below the minimum, as in the last row, switches the
    // whole range off.
    const Case cases[] = {
        {"", 150, 0, 150, 150, 0, 150},
        {"<QuestionMaximum>1</QuestionMaximum>", 150, 0, 150, 100, 0, 100},
        {"<QuestionMaximum>1</QuestionMaximum><QuestionMinimum>0</QuestionMinimum>", -50, -100, 200, 0, 0,
         100},
        {"<QuestionMinimum>-0.5</QuestionMinimum>", -80, -100, 100, -50, -50, 100},
        {"<QuestionMaximum></QuestionMaximum>", 150, 0, 150, 150, 0, 150},
        {"<QuestionMaximum>0</QuestionMaximum><QuestionMinimum>1</QuestionMinimum>", 70, 0, 100, 70, 0, 100},
    };
    for (const auto& c : cases) {
        // applyMarkCap changes its arguments in place, so each row works on copies.
        int32_t score = c.score, minimum = c.minimum, maximum = c.maximum;
        kx::applyMarkCap(kx::pageMarkCap(c.entries), score, minimum, maximum);
        EXPECT_EQ(score, c.wantScore) << c.entries;
        EXPECT_EQ(minimum, c.wantMinimum) << c.entries;
        EXPECT_EQ(maximum, c.wantMaximum) << c.entries;
    }
}

// Goes through scoreQuestion, so the items are summed first and the range is applied to the sum.
// Each button is selected and earns 100: two give 200 without a range and 100 with a maximum of 1.
TEST(MarkCap, TheFinishCountsTheRangeOnlyWhereThePageHasAnswerItems) {
    const std::string button = "<kxButton><buttonType>0</buttonType><userAnswer>1</userAnswer>"
                               "<buttonMarkIfSelected>1</buttonMarkIfSelected>"
                               "<buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
    const auto table = kx::categoryTable("");
    const auto capped = kx::scoreQuestion("<QuestionMaximum>1</QuestionMaximum>" + button + button, 0, table);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->score, 100);
    EXPECT_EQ(capped->maximum, 100);
    const auto plain = kx::scoreQuestion(button + button, 0, table);
    EXPECT_EQ(plain->score, 200);
    EXPECT_EQ(plain->maximum, 200);
    // A page with only text has no answer items, so its own maximum of 5 adds nothing to the
    // total.
    const auto empty = kx::scoreQuestion("<QuestionMaximum>5</QuestionMaximum><kxText>x</kxText>", 0, table);
    EXPECT_FALSE(empty->hasItems);
    EXPECT_EQ(empty->maximum, 0);
}

} // namespace
