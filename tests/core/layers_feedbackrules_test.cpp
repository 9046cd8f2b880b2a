// When a feedback panel shows: criteria against the page's marks, the
// first-match rule and the second pass.
#include "layers/feedbackrules.h"

#include <gtest/gtest.h>

namespace {

// One row: the panel's markup, the page's marks and whether its criteria hold. Marks are whole
// hundredths, while the markup writes them as decimals, so a FeedbackScoreMatch of 1.5 meets a
// score of 150 and not 151.
struct CriteriaCase {
    const char* block;
    int32_t score, minimum, maximum;
    bool secondPass;
    bool holds;
};

// Runs each block through feedbackRule and then feedbackCriteriaHold, so reading the markup and
// judging the marks are tested together. No other panel plays a part here.
TEST(FeedbackRules, CriteriaTable) {
    // The range rows sit on and just past the ends: 1 to 2 covers 100 to 200, so 99 and 201 fail.
    // The rows for criteria 6 and -1 have score, minimum and maximum all at 100 in the second
    // pass. Criteria 0, 1 and 4 would all hold there, so an unknown number read as one of them
    // would show up.
    const CriteriaCase cases[] = {
        // 0 full marks, 1 lowest mark
        {"<FeedbackCriteria>0</FeedbackCriteria>", 100, 0, 100, false, true},
        {"<FeedbackCriteria>0</FeedbackCriteria>", 50, 0, 100, false, false},
        {"", 100, 0, 100, false, true}, // missing criteria read as 0
        {"<FeedbackCriteria>1</FeedbackCriteria>", -50, -50, 100, false, true},
        {"<FeedbackCriteria>1</FeedbackCriteria>", 0, -50, 100, false, false},
        // 2 exact score, read as a mark
        {"<FeedbackCriteria>2</FeedbackCriteria><FeedbackScoreMatch>1.5</FeedbackScoreMatch>", 150, 0, 300,
         false, true},
        {"<FeedbackCriteria>2</FeedbackCriteria><FeedbackScoreMatch>1.5</FeedbackScoreMatch>", 151, 0, 300,
         false, false},
        // 3 range, ends included, either order
        {"<FeedbackCriteria>3</FeedbackCriteria><FeedbackScoreMin>1</FeedbackScoreMin>"
         "<FeedbackScoreMax>2</FeedbackScoreMax>",
         100, 0, 300, false, true},
        {"<FeedbackCriteria>3</FeedbackCriteria><FeedbackScoreMin>1</FeedbackScoreMin>"
         "<FeedbackScoreMax>2</FeedbackScoreMax>",
         200, 0, 300, false, true},
        {"<FeedbackCriteria>3</FeedbackCriteria><FeedbackScoreMin>2</FeedbackScoreMin>"
         "<FeedbackScoreMax>1</FeedbackScoreMax>",
         150, 0, 300, false, true},
        {"<FeedbackCriteria>3</FeedbackCriteria><FeedbackScoreMin>2</FeedbackScoreMin>"
         "<FeedbackScoreMax>1</FeedbackScoreMax>",
         201, 0, 300, false, false},
        {"<FeedbackCriteria>3</FeedbackCriteria><FeedbackScoreMin>1</FeedbackScoreMin>"
         "<FeedbackScoreMax>2</FeedbackScoreMax>",
         99, 0, 300, false, false},
        // 4 only in the second pass, 5 always, others never
        {"<FeedbackCriteria>4</FeedbackCriteria>", 100, 0, 100, false, false},
        {"<FeedbackCriteria>4</FeedbackCriteria>", 50, 0, 100, true, true},
        {"<FeedbackCriteria>5</FeedbackCriteria>", 50, 0, 100, false, true},
        {"<FeedbackCriteria>5</FeedbackCriteria>", 50, 0, 100, true, true},
        {"<FeedbackCriteria>6</FeedbackCriteria>", 100, 100, 100, true, false},
        {"<FeedbackCriteria>-1</FeedbackCriteria>", 100, 100, 100, true, false},
    };
    for (const auto& c : cases) {
        // Several rows share the same markup, so the score is traced as well to tell them apart.
        SCOPED_TRACE(c.block);
        SCOPED_TRACE(c.score);
        EXPECT_EQ(
            kx::feedbackCriteriaHold(kx::feedbackRule(c.block), c.score, c.minimum, c.maximum, c.secondPass),
            c.holds);
    }
}

// feedbackShows adds the rule between panels to the criteria. The last three arguments are
// showAll, alreadyShown and the second pass, which stays false throughout.
TEST(FeedbackRules, AnEarlierPanelKeepsOthersAwayUnlessAllMayShowOrAlways) {
    const kx::FeedbackRule full = kx::feedbackRule("<FeedbackCriteria>0</FeedbackCriteria>");
    const kx::FeedbackRule always = kx::feedbackRule("<FeedbackCriteria>5</FeedbackCriteria>");
    // showAll, alreadyShown -> shows
    EXPECT_TRUE(kx::feedbackShows(full, 100, 0, 100, false, false, false));
    // The score is full and the criteria hold, so only the earlier panel can be the reason for
    // false.
    EXPECT_FALSE(kx::feedbackShows(full, 100, 0, 100, false, true, false));
    EXPECT_TRUE(kx::feedbackShows(full, 100, 0, 100, true, true, false));
    // Criteria 5 passes both hurdles: a score of 0 out of 100 and an earlier panel with showAll
    // off.
    EXPECT_TRUE(kx::feedbackShows(always, 0, 0, 100, false, true, false));
    // Matching still decides when nothing keeps the panel away.
    EXPECT_FALSE(kx::feedbackShows(full, 50, 0, 100, true, false, false));
}

} // namespace
