/*
 * Marks a finished test from its stored markup and returns the facts as a FinishResult, leaving
 * the TestState unchanged. Each question page is cut into answer blocks, each block becomes a
 * ScoredItem, and the marks are summed and capped per question before they flow into the test
 * totals and the question's categories. Percentages need the complete sums, and display rules need
 * the percentages, so those steps come last and in that order. Marks and percentages are both held
 * in hundredths.
 */
#include "results/scoring.h"

#include "kxutils/markup.h"
#include "layers/markcap.h"

#include <algorithm>
#include <limits>

namespace kx {

namespace {

// Pages this short hold no question.
constexpr size_t kShortestPage = 10;

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Sums saturate instead of wrapping: hostile marks must not turn a total over.
void addTo(int32_t& sum, int32_t value) {
    sum = clamp32(int64_t(sum) + value);
}

void addMarks(int32_t& score, int32_t& maximum, int32_t& minimum, const ItemMarks& m) {
    addTo(score, m.score);
    addTo(maximum, m.maximum);
    addTo(minimum, m.minimum);
}

std::optional<std::string> optionalText(std::string_view block, std::string_view tag) {
    std::string value = getTagValue(block, tag);
    if (value == kEmptySentinel) return std::nullopt;
    return value;
}

// A numSelections of 0 or less means no cap. Only the count of items is lowered: with five buttons
// and numSelections 2 the question counts as 2 items, while the marks of all five are still
// summed.
void capAtSelections(int32_t& count, int32_t numSelections) {
    if (numSelections > 0 && count > numSelections) count = numSelections;
}

ScoredItem scoreButton(std::string_view block) {
    ScoredItem item;
    const int32_t answer = storedButtonAnswer(block);
    switch (buttonType(block)) {
    case kPlainButton:
        item.kind = ItemKind::PlainButton;
        item.choice = answer == 1 ? 1 : 0;
        break;
    case kTrueFalseButton:
        item.kind = ItemKind::TrueFalseButton;
        // Any stored answer other than 0 and 1, a negative one included, is reported as false.
        item.choice = answer == 0 ? 0 : answer == 1 ? 1 : 2;
        break;
    default:
        item.kind = ItemKind::OtherButton;
        break;
    }
    item.marks = buttonMarks(block, answer, Reading::Finish);
    item.name = optionalText(block, "ButtonName");
    item.resultsText = optionalText(block, "buttonResultsText");
    return item;
}

ScoredItem scoreField(std::string_view block) {
    ScoredItem item;
    item.kind = ItemKind::Field;
    // The stored text is read once, so the marks and the answer shown in the report rest on the
    // same input.
    const std::string typed = storedFieldAnswer(block);
    item.marks = fieldMarks(block, typed);
    item.editRestriction = fieldRestriction(block);
    item.answer = fieldShownAnswer(block, typed);
    item.name = optionalText(block, "FieldName");
    item.resultsText = optionalText(block, "FieldResultsText");
    return item;
}

ScoredItem scoreDrag(std::string_view block) {
    ScoredItem item;
    item.kind = ItemKind::Drag;
    const DragTargets targets = parseTargets(getTagValue(block, "targets"));
    const int32_t answer = storedDragAnswer(block);
    item.marks = dragMarks(targets, dragNotSelectedMark(block), answer, Reading::Finish);
    // Negative answers are folded into -1 for the report only; the marks and the target name are
    // worked out from the stored number.
    item.choice = answer < 0 ? -1 : answer;
    item.answer = dragTargetName(targets, answer);
    item.name = optionalText(block, "DragName");
    item.resultsText = optionalText(block, "DragResultsText");
    return item;
}

} // namespace

// Names are packed from slot 0 without gaps, so an empty first slot means there are no categories;
// scoreQuestion and hasCategories rely on that. Each name read is taken out of the working copy,
// which lets the next read find the one after it.
std::array<CategoryTotals, kCategorySlots> categoryTable(std::string_view categoryList) {
    std::array<CategoryTotals, kCategorySlots> table{};
    std::string list(categoryList);
    int next = 0;
    for (int i = 0; i < kCategorySlots; ++i) {
        std::string name = getTagValue(list, "kxCategory");
        // An empty entry is never removed, so it hides every later one.
        if (name.empty()) break;
        list = removeTagEntry(list, "kxCategory");
        table[static_cast<size_t>(next++)].name = std::move(name);
    }
    return table;
}

// With score 750, maximum 1000, minimum -200 and the baseline, this is 950 x 10000 / 1200 = 7916,
// or 79.16 percent; without the baseline it is 7500. The subtraction is done in 64 bits too, so a
// negative minimum cannot overflow it.
Percentage percentageOf(int32_t score, int32_t maximum, int32_t minimum, bool useMinimumBaseline) {
    int64_t s = score;
    int64_t m = maximum;
    if (useMinimumBaseline) {
        s -= minimum;
        m -= minimum;
    }
    // Leaves defined at false, which tells this 0 from a real result of 0.
    if (m == 0) return {0, "0 %"};
    // 64 bits: S x 10000 overflows 32 bits from 2147.48 marks on.
    const int32_t p = clamp32(s * 10000 / m);
    return {p, hundredthsToText(p) + " %", true};
}

// The value stands on the left: "<" with value 4900 and threshold 5000 fires. The text must match
// exactly, without surrounding spaces.
bool comparisonFires(std::string_view oComp, int64_t value, int64_t threshold) {
    if (oComp == "=") return value == threshold;
    if (oComp == "!=") return value != threshold;
    if (oComp == "<") return value < threshold;
    if (oComp == ">") return value > threshold;
    if (oComp == "<=") return value <= threshold;
    if (oComp == "=>") return value >= threshold; // stored as "=>"; ">=" is not a rule text
    return false;
}

std::vector<std::string> firedDisplayRules(std::string_view displayRules,
                                           const std::array<CategoryTotals, kCategorySlots>& categories,
                                           const TestTotals& totals) {
    std::vector<std::string> texts;
    std::string fired; // "<uCat>" + oCat + "</uCat>" of every rule that fired
    std::string list(displayRules);
    // The limit counts rules read, so disabled and skipped ones use it up as well.
    for (int i = 0; i < kDisplayRuleLimit; ++i) {
        const std::string rule = getTagValue(list, "dRule");
        if (rule.empty()) break;
        // Must come before the continue statements below, or a skipped rule would be read again on
        // every remaining turn.
        list = removeTagEntry(list, "dRule");

        if (getTagInt(rule, "oEnabled", 0) == 0) continue;
        const std::string category = getTagValue(rule, "oCat");
        const std::string marker = "<uCat>" + category + "</uCat>";
        // Only a rule that fired leaves its marker, so a later rule for the same category still
        // gets its chance when the earlier ones did not fire.
        if (fired.find(marker) != std::string::npos) continue;

        // Stays null when the rule names no category or one that is not in the table; the rule is
        // then measured against the whole test.
        const CategoryTotals* slot = nullptr;
        for (const auto& c : categories)
            if (!c.name.empty() && c.name == category) {
                slot = &c;
                break;
            }
        const bool byPercentage = getTagInt(rule, "oType", 0) == 1;
        // oScore is in whole marks or percent: 50 becomes 5000 to match the hundredths it is
        // compared with. Widening before the multiplication keeps large values from overflowing.
        const int64_t threshold = int64_t(getTagInt(rule, "oScore", 0)) * 100;
        int64_t value;
        if (slot)
            value = byPercentage ? slot->percentage.value : slot->score;
        else
            value = byPercentage ? totals.percentage.value : totals.score;

        if (comparisonFires(getTagValue(rule, "oComp"), value, threshold)) {
            fired += marker;
            texts.push_back(getTagValue(rule, "oText"));
        }
    }
    return texts;
}

std::optional<ScoredQuestion> scoreQuestion(std::string_view page, int index,
                                            const std::array<CategoryTotals, kCategorySlots>& categories) {
    if (page.size() <= kShortestPage) return std::nullopt;
    ScoredQuestion q;
    q.index = index;
    q.resultsText = optionalText(page, "ResultsText");
    q.error = getTagValue(page, "error");
    const int32_t numSelections = getTagInt(page, "numSelections", 0);

    // One copy, walked kind after kind, as the finish reads the page.
    std::string rest(page);
    for (const auto& block : takeAnswerBlocks(rest, AnswerKind::Button, Reading::Finish)) {
        q.items.push_back(scoreButton(block));
        ++q.buttons;
    }
    capAtSelections(q.buttons, numSelections);
    for (const auto& block : takeAnswerBlocks(rest, AnswerKind::Field, Reading::Finish)) {
        q.items.push_back(scoreField(block));
        ++q.fields;
    }
    for (const auto& block : takeAnswerBlocks(rest, AnswerKind::Drag, Reading::Finish)) {
        q.items.push_back(scoreDrag(block));
        ++q.drags;
    }
    capAtSelections(q.drags, numSelections);

    q.hasItems = !q.items.empty();
    for (const auto& item : q.items)
        addMarks(q.score, q.maximum, q.minimum, item.marks);
    // The cap is read from the untouched page, not from the copy the blocks were taken from. It is
    // applied before the question reaches any total, so test and category sums hold capped marks.
    if (q.hasItems) applyMarkCap(pageMarkCap(page), q.score, q.minimum, q.maximum);

    if (q.hasItems && !categories[0].name.empty()) {
        const std::string membership = getTagValue(page, "Categories");
        for (int i = 0; i < kCategorySlots; ++i) {
            const auto& name = categories[static_cast<size_t>(i)].name;
            if (name.empty()) continue;
            // The surrounding tags make this a whole-name match: "Art" is not found in an entry
            // for "Arts". A question can belong to several categories.
            if (membership.find("<cat>" + name + "</cat>") != std::string::npos) q.categories.push_back(i);
        }
    }
    return q;
}

FinishResult scoreTest(const TestState& state) {
    FinishResult result;
    result.useMinimumBaseline = getTagInt(state.testList, "UseMinimumAsPercentageBaseline", 0) == 1;
    result.categories = categoryTable(getTagValue(state.testList, "kxCategories"));

    for (const auto& [index, page] : questionPages(state.questionFileList, state.lastQuestion)) {
        auto q = scoreQuestion(page, index, result.categories);
        if (!q) continue;
        // A page without answer items is still kept in the questions for the report, but adds
        // nothing to the sums.
        if (q->hasItems) {
            auto& t = result.totals;
            addMarks(t.score, t.maximum, t.minimum, {q->minimum, q->maximum, q->score});
            addTo(t.items, q->itemCount());
            for (const int slot : q->categories) {
                // A question counts in full for each of its categories, so the category sums
                // together can exceed the test totals.
                auto& c = result.categories[static_cast<size_t>(slot)];
                addMarks(c.score, c.maximum, c.minimum, {q->minimum, q->maximum, q->score});
                addTo(c.items, q->itemCount());
            }
        }
        result.questions.push_back(std::move(*q));
    }

    auto& t = result.totals;
    t.percentage = percentageOf(t.score, t.maximum, t.minimum, result.useMinimumBaseline);
    // A named category without items keeps its initial "0 %" with defined false. A display rule on
    // it still compares, with the value 0.
    for (auto& c : result.categories)
        if (!c.name.empty() && c.items > 0)
            c.percentage = percentageOf(c.score, c.maximum, c.minimum, result.useMinimumBaseline);

    result.firedRules = firedDisplayRules(getTagValue(state.testList, "displayRules"), result.categories, t);
    return result;
}

} // namespace kx
