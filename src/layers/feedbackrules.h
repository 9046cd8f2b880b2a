// When a feedback panel appears after a page is marked: its criteria against
// the page's mark sums, and the first-match and second-pass rules.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

struct FeedbackRule {
    int32_t criteria = 0;   // 0 full marks, 1 lowest mark, 2 exact score, 3 range, 4 fallback, 5 always
    int32_t scoreMatch = 0; // criteria 2
    int32_t scoreMin = 0;   // criteria 3, the ends in either order
    int32_t scoreMax = 0;
};

// "FeedbackCriteria", "FeedbackScoreMatch", "FeedbackScoreMin" and
// "FeedbackScoreMax" of a panel's block; marks in hundredths.
FeedbackRule feedbackRule(std::string_view block);

// Whether the criteria hold for the page's score, minimum and maximum; the
// fallback (4) holds only in the second pass, unknown criteria never.
bool feedbackCriteriaHold(const FeedbackRule& rule, int32_t score, int32_t minimum, int32_t maximum,
                          bool secondPass);

// The whole decision of one panel: unless every match may show (showAll), a
// panel shown earlier in the pass keeps the others away, except "always".
bool feedbackShows(const FeedbackRule& rule, int32_t score, int32_t minimum, int32_t maximum, bool showAll,
                   bool alreadyShown, bool secondPass);

} // namespace kx
