// Scoring a finished test from its stored answer blocks: items, questions,
// totals, categories, percentages and display rules.
#include "bank/banksource.h"
#include "kxutils/markup.h"
#include "results/scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kx::ItemKind;

// The value is inserted without escaping, which lets entries nest: blocks, pages and whole lists
// below are built by passing one entry's result as another's value.
std::string entry(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// Marks are written as decimal text, while scores come back as hundredths in integers: "0.5" is
// read as 50. An answer of 1 means selected. Name and results text entries can be appended through
// the last parameter.
std::string button(const std::string& s, const std::string& n, int answer, const std::string& extra = "") {
    return entry("kxButton", entry("buttonType", "0") + entry("buttonMarkIfSelected", s) +
                                 entry("buttonMarkIfNotSelected", n) +
                                 entry("userAnswer", std::to_string(answer)) + extra);
}

// The three marks are for answering true, answering false and leaving the button alone, in that
// order; the stored answers for these are 1, 2 and 0.
std::string trueFalse(const std::string& t, const std::string& f, const std::string& x, int answer) {
    return entry("kxButton", entry("buttonType", "1") + entry("buttonMarkIfTrueSelected", t) +
                                 entry("buttonMarkIfFalseSelected", f) +
                                 entry("buttonMarkIfNoTFSelection", x) +
                                 entry("userAnswer", std::to_string(answer)));
}

// Restriction 0 is free text, 1 a decimal number and 2 a whole number. The marks are fixed at 1
// for correct and 0 otherwise, so a field scores 100 or 0. Accepted answers, and useRange where
// wanted, go in as ready-made entries.
std::string field(int restriction, const std::string& typed, const std::string& answers,
                  const std::string& extra = "") {
    return entry("kxField", entry("editRestriction", std::to_string(restriction)) +
                                entry("FieldMarkIfCorrect", "1") + entry("FieldMarkIfIncorrect", "0") +
                                entry("FieldMarkIfNotSelected", "0") + answers + entry("userAnswer", typed) +
                                extra);
}

// The targets are one string of records, each ended by a semicolon. The answer is the number of
// the slot the item lies on, or -1 for none.
std::string drag(const std::string& targets, int answer, const std::string& notSelected = "0",
                 const std::string& extra = "") {
    return entry("kxDrag", entry("targets", targets) + entry("DragMarkIfNotSelected", notSelected) +
                               entry("userAnswer", std::to_string(answer)) + extra);
}

// A page with some filler so that even a page without blocks is a question.
std::string page(const std::string& body, int numSelections = 0) {
    // The colour and selection entries alone exceed ten characters, the length up to which a page
    // is skipped as no question.
    return entry("bgColour", "clWhite") + entry("numSelections", std::to_string(numSelections)) + body;
}

// Pages are numbered from 0 and lastQuestion is an index, not a count, so an empty vector gives
// -1. Settings such as categories and display rules go into testList, apart from the pages.
kx::TestState testOf(const std::vector<std::string>& pages, const std::string& settings = "") {
    kx::TestState state;
    state.testList = settings;
    for (size_t i = 0; i < pages.size(); ++i)
        state.questionFileList += entry("questionFile" + std::to_string(i), pages[i]) + "\r\n";
    state.lastQuestion = static_cast<int>(pages.size()) - 1;
    state.runState = kx::stateExam;
    return state;
}

// Value initialisation leaves the names empty, so a question scored against this table belongs to
// no category.
const std::array<kx::CategoryTotals, kx::kCategorySlots> kNoCategories{};

kx::ScoredQuestion scoreOne(const std::string& markup) {
    // An empty optional means the markup was not taken as a question. The expectation reports
    // that, and value_or then supplies a blank result so that the caller's checks fail normally
    // instead of reading an empty optional.
    auto q = kx::scoreQuestion(markup, 0, kNoCategories);
    EXPECT_TRUE(q.has_value());
    return q.value_or(kx::ScoredQuestion{});
}

// ---- items ----

struct ItemCase {
    // Marks are in hundredths. The choice is the normalised answer of a button or the slot of a
    // drag item, and stays 0 for fields; the answer is the cleaned text of a field or the label of
    // the target.
    const char* what;
    std::string block;
    ItemKind kind;
    int32_t minimum, maximum, score;
    int32_t choice;
    std::string answer;
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter, so
// a failure names the case by its description.
void PrintTo(const ItemCase& c, std::ostream* os) {
    *os << c.what;
}

class ScoredItems : public ::testing::TestWithParam<ItemCase> {};

// The page holds a single block, so the question's score must equal the item's; this ties item
// marking to the question total in each case.
TEST_P(ScoredItems, MarksAndFacts) {
    const auto& c = GetParam();
    const auto q = scoreOne(page(c.block));
    ASSERT_EQ(q.items.size(), 1u);
    const auto& item = q.items[0];
    EXPECT_EQ(item.kind, c.kind);
    EXPECT_EQ(item.marks.minimum, c.minimum);
    EXPECT_EQ(item.marks.maximum, c.maximum);
    EXPECT_EQ(item.marks.score, c.score);
    EXPECT_EQ(item.choice, c.choice);
    EXPECT_EQ(item.answer, c.answer);
    EXPECT_EQ(q.score, c.score);
    EXPECT_TRUE(q.hasItems);
}

// A record starts with slot number, label and mark. Nowhere carries a mark of 3, yet the expected
// maximum stays at 100: its slot takes no part in the range, though an item lying on it still
// earns 300. An item's score can therefore exceed its maximum.
const std::string kTargets = "0,Paris,1,100,50,80,30;1,Rome,0,300,50,80,30;2,Nowhere,3,100,40,100,40;";

// The range spans the possible marks and does not depend on the answer: a plain button with 1 and
// 0.5 has minimum 50 and maximum 100. True/false answers other than 0 and 1 are normalised to 2,
// false, while a plain button counts as selected just for 1. Typed numbers lose leading zeros, so
// "005" becomes "5" and falls within 10 to 1 read as 1 to 10. An unset drag slot keeps its number
// as the choice but scores 0, not the not-selected mark of 50.
INSTANTIATE_TEST_SUITE_P(
    Finish, ScoredItems,
    ::testing::Values(
        ItemCase{"plain selected", button("1", "0", 1), ItemKind::PlainButton, 0, 100, 100, 1, ""},
        ItemCase{"plain not selected", button("1", "0", 0), ItemKind::PlainButton, 0, 100, 0, 0, ""},
        ItemCase{"plain answer 2 is not selected", button("1", "0.5", 2), ItemKind::PlainButton, 50, 100, 50,
                 0, ""},
        ItemCase{"true/false none", trueFalse("2", "-1", "0.5", 0), ItemKind::TrueFalseButton, -100, 200, 50,
                 0, ""},
        ItemCase{"true/false true", trueFalse("2", "-1", "0.5", 1), ItemKind::TrueFalseButton, -100, 200, 200,
                 1, ""},
        ItemCase{"true/false false", trueFalse("2", "-1", "0.5", 2), ItemKind::TrueFalseButton, -100, 200,
                 -100, 2, ""},
        ItemCase{"true/false above 2 reads false", trueFalse("2", "-1", "0.5", 3), ItemKind::TrueFalseButton,
                 -100, 200, -100, 2, ""},
        ItemCase{"true/false negative reads false", trueFalse("2", "-1", "0.5", -4),
                 ItemKind::TrueFalseButton, -100, 200, -100, 2, ""},
        ItemCase{"button of unknown type",
                 entry("kxButton", entry("buttonType", "4") + entry("buttonMarkIfSelected", "7") +
                                       entry("userAnswer", "1")),
                 ItemKind::OtherButton, 0, 0, 0, 0, ""},
        ItemCase{"text field trimmed, single blanks, lower case",
                 field(0, "  New   YORK ", entry("FieldAnswer1", "new york")), ItemKind::Field, 0, 100, 100,
                 0, "new york"},
        ItemCase{"empty field scores not-selected even above wrong",
                 entry("kxField", entry("FieldMarkIfCorrect", "1") + entry("FieldMarkIfIncorrect", "-1") +
                                      entry("FieldMarkIfNotSelected", "0") + entry("userAnswer", "  ")),
                 ItemKind::Field, -100, 100, 0, 0, ""},
        ItemCase{"whole-number range in either order",
                 field(2, "005",
                       entry("FieldAnswer1", "10") + entry("FieldAnswer2", "1") + entry("useRange", "1")),
                 ItemKind::Field, 0, 100, 100, 0, "5"},
        ItemCase{
            "decimal range with an empty end accepts nothing",
            field(1, "1", entry("FieldAnswer1", "1") + entry("FieldAnswer2", "") + entry("useRange", "1")),
            ItemKind::Field, 0, 100, 0, 0, "1"},
        ItemCase{"drag on a target", drag(kTargets, 0), ItemKind::Drag, 0, 100, 100, 0, "Paris"},
        ItemCase{"drag on no target", drag(kTargets, -1, "0.5"), ItemKind::Drag, 0, 100, 50, -1, ""},
        ItemCase{"drag on a slot that takes no part earns its mark", drag(kTargets, 2), ItemKind::Drag, 0,
                 100, 300, 2, "Nowhere"},
        ItemCase{"drag on an unset slot scores 0", drag(kTargets, 7, "0.5"), ItemKind::Drag, 0, 100, 0, 7,
                 ""},
        ItemCase{"drag beyond the table scores 0", drag(kTargets, 100000, "0.5"), ItemKind::Drag, 0, 100, 0,
                 100000, ""},
        ItemCase{"drag with a missing answer is on none",
                 entry("kxDrag", entry("targets", kTargets) + entry("DragMarkIfNotSelected", "0.5")),
                 ItemKind::Drag, 0, 100, 50, -1, ""}));

// Names and results texts have three states that must stay apart: the blank marker gives nullopt,
// a missing entry gives an empty string, and other text is returned as it is. A caller that
// treated nullopt and "" alike would lose the difference.
TEST(Scoring, NamesAndResultsTexts) {
    const std::string blank(kx::kEmptySentinel);
    const auto q =
        scoreOne(page(entry("ResultsText", "Capitals") + entry("error", "oops") +
                      button("1", "0", 1, entry("ButtonName", blank) + entry("buttonResultsText", "pick")) +
                      field(2, "7", "", entry("FieldName", "Age")) +
                      drag(kTargets, 1, "0", entry("DragResultsText", blank))));
    EXPECT_EQ(q.resultsText, "Capitals");
    EXPECT_EQ(q.error, "oops");
    ASSERT_EQ(q.items.size(), 3u);
    EXPECT_EQ(q.items[0].name, std::nullopt); // the blank marker: absent
    EXPECT_EQ(q.items[0].resultsText, "pick");
    EXPECT_EQ(q.items[1].name, "Age");
    EXPECT_EQ(q.items[1].resultsText, ""); // missing: present and empty
    EXPECT_EQ(q.items[1].editRestriction, 2);
    EXPECT_EQ(q.items[2].resultsText, std::nullopt);
    EXPECT_EQ(q.items[2].answer, "Rome");

    // The question's own results text follows the same rule as those of its items.
    EXPECT_EQ(scoreOne(page(entry("ResultsText", blank))).resultsText, std::nullopt);
    EXPECT_EQ(scoreOne(page("")).resultsText, "");
}

// The markup deliberately starts with the drag item and ends with a button. Items are grouped by
// kind whatever their place in the page, and the two buttons keep their order in it.
TEST(Scoring, ItemsComeButtonsThenFieldsThenDragItems) {
    const auto q = scoreOne(
        page(drag(kTargets, 0) + field(0, "a", "") + button("1", "0", 1) + trueFalse("1", "0", "0", 1)));
    ASSERT_EQ(q.items.size(), 4u);
    EXPECT_EQ(q.items[0].kind, ItemKind::PlainButton);
    EXPECT_EQ(q.items[1].kind, ItemKind::TrueFalseButton);
    EXPECT_EQ(q.items[2].kind, ItemKind::Field);
    EXPECT_EQ(q.items[3].kind, ItemKind::Drag);
}

// ---- questions and block walks ----

TEST(Scoring, ShortPagesAreSkippedAndPagesWithoutItemsAddNothing) {
    // Ten characters are too short and eleven are enough. The second page is therefore a question
    // although it holds no item.
    auto state = testOf({"0123456789", "0123456789A", page(button("1", "0", 1))});
    const auto r = kx::scoreTest(state);
    ASSERT_EQ(r.questions.size(), 2u);
    // The index is the page's number in the list, not its position in the results, so skipping
    // page 0 leaves the first result with index 1.
    EXPECT_EQ(r.questions[0].index, 1);
    EXPECT_FALSE(r.questions[0].hasItems);
    EXPECT_EQ(r.questions[1].index, 2);
    EXPECT_EQ(r.totals.score, 100);
    EXPECT_EQ(r.totals.items, 1);
}

TEST(Scoring, OnlyQuestionsUpToTheLastOne) {
    auto state = testOf({page(button("1", "0", 1)), page(button("2", "0", 1))});
    // The second page is present but lies past the last question, so its 200 is left out.
    state.lastQuestion = 0;
    EXPECT_EQ(kx::scoreTest(state).totals.score, 100);
    state.lastQuestion = -1;
    EXPECT_TRUE(kx::scoreTest(state).questions.empty());
    // No int exceeds this value, so a loop testing q <= lastQuestion could not end properly; the
    // work has to follow the pages present. Both then count, 100 + 200.
    state.lastQuestion = 2147483647; // far beyond the list: only what is there counts
    EXPECT_EQ(kx::scoreTest(state).totals.score, 300);
}

TEST(Scoring, ShortBlocks) {
    // A button block under 30 characters is skipped and later ones count; a
    // field or drag block under 5 ends its kind.
    const auto q = scoreOne(page(entry("kxButton", "<userAnswer>1</userAnswer>") + button("1", "0", 1) +
                                 entry("kxField", "abcde") + entry("kxField", "") + field(0, "x", "") +
                                 entry("kxDrag", "tiny") + drag(kTargets, 0)));
    // The first button block is 26 characters long and is passed over, so the 100 marks come from
    // the second. The empty field block ends the fields before the one with "x" is reached, and
    // the four characters of "tiny" end the drag items before the valid one.
    EXPECT_EQ(q.buttons, 1);
    EXPECT_EQ(q.fields, 1); // a block of 5 characters is a field (marked 0)
    EXPECT_EQ(q.drags, 0);
    EXPECT_EQ(q.score, 100);
}

TEST(Scoring, SixtyBlocksOfEachKindAtMost) {
    std::string body;
    // The 61st block of each kind is one too many. The kinds are interleaved, which shows that the
    // limit is counted per kind and not over the page as a whole.
    for (int i = 0; i < 61; ++i)
        body += button("1", "0", 1) + field(0, "yes", entry("FieldAnswer1", "yes")) + drag(kTargets, 0);
    const auto q = scoreOne(page(body));
    EXPECT_EQ(q.buttons, 60);
    EXPECT_EQ(q.fields, 60);
    EXPECT_EQ(q.drags, 60);
    // The surplus blocks add neither score nor maximum: 180 blocks at 100 hundredths give 18000
    // for both.
    EXPECT_EQ(q.score, 180 * 100);
    EXPECT_EQ(q.maximum, 180 * 100);
}

// The last two members are the expected counts after the limit. Fields have no such member because
// their count is expected to stay as it was.
struct CapCase {
    int numSelections;
    int buttons, fields, drags;
    int cappedButtons, cappedDrags;
};

TEST(Scoring, SelectionLimitCapsButtonsAndDragItemsNotFields) {
    // Zero or a negative number means no limit, and a limit above the number of blocks changes
    // nothing. With 1, four buttons and five drag items count as 1 and 1, while the three fields
    // still count as 3.
    const CapCase cases[] = {
        {0, 4, 3, 5, 4, 5}, {1, 4, 3, 5, 1, 1}, {3, 4, 3, 5, 3, 3}, {-2, 4, 3, 5, 4, 5}, {99, 4, 3, 5, 4, 5},
    };
    for (const auto& c : cases) {
        std::string body;
        for (int i = 0; i < c.buttons; ++i)
            body += button("1", "0", 1);
        // Empty fields earn the not-selected mark of 0, so the expected score has just buttons and
        // drag items in it: (4 + 5) * 100 = 900.
        for (int i = 0; i < c.fields; ++i)
            body += field(0, "", "");
        for (int i = 0; i < c.drags; ++i)
            body += drag(kTargets, 0);
        const auto q = scoreOne(page(body, c.numSelections));
        EXPECT_EQ(q.buttons, c.cappedButtons) << c.numSelections;
        EXPECT_EQ(q.fields, c.fields) << c.numSelections;
        EXPECT_EQ(q.drags, c.cappedDrags) << c.numSelections;
        // Marks are not capped: every block counts.
        EXPECT_EQ(q.score, (c.buttons + c.drags) * 100) << c.numSelections;
    }
}

TEST(Scoring, ItemCountOverTheTest) {
    // Three questions with one button each and a question with four, all with numSelections 1.
    const auto one = page(button("1", "0", 1), 1);
    const auto four =
        page(button("1", "0", 1) + button("1", "0", 1) + button("1", "0", 1) + button("1", "0", 0), 1);
    // The limit works on each question before the counts are added: 1 + 1 + 1 + 1 = 4, although
    // the pages hold seven buttons in all.
    EXPECT_EQ(kx::scoreTest(testOf({one, one, one, four})).totals.items, 4);
}

// ---- totals and percentages ----

struct PercentCase {
    // Score, maximum and minimum are hundredths of a mark and the value is hundredths of a
    // percent, so 7500 stands for 75.00 %. The baseline flag decides whether the minimum is
    // subtracted from both score and maximum.
    int32_t score, maximum, minimum;
    bool baseline;
    int32_t value;
    const char* text;
};

TEST(Percentages, FromZeroOrFromTheMinimum) {
    // The value is score * 10000 / maximum, cut towards zero: 100 * 10000 / 300 gives 3333, and
    // the negative case gives -3333. With the baseline, a range of zero has no percentage. The
    // smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
    // int. Subtracting the extreme minimum needs more than 32 bits as well, since 2147483647 +
    // 2147483648 is 4294967295.
    const PercentCase cases[] = {
        {750, 1000, 0, false, 7500, "75.00 %"},
        {200, 400, -400, true, 7500, "75.00 %"}, // (2 + 4) / (4 + 4)
        {200, 400, -400, false, 5000, "50.00 %"},
        {100, 300, 0, false, 3333, "33.33 %"}, // truncated
        {-100, 300, 0, false, -3333, "-33.33 %"},
        {0, 0, 0, false, 0, "0 %"},
        {0, 100, 0, false, 0, "0.00 %"},
        {100, 100, 100, true, 0, "0 %"}, // maximum equals minimum with the baseline
        {100, 100, 100, false, 10000, "100.00 %"},
        // Beyond 2147.48 marks a 32-bit product would overflow.
        {250000, 300000, 0, false, 8333, "83.33 %"},
        {2147483647, 2147483647, 0, false, 10000, "100.00 %"},
        {2147483647, 2147483647, -2147483647 - 1, true, 10000, "100.00 %"},
        {-2147483647 - 1, -2147483647 - 1, 2147483647, true, 10000, "100.00 %"}, // bases beyond 32 bits
        {2147483647, 1, 0, false, 2147483647, "21474836.47 %"},                  // clamped
    };
    for (const auto& c : cases) {
        const auto p = kx::percentageOf(c.score, c.maximum, c.minimum, c.baseline);
        EXPECT_EQ(p.value, c.value) << c.score << "/" << c.maximum << " min " << c.minimum;
        EXPECT_EQ(p.text, c.text) << c.score << "/" << c.maximum << " min " << c.minimum;
        // "0 %" marks a percentage that cannot be formed, while "0.00 %" is a real result of zero.
        // Code that needs to tell them apart should use the flag, because the value is 0 in both.
        EXPECT_EQ(p.defined, std::string(c.text) != "0 %")
            << c.score << "/" << c.maximum << " min " << c.minimum;
    }
}

TEST(Percentages, LargeTotalsOverTheTest) {
    // Thirty questions of 100 marks: 3000 marks in all, 2500 earned.
    std::vector<std::string> pages;
    // The first 25 questions are answered and the last five are not, which gives 2500 of 3000
    // marks.
    for (int i = 0; i < 30; ++i)
        pages.push_back(page(button("100", "0", i < 25 ? 1 : 0)));
    const auto r = kx::scoreTest(testOf(pages));
    EXPECT_EQ(r.totals.score, 250000);
    EXPECT_EQ(r.totals.maximum, 300000);
    // The step 250000 * 10000 is 2500000000, beyond a signed 32-bit integer, so this fails if the
    // product is formed in 32 bits anywhere on the way to the totals.
    EXPECT_EQ(r.totals.percentage.value, 8333);
    EXPECT_EQ(r.totals.percentage.text, "83.33 %");
}

TEST(Percentages, BaselineSettingOverTheTest) {
    const auto pages =
        std::vector<std::string>{page(trueFalse("4", "-4", "0", 0)), page(button("2", "0", 1))};
    // The unanswered true/false button adds 0 to the score, 400 to the maximum and -400 to the
    // minimum; the selected button adds 200, 200 and 0. Without the baseline that is 200 of 600,
    // or 33.33 %.
    const auto plain = kx::scoreTest(testOf(pages));
    EXPECT_EQ(plain.totals.score, 200);
    EXPECT_EQ(plain.totals.maximum, 600);
    EXPECT_EQ(plain.totals.minimum, -400);
    EXPECT_EQ(plain.totals.percentage.value, 3333);
    EXPECT_FALSE(plain.useMinimumBaseline);
    // The setting changes the percentage alone; score, maximum and minimum are still the plain
    // sums.
    const auto based = kx::scoreTest(testOf(pages, entry("UseMinimumAsPercentageBaseline", "1")));
    EXPECT_TRUE(based.useMinimumBaseline);
    EXPECT_EQ(based.totals.percentage.value, 6000); // (2 + 4) / (6 + 4)
}

// ---- categories ----

std::string categories(const std::vector<std::string>& names) {
    // The order of the names matters, because a category's position here becomes its slot in the
    // results.
    std::string list;
    for (const auto& n : names)
        list += entry("kxCategory", n);
    return entry("kxCategories", list);
}

// Membership is stored in the page by name, not by slot number, so the names have to match those
// in the settings.
std::string inCategories(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names)
        list += "<cat>" + n + "</cat>";
    return entry("Categories", list);
}

// A question counts in full for each category it belongs to. Maths gets two buttons and a wrong
// field, 100 of 300; History gets the same two buttons and the drag item, 200 of 300.
TEST(Categories, TotalsByMembership) {
    const auto settings = categories({"Maths", "History", "Art"});
    const auto r = kx::scoreTest(testOf(
        {
            page(inCategories({"History", "Maths"}) + button("1", "0", 1) + button("1", "0", 0)),
            page(inCategories({"Maths"}) + field(0, "x", entry("FieldAnswer1", "y"))),
            page(inCategories({"maths", "Art"})), // no items: counts nowhere
            page(inCategories({"History"}) + drag(kTargets, 0), 1),
        },
        settings));
    ASSERT_TRUE(r.hasCategories());
    EXPECT_EQ(r.categories[0].name, "Maths");
    EXPECT_EQ(r.categories[0].items, 3);
    EXPECT_EQ(r.categories[0].score, 100);
    EXPECT_EQ(r.categories[0].maximum, 300);
    EXPECT_EQ(r.categories[0].percentage.text, "33.33 %");
    EXPECT_EQ(r.categories[1].name, "History");
    EXPECT_EQ(r.categories[1].items, 3);
    EXPECT_EQ(r.categories[1].score, 200);
    EXPECT_EQ(r.categories[1].maximum, 300);
    EXPECT_EQ(r.categories[2].name, "Art");
    // Art is named just by the page without items, so it has nothing to count and its percentage
    // value falls back to 0.
    EXPECT_EQ(r.categories[2].items, 0);
    EXPECT_EQ(r.categories[2].percentage.value, 0);
    // An empty name marks an unused slot after the three that are filled.
    EXPECT_EQ(r.categories[3].name, "");
    EXPECT_EQ(r.questions[0].categories, (std::vector<int>{0, 1})); // slot order, not page order
    // The test total counts a shared question once, 2 + 1 + 0 + 1 = 4, so it is not the sum of the
    // category counts, which is 6.
    EXPECT_EQ(r.totals.items, 4);
}

TEST(Categories, ThirtySlotsAndListRules) {
    std::vector<std::string> names;
    // Two names more than the table has slots for; the surplus must be dropped without writing
    // past slot 29.
    for (int i = 0; i < 32; ++i)
        names.push_back("c" + std::to_string(i));
    auto table = kx::categoryTable(kx::getTagValue(categories(names), "kxCategories"));
    EXPECT_EQ(table[29].name, "c29");
    // An empty entry stops the list.
    table = kx::categoryTable(kx::getTagValue(categories({"a", "", "b"}), "kxCategories"));
    EXPECT_EQ(table[0].name, "a");
    // The third name, "b", is not moved up into the free slot, because reading stops at the empty
    // entry.
    EXPECT_EQ(table[1].name, "");
    EXPECT_EQ(kx::categoryTable("").at(0).name, "");
    // Without categories no question looks for membership.
    const auto r = kx::scoreTest(testOf({page(inCategories({"a"}) + button("1", "0", 1))}));
    // The page does name a category, but the settings define none, so its membership list stays
    // empty.
    EXPECT_FALSE(r.hasCategories());
    EXPECT_TRUE(r.questions[0].categories.empty());
}

// ---- display rules ----

std::string rule(const std::string& cat, int score, int type, const std::string& comp,
                 const std::string& text, int enabled = 1) {
    // Type 0 compares marks and type 1 a percentage. The score is written in whole units and
    // compared in hundredths, so 50 with type 1 is tested as 5000. The category may be empty,
    // which selects the whole test.
    return entry("dRule", entry("oEnabled", std::to_string(enabled)) + entry("oCat", cat) +
                              entry("oScore", std::to_string(score)) + entry("oType", std::to_string(type)) +
                              entry("oComp", comp) + entry("oText", text));
}

// The comparison text must match exactly. "=>" is the accepted spelling of at least, and the more
// usual ">=" is unknown and does not fire, as is the case for a leading blank. Stored rules depend
// on these spellings.
TEST(DisplayRules, Comparisons) {
    struct Case {
        const char* comp;
        bool below, equal, above;
    } cases[] = {
        {"=", false, true, false},   {"!=", true, false, true}, {"<", true, false, false},
        {">", false, false, true},   {"<=", true, true, false}, {"=>", false, true, true},
        {">=", false, false, false}, // not a rule text: never fires
        {"=<", false, false, false}, {"", false, false, false}, {" =", false, false, false},
    };
    // Trying one hundredth below, the same value and one above pins down both sides of the
    // boundary for each text.
    for (const auto& c : cases) {
        EXPECT_EQ(kx::comparisonFires(c.comp, 4999, 5000), c.below) << c.comp;
        EXPECT_EQ(kx::comparisonFires(c.comp, 5000, 5000), c.equal) << c.comp;
        EXPECT_EQ(kx::comparisonFires(c.comp, 5001, 5000), c.above) << c.comp;
    }
}

TEST(DisplayRules, OverATest) {
    // Test: 5.00 of 10.00 marks, 50 %; category Maths 1.00 of 4.00, 25 %.
    const std::string pages[] = {
        page(inCategories({"Maths"}) + button("1", "0", 1) + button("3", "0", 0)),
        page(button("4", "0", 1) + button("2", "0", 0)),
    };
    // Returns the texts of the rules that fired, in order. Maths and Art are defined for each
    // call, so a rule naming any other category has no slot to match.
    auto fired = [&](const std::string& rules, const std::string& extra = "") {
        return kx::scoreTest(testOf({pages[0], pages[1]},
                                    categories({"Maths", "Art"}) + entry("displayRules", rules) + extra))
            .firedRules;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(fired(rule("", 50, 1, "=>", "half or more")), V{"half or more"});
    EXPECT_EQ(fired(rule("", 50, 1, ">=", "never")), V{});
    // Type 0 takes the test's 500 hundredths of a mark against 5 * 100, where a percentage would
    // have been 5000.
    EXPECT_EQ(fired(rule("", 5, 0, "=", "five marks")), V{"five marks"});
    // An unknown category does not disable a rule; it is compared with the whole test instead, and
    // 50 % is below 51.
    EXPECT_EQ(fired(rule("Nobody", 51, 1, "<", "test level")), V{"test level"});
    EXPECT_EQ(fired(rule("Maths", 25, 1, "=", "maths quarter")), V{"maths quarter"});
    EXPECT_EQ(fired(rule("Maths", 1, 0, "=", "maths one mark")), V{"maths one mark"});
    EXPECT_EQ(fired(rule("maths", 25, 1, "=", "case matters")), V{}); // test level: 50 %
    // Art has no items and so no real percentage, but its value of 0 still takes part in the
    // comparison and equals the rule's 0.
    EXPECT_EQ(fired(rule("Art", 0, 1, "=", "empty category")), V{"empty category"});
    EXPECT_EQ(fired(rule("", 50, 1, "=", "off", 0)), V{});
    EXPECT_EQ(fired(rule("", 50, 1, "=", "on", 2)), V{"on"}); // any non-zero enables
    // Each oCat shows at most its first firing rule; others still show.
    EXPECT_EQ(fired(rule("Maths", 10, 1, ">", "first") + rule("Maths", 0, 1, ">", "second") +
                    rule("", 0, 1, ">", "test") + rule("", 0, 1, ">", "test again") +
                    rule("Maths", 0, 1, "<", "not fired") + rule("Art", 0, 1, "=", "art")),
              (V{"first", "test", "art"}));
    // The score compared is never reduced by the minimum, even with the baseline.
    EXPECT_EQ(fired(rule("", 5, 0, "=", "raw score"), entry("UseMinimumAsPercentageBaseline", "1")),
              V{"raw score"});
}

TEST(DisplayRules, FiftyAtMostAndAnEmptyRuleEndsThem) {
    std::string rules;
    // Each rule gets its own category name, because rules sharing one would be cut to the first
    // that fires and the limit of fifty would not be reached.
    for (int i = 0; i < 51; ++i)
        rules += rule("c" + std::to_string(i), 0, 0, "=", "t" + std::to_string(i));
    // Fresh totals are zero and the category table is empty, so each rule falls back to the test's
    // score of 0 and fires on "=" 0.
    const kx::TestTotals totals;
    const auto fired = kx::firedDisplayRules(rules, kNoCategories, totals);
    ASSERT_EQ(fired.size(), 50u);
    EXPECT_EQ(fired.back(), "t49");
    EXPECT_TRUE(
        kx::firedDisplayRules(entry("dRule", "") + rule("", 0, 0, "=", "after"), kNoCategories, totals)
            .empty());
    // oScore is whole marks: 21474837 x 100 is beyond 32 bits and must not wrap.
    EXPECT_TRUE(kx::firedDisplayRules(rule("", 21474837, 0, "<", "big"), kNoCategories, totals).size() == 1);
}

// ---- hostile input ----

TEST(Scoring, HostileInputNeverBreaks) {
    // Twenty digits exceed even an unsigned 64-bit integer, so number parsing itself has to cope
    // with it, not just later arithmetic.
    const std::string huge = "99999999999999999999";
    // 21474836.47 marks are 2147483647 hundredths, the largest int, so adding a second such button
    // would already overflow. The other pages combine negative and huge slots, target records with
    // missing parts, out-of-range answers and nested opening tags.
    auto state = testOf({
        page(button("21474836.47", "0", 1) + button("21474836.47", "0", 1) + button("-21474836.48", "0", 1)),
        page(drag("-5,a,1,0,0,1,1;2147483647,b;0,c,21474836.47,0,0,1,1;", -2147483647 - 1) +
             drag(huge, 2147483647) + entry("kxDrag", "<userAnswer>" + huge + "</userAnswer>xx")),
        page(field(1, huge, entry("FieldAnswer1", huge) + entry("useRange", "1")) +
             field(2, huge, entry("FieldAnswer1", "-" + huge))),
        page(entry("kxButton", "<buttonType>1</buttonType><userAnswer>" + huge + "</userAnswer>")),
        "<kxButton><kxButton></kxButton></kxButton>",
    });
    // One category name looks like a tag itself and the other is empty. The rule's threshold no
    // longer fits 32 bits once it is turned into hundredths.
    state.testList = categories({"<cat>", ""}) + entry("displayRules", rule("", 2147483647, 1, "<", "x"));
    const auto r = kx::scoreTest(state);
    // Odd contents do not disqualify a page: all five are longer than ten characters and so all
    // are questions.
    EXPECT_EQ(r.questions.size(), 5u);
    EXPECT_EQ(r.questions[0].maximum, 2147483647); // saturated, not wrapped
    // Adding the other questions to a maximum that is already at the limit must hold it there.
    EXPECT_EQ(r.totals.maximum, 2147483647);
}

// ---- the question list ----

TEST(QuestionPages, ReadAsTheTagFunctionsWould) {
    // Each list is a case where a single pass could differ from separate tag lookups: 1 against
    // 10, a closing tag before its opening one, a missing close, a leading zero, a page nested in
    // another, duplicates, a broken opening tag and a number too large for an int.
    const std::string lists[] = {
        entry("questionFile0", "zero") + entry("questionFile1", "one") + entry("questionFile10", "ten"),
        "</questionFile1>" + entry("questionFile1", "close tag first") + entry("questionFile0", "z"),
        "<questionFile2>no close" + entry("questionFile01", "leading zero") + entry("questionFile1", "x"),
        entry("questionFile0", "a" + entry("questionFile1", "nested") + "b") +
            entry("questionFile1", "outer"),
        entry("questionFile1", "first") + entry("questionFile1", "second"),
        "<questionFile3<questionFile3>ok</questionFile3>",
        "<questionFile99999999999>x</questionFile99999999999>",
        "",
    };
    for (const auto& list : lists) {
        const auto pages = kx::questionPages(list, 20);
        for (int q = 0; q <= 20; ++q) {
            // The expected text is not written out but taken from getTagValue, so the two ways of
            // reading a list are held to the same answer for each number, including numbers that
            // are absent.
            const std::string expected = kx::getTagValue(list, "questionFile" + std::to_string(q));
            std::string got;
            // A page that was not returned leaves this string empty, which is also what an absent
            // tag must give.
            for (const auto& [index, markup] : pages)
                if (index == q) got = std::string(markup);
            EXPECT_EQ(got, expected) << list << " question " << q;
        }
        // Indices must rise strictly, which rules out a duplicate entry as well as a wrong order.
        for (size_t i = 1; i < pages.size(); ++i)
            EXPECT_LT(pages[i - 1].first, pages[i].first);
    }
}

TEST(QuestionPages, CountingTheQuestionsOfAReopenedList) {
    const std::string longPage = "a page of eleven+";
    // The result is an index and fits lastQuestion directly, so -1 stands for no questions.
    EXPECT_EQ(kx::countedLastQuestion(""), -1);
    EXPECT_EQ(kx::countedLastQuestion(entry("questionFile0", longPage) + entry("questionFile1", longPage)),
              1);
    // Counting stops at a short or missing page, later pages notwithstanding.
    EXPECT_EQ(kx::countedLastQuestion(entry("questionFile0", longPage) +
                                      entry("questionFile1", "0123456789") +
                                      entry("questionFile2", longPage)),
              0);
    // Counting starts at page 0, so a list that lacks it has no questions even though page 1 is
    // long enough.
    EXPECT_EQ(kx::countedLastQuestion(entry("questionFile1", longPage)), -1);
    std::string many;
    for (int i = 0; i < 600; ++i)
        many += entry("questionFile" + std::to_string(i), longPage);
    // Of 600 valid pages 500 are counted, and the last of those has index 499.
    EXPECT_EQ(kx::countedLastQuestion(many), 499);
}

// A bank read from its source folder is scored as stored, and again after the
// candidate's answer is written into the page the way the page stores it.
TEST(Scoring, SampleBankFromItsSource) {
    const auto source = kx::readBankSource(std::string(KX_FIXTURES_DIR) + "/banks/sample");
    // This must stop the test on failure, since the content is dereferenced right after; the
    // source's own error text is shown.
    ASSERT_TRUE(source.content) << source.error;
    kx::TestState state;
    state.testList = source.content->testList;
    // The pages are joined into one tagged list here, because scoring reads that list and not
    // separate pages.
    state.questionFileList = kx::makePageList(source.content->questionPages);
    state.lastQuestion = static_cast<int>(source.content->questionPages.size()) - 1;
    auto r = kx::scoreTest(state);
    ASSERT_EQ(r.questions.size(), source.content->questionPages.size());
    // The stored page has one unselected button: one item, 0 of 100.
    EXPECT_EQ(r.totals.items, 1);
    EXPECT_EQ(r.totals.score, 0);
    EXPECT_EQ(r.totals.maximum, 100);
    EXPECT_EQ(r.totals.percentage.text, "0.00 %");
    ASSERT_EQ(r.questions[0].items.size(), 1u);
    EXPECT_EQ(r.questions[0].items[0].name, "Paris");

    std::string page = kx::getTagValue(state.questionFileList, "questionFile0");
    // The answer lies inside the button block, so the block is taken out and changed on its own
    // before it goes back into the page.
    std::string block = kx::getTagValue(page, "kxButton");
    // Removing the old entry first keeps the page at one button. The new one is appended at the
    // end, which does not disturb any order because it is the single item.
    page = kx::removeTagEntry(page, "kxButton") + "<kxButton>" + kx::setTagValue(block, "userAnswer", "1") +
           "</kxButton>\r\n";
    // The edited page must be put back into the list before scoring again; the local copy has no
    // effect on the state.
    state.questionFileList = kx::setTagValue(state.questionFileList, "questionFile0", page);
    r = kx::scoreTest(state);
    EXPECT_EQ(r.totals.score, 100);
    EXPECT_EQ(r.totals.percentage.text, "100.00 %");
    EXPECT_EQ(r.questions[0].items[0].choice, 1);
}

} // namespace
