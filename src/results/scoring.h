// Scoring a finished test: every stored answer block of every question is
// marked with the answer rules (the finish's reading), summed per question,
// per test and per category, the percentages worked out and the display rules
// evaluated. The result carries every fact the report lines need; building
// the lines and writing the end stamps are the caller's.
#pragma once

#include "layers/answerrules.h"
#include "results/teststate.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

enum class ItemKind {
    PlainButton,
    TrueFalseButton,
    OtherButton, // a "buttonType" other than 0 and 1: counted, marks 0
    Field,
    Drag,
};

struct ScoredItem {
    ItemKind kind = ItemKind::PlainButton;
    // ButtonName, FieldName or DragName; nullopt when it holds the blank
    // marker (a missing entry is an empty name, not an absent one).
    std::optional<std::string> name;
    // buttonResultsText, FieldResultsText or DragResultsText, likewise.
    std::optional<std::string> resultsText;
    ItemMarks marks;
    // Plain button: 1 selected, 0 not. True/false: 0 no choice, 1 true, 2
    // false. Drag item: the stored target index, -1 on none. Field: 0.
    int32_t choice = 0;
    int32_t editRestriction = 0; // fields: 0 text, 1 decimal, 2 whole number (as stored)
    // Field: the answer as the report shows it, empty when nothing was typed.
    // Drag item: the name of the target it lies on.
    std::string answer;
};

struct ScoredQuestion {
    int index = 0; // 0-based; the report shows index + 1
    // ResultsText; nullopt when it holds the blank marker.
    std::optional<std::string> resultsText;
    std::string error;             // the report shows it when longer than 2 characters
    std::vector<ScoredItem> items; // buttons, then fields, then drag items
    int32_t score = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    // Counts of answer items; buttons and drag items capped at numSelections
    // when that is above 0.
    int32_t buttons = 0;
    int32_t fields = 0;
    int32_t drags = 0;
    bool hasItems = false;
    std::vector<int> categories; // slots of the category table it counts towards
    int32_t itemCount() const { return buttons + fields + drags; }
};

struct Percentage {
    int32_t value = 0;    // hundredths of a percent
    std::string text;     // value as a mark followed by " %"; "0 %" for a zero base
    bool defined = false; // false when the base (maximum, less the minimum with the baseline) was 0
};

struct CategoryTotals {
    std::string name; // empty: a free slot
    int32_t score = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t items = 0;
    Percentage percentage{0, "0 %"}; // stays 0 without answer items
};

inline constexpr int kCategorySlots = 30;
inline constexpr int kDisplayRuleLimit = 50;

struct TestTotals {
    int32_t score = 0;
    int32_t maximum = 0;
    int32_t minimum = 0;
    int32_t items = 0;
    Percentage percentage{0, "0 %"};
};

struct FinishResult {
    std::vector<ScoredQuestion> questions; // pages longer than 10 characters, in index order
    TestTotals totals;
    std::array<CategoryTotals, kCategorySlots> categories; // list order, named slots first
    std::vector<std::string> firedRules; // oText of each display rule that fired, in list order
    bool useMinimumBaseline = false;     // UseMinimumAsPercentageBaseline was 1
    bool hasCategories() const { return !categories[0].name.empty(); }
};

FinishResult scoreTest(const TestState& state);

// ---- the steps of scoreTest, each usable alone ----

// Scores one question page (nullopt for a page of 10 characters or fewer).
// The category table gives the named slots to look for; it is not changed.
std::optional<ScoredQuestion> scoreQuestion(std::string_view page, int index,
                                            const std::array<CategoryTotals, kCategorySlots>& categories);

// The category table from a "kxCategories" list: names fill the slots from
// the first, up to 30.
std::array<CategoryTotals, kCategorySlots> categoryTable(std::string_view categoryList);

// (score - minimum) / (maximum - minimum) with the baseline, score / maximum
// without, in hundredths of a percent, truncated toward zero. Computed in 64
// bits, so totals beyond 2147.48 marks come out right; a result beyond 32
// bits is clamped.
Percentage percentageOf(int32_t score, int32_t maximum, int32_t minimum, bool useMinimumBaseline);

// One display-rule comparison: "=", "!=", "<", ">", "<=", "=>"; any other
// text (">=" too) never fires.
bool comparisonFires(std::string_view oComp, int64_t value, int64_t threshold);

// The oText of every display rule of the "displayRules" list that fires, at
// most one per oCat, in list order.
std::vector<std::string> firedDisplayRules(std::string_view displayRules,
                                           const std::array<CategoryTotals, kCategorySlots>& categories,
                                           const TestTotals& totals);

} // namespace kx
