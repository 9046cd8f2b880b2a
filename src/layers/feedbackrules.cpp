/*
 * Reads a panel's rule from its tagged block, then decides from the page's marks whether the panel
 * shows. feedbackShows applies the first-match limit before handing over to feedbackCriteriaHold.
 * Neither keeps state, so the caller tracks alreadyShown and secondPass from panel to panel.
 */
#include "layers/feedbackrules.h"

#include "kxutils/markup.h"

#include <algorithm>

namespace kx {

FeedbackRule feedbackRule(std::string_view block) {
    FeedbackRule rule;
    rule.criteria = getTagInt(block, "FeedbackCriteria", 0);
    rule.scoreMatch = textToHundredths(getTagValue(block, "FeedbackScoreMatch"));
    rule.scoreMin = textToHundredths(getTagValue(block, "FeedbackScoreMin"));
    rule.scoreMax = textToHundredths(getTagValue(block, "FeedbackScoreMax"));
    return rule;
}

bool feedbackCriteriaHold(const FeedbackRule& rule, int32_t score, int32_t minimum, int32_t maximum,
                          bool secondPass) {
    switch (rule.criteria) {
    case 0:
        // When minimum equals maximum, a score there satisfies both criteria 0 and 1.
        return score == maximum;
    case 1:
        return score == minimum;
    case 2:
        return score == rule.scoreMatch;
    case 3:
        // Ends of 500 and 200 accept 200 to 500, both included.
        return std::min(rule.scoreMin, rule.scoreMax) <= score &&
               score <= std::max(rule.scoreMin, rule.scoreMax);
    case 4:
        return secondPass;
    case 5:
        return true;
    default:
        return false;
    }
}

bool feedbackShows(const FeedbackRule& rule, int32_t score, int32_t minimum, int32_t maximum, bool showAll,
                   bool alreadyShown, bool secondPass) {
    // With showAll set alreadyShown is ignored, so criteria 4 can show in the second pass even
    // after a match.
    if (!showAll && alreadyShown && rule.criteria != 5) return false;
    return feedbackCriteriaHold(rule, score, minimum, maximum, secondPass);
}

} // namespace kx
