// Marking rules of answer buttons, fields and drag items, in both readings
// where the page and the finish differ.
#include "kxutils/markup.h"
#include "layers/answerrules.h"
#include "layers/pageblocks.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

namespace {

using kx::ItemMarks;
using kx::Reading;

// Checks how answers to buttons, fields and drag items are marked, which answer the cheat display
// picks, and how the answer blocks are taken out of a page. Small helpers build blocks of tag
// markup, the kx functions judge them, and the tests compare minimum, maximum and score in
// hundredths of a mark. Where the page and the finish treat odd input differently, a case holds
// the expected result of both readings. The random tests check faster one-pass code against
// repeated tag reads, or one reading against the other, from fixed seeds so that a failure can be
// repeated.
std::string entry(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// The three checks do not stop at the first failure, so one wrong case shows all its numbers.
// Expected values are hundredths: a mark of "1" in the markup is 100 here.
void expectMarks(const ItemMarks& got, int32_t minimum, int32_t maximum, int32_t score,
                 const std::string& what) {
    EXPECT_EQ(got.minimum, minimum) << what;
    EXPECT_EQ(got.maximum, maximum) << what;
    EXPECT_EQ(got.score, score) << what;
}

// ---- buttons ----

std::string plainButton(const std::string& s, const std::string& n) {
    // The first mark is for answer 1 and the second for an answer that does not select the button.
    // The order matters to callers, since both are plain strings.
    return entry("buttonType", "0") + entry("buttonMarkIfSelected", s) + entry("buttonMarkIfNotSelected", n);
}

// The marks are for answer 1 (true), answer 2 (false) and answer 0 (no choice), in this order.
std::string trueFalseButton(const std::string& t, const std::string& f, const std::string& x) {
    return entry("buttonType", "1") + entry("buttonMarkIfTrueSelected", t) +
           entry("buttonMarkIfFalseSelected", f) + entry("buttonMarkIfNoTFSelection", x);
}

// Minimum and maximum are held once because they depend on the block alone and must be equal in
// both readings; only the score may differ.
struct ButtonCase {
    std::string block;
    int32_t answer;
    int32_t minimum, maximum, pageScore, finishScore;
};

TEST(ButtonRules, MarksInBothReadings) {
    // The limits span the marks a block can give, whatever was answered: "-0.5" and "0.25" give
    // -50 to 25. An empty mark counts as 0, and a type that is no number is taken as type 0. For
    // answer 3 the page gives 0 and not the 50 of the no-choice mark, so an odd answer is not the
    // same as no answer.
    const ButtonCase cases[] = {
        {plainButton("1", "0"), 1, 0, 100, 100, 100},
        {plainButton("1", "0"), 0, 0, 100, 0, 0},
        {plainButton("1", "1"), 1, 100, 100, 100, 100},
        {plainButton("-0.5", "0.25"), 1, -50, 25, -50, -50},
        {plainButton("2", "0"), 7, 0, 200, 0, 0}, // only 1 is selected
        {plainButton("", ""), 1, 0, 0, 0, 0},
        {trueFalseButton("2", "-1", "0"), 0, -100, 200, 0, 0},
        {trueFalseButton("2", "-1", "0"), 1, -100, 200, 200, 200},
        {trueFalseButton("2", "-1", "0"), 2, -100, 200, -100, -100},
        // An answer above 2 (or below 0): the page earns nothing, the finish reads "false".
        {trueFalseButton("2", "-1", "0.5"), 3, -100, 200, 0, -100},
        {trueFalseButton("2", "-1", "0.5"), -1, -100, 200, 0, -100},
        // Unknown types mark 0 in both readings.
        {entry("buttonType", "2") + entry("buttonMarkIfSelected", "5"), 1, 0, 0, 0, 0},
        {entry("buttonType", "x") + entry("buttonMarkIfSelected", "5"), 1, 0, 500, 500,
         500}, // reads as plain
    };
    for (const auto& c : cases) {
        const std::string what = c.block + " answer " + std::to_string(c.answer);
        expectMarks(kx::buttonMarks(c.block, c.answer, Reading::Page), c.minimum, c.maximum, c.pageScore,
                    what + " page");
        expectMarks(kx::buttonMarks(c.block, c.answer, Reading::Finish), c.minimum, c.maximum, c.finishScore,
                    what + " finish");
    }
}

TEST(ButtonRules, TickOnlyWhenTheBestCanBeMissed) {
    EXPECT_TRUE(kx::earnsTick(kx::buttonMarks(plainButton("1", "0"), 1, Reading::Page)));
    EXPECT_FALSE(kx::earnsTick(kx::buttonMarks(plainButton("1", "0"), 0, Reading::Page)));
    // This button gives 100 whether selected or not, so minimum equals maximum and full marks
    // prove nothing: no tick.
    EXPECT_FALSE(kx::earnsTick(kx::buttonMarks(plainButton("1", "1"), 1, Reading::Page)));
}

// The result uses the stored answer numbers: 0 for nothing selected, 1 for selected or true, 2 for
// false. With marks 0, 0, 0 the tie of true and false goes to false, and false then fails to beat
// no choice, which leaves 0. The order of these two comparisons therefore decides the result.
TEST(ButtonRules, CheatShowsTheBestAnswer) {
    struct Case {
        std::string block;
        int32_t best;
    } cases[] = {
        {plainButton("1", "0"), 1},
        {plainButton("1", "1"), 0}, // selecting must earn strictly more
        {plainButton("0", "1"), 0},
        {trueFalseButton("1", "0", "0"), 1},
        {trueFalseButton("1", "1", "0"), 2}, // a tie of true and false shows false
        {trueFalseButton("1", "0", "1"), 1}, // true wins a tie with no choice
        {trueFalseButton("0", "1", "1"), 0}, // false must beat no choice
        {trueFalseButton("0", "0", "0"), 0},
        {trueFalseButton("0", "0", "1"), 0},
        {entry("buttonType", "5") + entry("buttonMarkIfSelected", "1"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::buttonCheatAnswer(c.block), c.best) << c.block;
}

// ---- fields ----

std::string field(int restriction, std::initializer_list<std::string> answers, bool range = false) {
    // The block gives 200 for a correct answer and 0 otherwise.
    std::string block = entry("editRestriction", std::to_string(restriction)) +
                        entry("FieldMarkIfCorrect", "2") + entry("FieldMarkIfIncorrect", "0") +
                        entry("FieldMarkIfNotSelected", "0");
    // The tag is written only for a range, so the other cases also cover a block where useRange is
    // absent.
    if (range) block += entry("useRange", "1");
    int k = 1;
    // Answers are numbered from 1 in list order. An empty string still writes its tag pair, so it
    // takes up a number.
    for (const auto& a : answers)
        block += entry("FieldAnswer" + std::to_string(k++), a);
    return block;
}

struct FieldCase {
    std::string block;
    std::string typed;
    bool correct;
};

TEST(FieldRules, JudgesTypedAnswers) {
    const std::string empty(kx::kEmptySentinel);
    // The literals with \xC9 and \xE9 are split because the letter c after them is a hex digit and
    // would be read as part of the escape. Range ends may stand in either order and both belong to
    // the range: "1.5" and "1" accept 1, 1.25 and 1.5 but not 1.51. Text without digits is 0 for a
    // decimal field, so "abc" matches "0". In a whole-number field it is no number, and so "abc"
    // is wrong even in a range from -2147483648 to 0.
    const FieldCase cases[] = {
        // Text: trimmed, single blanks, any letter case; accepted answers keep their blanks.
        {field(0, {"new york"}), "  New   York ", true},
        {field(0, {"new  york"}), "  New   York ", false},
        {field(0, {"  Paris "}), "paris", true},
        {field(0, {"", "Rome"}), "rome", true},
        {field(0, {"Rome"}), "", false},
        {field(0, {"Rome"}), "   ", false},
        {field(0, {"\xC9"
                   "cole"}),
         "\xE9"
         "COLE",
         true}, // accented capitals lower-case too
        {field(0, {"r\xF4le"}), "R\xD4LE", true},
        {field(0, {empty, "Lima"}), empty, false}, // the blank marker is no accepted answer
        {field(7, {"abc"}), "ABC", true},          // unknown restrictions are text
        {field(0, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
                   "12", "13", "14", "15", "16", "17", "18", "19", "20", "21"}),
         "20", true},
        {field(0, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
                   "12", "13", "14", "15", "16", "17", "18", "19", "20", "21"}),
         "21", false}, // twenty accepted answers at most
        // Decimal: exact fixed point.
        {field(1, {"2.5"}), "2.50", true},
        {field(1, {"x", "02.5"}), "2.5", true},
        {field(1, {"2.5"}), "2.51", false},
        {field(1, {"2.5"}), "abc", false}, // no digits reads as 0
        {field(1, {"0"}), "abc", true},
        {field(1, {empty}), "-45646", false}, // the blank marker is not -45646
        {field(1, {"1.5", "1"}, true), "1.25", true},
        {field(1, {"1.5", "1"}, true), "1.5", true},
        {field(1, {"1.5", "1"}, true), "1", true},
        {field(1, {"1.5", "1"}, true), "1.51", false},
        {field(1, {"1", ""}, true), "1", false},                      // an empty end accepts nothing
        {field(1, {"1", empty}, true), "1", false},                   // nor does a blank one
        {field(1, {"-9999999", "9999999"}, true), "12345678", false}, // too many digits: not a number
        // Whole numbers.
        {field(2, {"7"}), "007", true},
        {field(2, {"7"}), "7.0", false},
        {field(2, {"10", "1"}, true), "5", true},
        {field(2, {"10", "1"}, true), "11", false},
        {field(2, {"-2147483648", "0"}, true), "abc", false},
        {field(2, {"-2147483647", "0"}, true), "-2147483647", true},
        {field(2, {"1", "x"}, true), "1", false},
        {field(2, {"x", "-3"}), "-3", true},
        {field(2, {"5"}), "99999999999", false},
    };
    // The typed text is printed in brackets so that leading and trailing blanks can be seen in a
    // failure.
    for (const auto& c : cases)
        EXPECT_EQ(kx::fieldAnswerCorrect(c.block, c.typed), c.correct)
            << c.block << " typed [" << c.typed << "]";
}

// The block has no editRestriction, and "YES" still matches "yes", so a missing restriction is
// judged as text. The limits take in all three marks: the lowest of 2, -1 and 0.5 gives -100 and
// the highest 200. An answer of blanks counts as not selected and earns 50, although "no" costs
// 100.
TEST(FieldRules, Marks) {
    const std::string block = entry("FieldMarkIfCorrect", "2") + entry("FieldMarkIfIncorrect", "-1") +
                              entry("FieldMarkIfNotSelected", "0.5") + entry("FieldAnswer1", "yes");
    expectMarks(kx::fieldMarks(block, "yes"), -100, 200, 200, "correct");
    expectMarks(kx::fieldMarks(block, "no"), -100, 200, -100, "wrong");
    expectMarks(kx::fieldMarks(block, "  "), -100, 200, 50, "empty scores not-selected, even above wrong");
    EXPECT_FALSE(kx::earnsTick(kx::fieldMarks(block, "no")));
    EXPECT_TRUE(kx::earnsTick(kx::fieldMarks(block, "YES")));
}

// The shown form follows the restriction. Text is trimmed, its blanks joined and its letters
// lowered; a whole number is rewritten from its value, so "007" becomes "7", but stays as typed
// when it cannot be read; a decimal only loses the blanks around it and keeps its zeros.
TEST(FieldRules, ShownAnswerAndCheatText) {
    EXPECT_EQ(kx::fieldShownAnswer(field(0, {}), "  New   YORK "), "new york");
    EXPECT_EQ(kx::fieldShownAnswer(field(2, {}), " 007 "), "7");
    EXPECT_EQ(kx::fieldShownAnswer(field(2, {}), "7.5"), "7.5");
    EXPECT_EQ(kx::fieldShownAnswer(field(1, {}), " 02.50 "), "02.50");

    const std::string empty(kx::kEmptySentinel);
    // The cheat text is the first answer that is not the blank marker. An empty entry is not
    // skipped like the marker, so it hides the "Lima" behind it in the next check.
    EXPECT_EQ(kx::fieldCheatText(field(0, {empty, "Lima"})), "Lima");
    EXPECT_EQ(kx::fieldCheatText(field(0, {empty, "", "Lima"})), ""); // a missing entry shows as empty
    // A range is shown in stored order, not sorted, and an end that holds the blank marker is
    // written as "(nothing)".
    EXPECT_EQ(kx::fieldCheatText(field(1, {"1.5", "1"}, true)), "1.5 to 1");
    EXPECT_EQ(kx::fieldCheatText(field(2, {empty, "9"}, true)), "(nothing) to 9");
    EXPECT_EQ(kx::fieldCheatText(field(0, {"a", "b"}, true)), "a"); // text fields have no range

    // The block starts without answers so that the loop can fill all twenty places with the
    // marker; the search for a usable answer must then end with empty text.
    std::string allBlank = field(0, {});
    for (int k = 1; k <= 20; ++k)
        allBlank += entry("FieldAnswer" + std::to_string(k), empty);
    EXPECT_EQ(kx::fieldCheatText(allBlank), "");
}

// ---- drag items ----

TEST(DragRules, ParsesTheTargetList) {
    // An entry is slot, name, mark, left, top, width, height, closed by a semicolon. Numbers 100
    // and -1 lie outside the table and must not touch a slot. Slot 1 is given twice to show that
    // the later entry wins with all its values, and slot 7 stops after its top.
    const auto t = kx::parseTargets("0,Paris,1,100,50,80,30;1,Rome,0,300,50,80,30;100,x,1,0,0,50,50;"
                                    "1,Lima,0.5,10,20,30,40;7,Oslo,2,5,6;-1,y,1,0,0,1,1;tail");
    EXPECT_EQ(t[0].name, "Paris");
    EXPECT_EQ(t[0].markHundredths(), 100);
    EXPECT_EQ(t[0].left, 100);
    EXPECT_EQ(t[0].top, 50);
    EXPECT_EQ(t[0].width, 80);
    EXPECT_EQ(t[0].height, 30);
    EXPECT_EQ(t[1].name, "Lima"); // a later entry replaces the slot
    EXPECT_EQ(t[1].markHundredths(), 50);
    EXPECT_EQ(t[7].width, 100); // missing width and height take their defaults
    EXPECT_EQ(t[7].height, 40);
    EXPECT_TRUE(t[7].takesPart());
    // Slots that no entry names stay empty and take no part, the last slot of the table included.
    for (int i : {2, 50, 99}) {
        EXPECT_EQ(t[i].name, "");
        EXPECT_FALSE(t[i].takesPart());
    }
}

TEST(DragRules, HostileListsNeverReadOutOfRange) {
    // The lists hold missing fields, slot numbers past the table and numbers at or beyond the
    // 32-bit limits. The results are dropped: the calls only have to return, and the snap with
    // sizes near both limits puts the position arithmetic under the same strain.
    const char* lists[] = {"",
                           ";",
                           ";;;;",
                           ",,,,,,,,,,,,;",
                           "99",
                           "99,a;",
                           "2147483647,a,1,1,1,1,1;",
                           "99999999999,a,1;",
                           "0,a,99999999999,-2147483648,2147483647,-2147483648,2147483647;",
                           "0;1;2;3;",
                           "x,y,z;"};
    for (const char* list : lists) {
        const auto t = kx::parseTargets(list);
        (void)kx::dragMarks(t, 0, 99, Reading::Finish);
        (void)kx::dropTarget(t, {0, 0, 10, 10});
        (void)kx::snapPosition(t[0], 2147483647, -2147483647);
    }
    // The right edge is left plus width, -2147483648 + 2147483647 = -1, and the same holds for the
    // bottom edge. A rectangle from -20 to -10 is therefore over the area, while one that starts
    // at 0 misses it by one.
    const auto t = kx::parseTargets("0,a,1,-2147483648,-2147483648,2147483647,2147483647;");
    EXPECT_EQ(t[0].left, std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(t[0].takesPart());
    EXPECT_EQ(kx::dropTarget(t, {-20, -20, -10, -10}), 0); // the area ends at -1, -1
    EXPECT_EQ(kx::dropTarget(t, {0, 0, 10, 10}), -1);
    // A final entry shorter than four characters is not read.
    EXPECT_FALSE(kx::parseTargets("0,a,1,0,0,5,5;1;").at(1).takesPart());
    // The semicolon counts towards the four characters: "1,b;" has exactly four and is read, while
    // "1;" has two.
    EXPECT_TRUE(kx::parseTargets("0,a,1,0,0,5,5;1,b;").at(1).takesPart());
}

TEST(DragRules, MarksInBothReadings) {
    // Slot 2 is set but takes no part (width equals left and height equals top).
    const std::string targets = "0,Paris,1,100,50,80,30;1,Rome,-1,300,50,80,30;2,Nowhere,5,100,40,100,40;";
    const std::string block = entry("targets", targets) + entry("DragMarkIfNotSelected", "0.25");
    struct Case {
        int32_t answer;
        int32_t pageScore, finishScore;
    } cases[] = {
        {-1, 25, 25},        {0, 100, 100}, {1, -100, -100},
        {2, 25, 500}, // a slot that takes no part: the page reads "on none", the finish its mark
        {3, 25, 0},   // an unset slot
        {100, 25, 0}, // beyond the table
        {2147483647, 25, 0},
    };
    for (const auto& c : cases) {
        const std::string what = "answer " + std::to_string(c.answer);
        expectMarks(kx::dragMarks(block, c.answer, Reading::Page), -100, 100, c.pageScore, what + " page");
        expectMarks(kx::dragMarks(block, c.answer, Reading::Finish), -100, 100, c.finishScore,
                    what + " finish");
    }
    // Without targets the item can only score its not-selected mark.
    expectMarks(kx::dragMarks(entry("DragMarkIfNotSelected", "1"), -1, Reading::Page), 100, 100, 100, "none");
    EXPECT_EQ(kx::dragTargetName(kx::parseTargets(targets), 1), "Rome");
    // A slot number beyond the table gives an empty name and is not used as an index.
    EXPECT_EQ(kx::dragTargetName(kx::parseTargets(targets), 100), "");
}

TEST(DragRules, CheatTargets) {
    struct Case {
        std::string targets;
        // This is in hundredths while the marks in the list are whole, so 100 here ties with a
        // mark of 1.
        int32_t notSelected;
        std::vector<int> expected;
    } cases[] = {
        {"0,a,1,0,0,10,10;1,b,2,20,0,10,10;2,c,2,40,0,10,10;3,d,1,60,0,10,10;", 0, {1, 2}},
        {"0,a,0,0,0,10,10;1,b,0,20,0,10,10;", 0, {}}, // no target beats staying home
        {"0,a,1,0,0,10,10;", 100, {}},                // a tie with staying home
        {"0,a,-1,0,0,10,10;1,b,-2,20,0,10,10;", -300, {0}},
        {"5,a,9,10,10,10,10;6,b,1,0,0,10,10;", 0, {6}}, // slot 5 takes no part
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::dragCheatTargets(kx::parseTargets(c.targets), c.notSelected), c.expected) << c.targets;
}

TEST(DragRules, DropGoesToTheLowestOverlappingSlotAndSnapsToItsCentre) {
    // Slot 1 is listed before slot 0 so that the test tells the lowest slot from the first one
    // listed. The areas run from 100 to 180 and from 300 to 380 across, and both from 50 to 80
    // down. The rectangle given to dropTarget is left, top, right, bottom; the one at 180, 80
    // shares just the corner of the first area and still hits it.
    const auto t = kx::parseTargets("1,Rome,0,300,50,80,30;0,Paris,1,100,50,80,30;");
    EXPECT_EQ(kx::dropTarget(t, {150, 60, 350, 70}), 0); // over both areas
    EXPECT_EQ(kx::dropTarget(t, {320, 60, 330, 70}), 1);
    EXPECT_EQ(kx::dropTarget(t, {181, 60, 299, 70}), -1); // between the areas
    EXPECT_EQ(kx::dropTarget(t, {180, 80, 190, 90}), 0);  // touching edges overlap
    // The item's centre goes to the area's centre, each half taken separately: 21 / 2 is 10 and 11
    // / 2 is 5, so the position is 130, 60.
    const auto p = kx::snapPosition(t[0], 21, 11);
    EXPECT_EQ(p.x, 100 + 40 - 10);
    EXPECT_EQ(p.y, 50 + 15 - 5);
    kx::DragTarget negative;
    negative.left = -10;
    negative.width = -5;
    // -5 / 2 is -2 and 3 / 2 is 1, which gives -13; halves rounded down would give -14. A shift in
    // place of the division would change this.
    EXPECT_EQ(kx::snapPosition(negative, 3, 0).x, -10 - 2 - 1); // halves truncate toward zero
}

// ---- the blocks of a page ----

TEST(AnswerBlocks, ShortBlocksInBothReadings) {
    const std::string longButton = plainButton("1", "0");
    const std::string noMark = entry("buttonType", "0") + entry("buttonMarkIfNotSelected", "1");
    // The lengths are chosen around the limits: the short button has 19 characters, the fields 13,
    // 25, 4 and 23, the drag items 17 and exactly 30. "tiny" is under 5 and ends the fields in
    // both readings, so the 23 characters after it are not returned, although they pass the page's
    // limit of 20. The last button has no mark for being selected and still counts, since only the
    // length is looked at.
    const std::string page =
        entry("kxButton", longButton) + entry("kxButton", "short but over five") +
        entry("kxButton", longButton + "2") + entry("kxButton", noMark) + entry("kxField", "field of 5-19") +
        entry("kxField", "a field block over twenty") + entry("kxField", "tiny") +
        entry("kxField", "after the end, not read") + entry("kxDrag", "drag under thirty") +
        entry("kxDrag", "<targets></targets> drag block");

    using kx::AnswerKind;
    // Page: a short button ends the buttons; creators drop fields under 20 and drag items under 30.
    EXPECT_EQ(kx::answerBlocks(page, AnswerKind::Button, Reading::Page),
              std::vector<std::string>{longButton});
    EXPECT_EQ(kx::answerBlocks(page, AnswerKind::Field, Reading::Page),
              std::vector<std::string>{"a field block over twenty"});
    EXPECT_EQ(kx::answerBlocks(page, AnswerKind::Drag, Reading::Page),
              std::vector<std::string>{"<targets></targets> drag block"});
    // Finish: short buttons are skipped and the walk goes on; fields and drag items of 5 or more count.
    EXPECT_EQ(kx::answerBlocks(page, AnswerKind::Button, Reading::Finish),
              (std::vector<std::string>{longButton, longButton + "2", noMark}));
    EXPECT_EQ(kx::answerBlocks(page, AnswerKind::Field, Reading::Finish),
              (std::vector<std::string>{"field of 5-19", "a field block over twenty"}));
    EXPECT_EQ(kx::answerBlocks(page, AnswerKind::Drag, Reading::Finish),
              (std::vector<std::string>{"drag under thirty", "<targets></targets> drag block"}));
}

TEST(AnswerBlocks, SixtyAtMost) {
    std::string page;
    // The running number makes the buttons differ. The 61st is long enough to count, so only the
    // limit of sixty keeps it out.
    for (int i = 0; i < 61; ++i)
        page += entry("kxButton", plainButton("1", std::to_string(i)));
    EXPECT_EQ(kx::answerBlocks(page, kx::AnswerKind::Button, Reading::Page).size(), 60u);
    EXPECT_EQ(kx::answerBlocks(page, kx::AnswerKind::Button, Reading::Finish).size(), 60u);
}

// The walk removes blocks in place; it must leave exactly what reading and
// removing the first entry again and again leaves, odd texts included.
TEST(AnswerBlocks, WalkMatchesTheTagFunctions) {
    const std::string button = entry("kxButton", plainButton("1", "0"));
    // In the fourth page the first button stands inside a split tag. Once it is removed, "<kx" and
    // "Button>" join into a new opening tag, so a walk that only looks behind the removed block
    // would miss the next one. The others cover blanks around blocks, stray closing tags, a block
    // that is never closed, nested tags and an empty page.
    const std::string pages[] = {
        "  \r\n" + button + " x \r\n" + button + "\r\n\t",
        "</kxButton>" + button + "<kxButton>",
        "<kxButton>unclosed " + plainButton("1", "0"),
        "<kx" + button + "Button>" + plainButton("2", "0") + "</kxButton>",
        "<kxButton><kxButton>" + plainButton("1", "0") + "</kxButton></kxButton>",
        button + "   " + button + "   ",
        "",
    };
    for (const auto& page : pages) {
        for (const auto reading : {Reading::Page, Reading::Finish}) {
            // The walk changes the string it is given, so each reading needs a fresh copy.
            std::string walked = page;
            const auto blocks = kx::takeAnswerBlocks(walked, kx::AnswerKind::Button, reading);
            std::string expected = page;
            std::vector<std::string> expectedBlocks;
            // This loop is the slow model. The count covers short blocks as well, so a skipped
            // button uses up one of the sixty tries. Under 30 characters the page reading stops
            // while the finish goes on.
            for (int i = 0; i < 60; ++i) {
                std::string block = kx::takeFirstBlock(expected, "kxButton");
                if (block.size() < 30) {
                    if (reading == Reading::Page) break;
                    continue;
                }
                expectedBlocks.push_back(block);
            }
            EXPECT_EQ(blocks, expectedBlocks) << page;
            // The text left over is compared only for the finish; for the page reading the test
            // sets no rule about it.
            if (reading == Reading::Finish) {
                EXPECT_EQ(walked, expected) << page;
            }
        }
    }
}

// For the answers the layers themselves store, the page and the finish agree.
TEST(Readings, AgreeOnAnswersTheLayersWrite) {
    std::mt19937 gen(20021);
    // Whole parts run from -4 to 4 with one or two decimals, so marks like "-4.7" and "3.25" mix
    // gains and losses.
    auto mark = [&] { return std::to_string(int(gen() % 9) - 4) + "." + std::to_string(gen() % 100); };
    for (int round = 0; round < 300; ++round) {
        const std::string plain = plainButton(mark(), mark());
        const std::string tf = trueFalseButton(mark(), mark(), mark());
        // Only the answers 0, 1 and 2 are tried, because the readings are meant to differ beyond
        // them: answer 3 gives 0 on the page and the false mark at the finish.
        for (int32_t answer : {0, 1, 2}) {
            const auto a = kx::buttonMarks(tf, answer, Reading::Page);
            const auto b = kx::buttonMarks(tf, answer, Reading::Finish);
            EXPECT_TRUE(a.score == b.score && a.minimum == b.minimum && a.maximum == b.maximum) << tf;
        }
        for (int32_t answer : {0, 1}) {
            const auto a = kx::buttonMarks(plain, answer, Reading::Page);
            const auto b = kx::buttonMarks(plain, answer, Reading::Finish);
            EXPECT_TRUE(a.score == b.score && a.minimum == b.minimum && a.maximum == b.maximum) << plain;
        }
        std::string targets;
        // Positions and sizes are drawn from 0 to 2 so that left often equals width and top equals
        // height. That makes slots that take no part common among the drawn targets.
        for (int t = 0; t < 5; ++t)
            targets += std::to_string(gen() % 100) + ",t," + mark() + "," + std::to_string(gen() % 3) + "," +
                       std::to_string(gen() % 3) + "," + std::to_string(gen() % 3) + "," +
                       std::to_string(gen() % 3) + ";";
        const auto table = kx::parseTargets(targets);
        const int32_t notSelected = int32_t(gen() % 200) - 100;
        // -1 stands for an item on no target, so the walk starts there and that answer is always
        // checked.
        for (int32_t answer = -1; answer < kx::kTargetSlots; ++answer) {
            if (answer >= 0 && !table[size_t(answer)].takesPart()) continue; // a drop only lands on these
            const auto a = kx::dragMarks(table, notSelected, answer, Reading::Page);
            const auto b = kx::dragMarks(table, notSelected, answer, Reading::Finish);
            EXPECT_TRUE(a.score == b.score && a.minimum == b.minimum && a.maximum == b.maximum) << targets;
        }
    }
}

// Blocks are outside input: random bytes made of the markup's own characters
// must never crash or read out of range (run under the sanitizers too).
TEST(Readings, RandomBlocksNeverBreak) {
    std::mt19937 gen(7);
    const std::string alphabet = "<>/,;.-0123456789 $abkxButonFildDrgtsuerAnw\xA3\xFF";
    const std::string pieces[] = {"<targets>",
                                  "</targets>",
                                  "<userAnswer>",
                                  "</userAnswer>",
                                  "<FieldAnswer1>",
                                  "</FieldAnswer1>",
                                  "<kxButton>",
                                  "</kxButton>",
                                  "<useRange>1</useRange>",
                                  "<editRestriction>1</editRestriction>",
                                  "<buttonType>1</buttonType>"};
    for (int round = 0; round < 2000; ++round) {
        std::string block;
        const int length = int(gen() % 200);
        // About one step in five adds a whole tag, since single characters would hardly ever form
        // one and the code behind the tags would go untested. The other steps put odd characters
        // between them.
        for (int i = 0; i < length; ++i)
            block += gen() % 5 == 0 ? pieces[gen() % std::size(pieces)]
                                    : std::string(1, alphabet[gen() % alphabet.size()]);
        const auto targets = kx::parseTargets(block);
        // Nothing is compared from here on: the test passes if the calls return. The answers are
        // taken from the full 32-bit range, negative ones included, and the rectangle below may
        // have its right edge left of its left one.
        for (const auto reading : {Reading::Page, Reading::Finish}) {
            (void)kx::buttonMarks(block, int32_t(gen()), reading);
            (void)kx::dragMarks(block, int32_t(gen()), reading);
            (void)kx::answerBlocks(block, kx::AnswerKind::Button, reading);
        }
        (void)kx::fieldMarks(block, block);
        (void)kx::fieldCheatText(block);
        (void)kx::fieldShownAnswer(block, block);
        (void)kx::dragCheatTargets(targets, int32_t(gen()));
        (void)kx::dropTarget(targets, {int(gen()), int(gen()), int(gen()), int(gen())});
    }
}

// The accepted answers are found in one pass; each must read exactly as the
// tag functions read it, whatever the order and repetition of the tags.
TEST(FieldRules, AcceptedAnswersReadAsTagReads) {
    std::mt19937 gen(99);
    // FieldAnswer01 and FieldAnswer21 look like answer tags but must not count as answers 1 or 2.
    // The broken pieces can join into a valid tag, as "<FieldAnswer", "7" and ">" do, so the
    // single pass has to judge the finished text.
    const std::string pieces[] = {"<FieldAnswer1>",
                                  "</FieldAnswer1>",
                                  "<FieldAnswer2>",
                                  "</FieldAnswer2>",
                                  "<FieldAnswer10>",
                                  "</FieldAnswer10>",
                                  "<FieldAnswer20>",
                                  "</FieldAnswer20>",
                                  "<FieldAnswer01>",
                                  "</FieldAnswer21>",
                                  "<FieldAnswer",
                                  "</",
                                  "<",
                                  "x",
                                  "7",
                                  ">"};
    for (int round = 0; round < 3000; ++round) {
        std::string block;
        const int length = int(gen() % 12);
        for (int i = 0; i < length; ++i)
            block += pieces[gen() % std::size(pieces)];
        const auto answers = kx::fieldAnswers(block);
        // Answers are numbered from 1 and stored from 0, so FieldAnswer20 is element 19.
        for (int k = 1; k <= 20; ++k)
            ASSERT_EQ(answers[size_t(k - 1)], kx::getTagValue(block, "FieldAnswer" + std::to_string(k)))
                << block << " answer " << k;
    }
}

// The same on random pages made of tag pieces, blanks and text, for all
// three kinds walked in turn over one copy.
TEST(AnswerBlocks, RandomWalksMatchTheTagFunctions) {
    std::mt19937 gen(4242);
    const std::string pieces[] = {"<kxButton>",
                                  "</kxButton>",
                                  "<kxField>",
                                  "</kxField>",
                                  "<kxDrag>",
                                  "</kxDrag>",
                                  "<kx",
                                  "Button>",
                                  "</",
                                  " ",
                                  "\r\n",
                                  "\t",
                                  "abcdefghijklmnopqrstuvwxyz0123456789",
                                  "x"};
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        const int length = int(gen() % 40);
        for (int i = 0; i < length; ++i)
            page += pieces[gen() % std::size(pieces)];
        // Both copies carry over from one kind to the next: removing buttons can join text into
        // new field or drag tags, so the two must stay equal after each kind.
        std::string walked = page;
        std::string expected = page;
        for (const auto kind : {kx::AnswerKind::Button, kx::AnswerKind::Field, kx::AnswerKind::Drag}) {
            const auto blocks = kx::takeAnswerBlocks(walked, kind, Reading::Finish);
            std::vector<std::string> expectedBlocks;
            // These are the finish limits. One piece of 36 letters and digits is enough to lift a
            // button over its 30.
            const size_t shortest = kind == kx::AnswerKind::Button ? 30 : 5;
            for (int i = 0; i < 60; ++i) {
                std::string block = kx::takeFirstBlock(expected, kx::answerBlockTag(kind));
                // A short button is passed over, but a short field or drag item ends its kind. It
                // has already been removed from the text by then, and the walk must remove it as
                // well for the leftovers to match.
                if (block.size() >= shortest)
                    expectedBlocks.push_back(block);
                else if (kind != kx::AnswerKind::Button)
                    break;
            }
            ASSERT_EQ(blocks, expectedBlocks) << page;
            ASSERT_EQ(walked, expected) << page;
        }
    }
}

} // namespace
