// Plain rules of page assembly: block walking, line markers, the start test
// name, the selection limit, drag overlap and background placement.
#include "layers/backgroundlayout.h"
#include "layers/overlap.h"
#include "layers/pageblocks.h"
#include "layers/selectionorder.h"

#include <gtest/gtest.h>

namespace {

// Each take also cuts the block out of the page, so repeating the call walks the blocks. A missing
// block gives an empty value, which looks the same as an empty block.
TEST(PageBlocks, TakesBlocksInFileOrder) {
    std::string page = "<a>1</a><kxText>first</kxText><b>2</b><kxText>second</kxText>";
    EXPECT_EQ(kx::takeFirstBlock(page, "kxText"), "first");
    EXPECT_EQ(kx::takeFirstBlock(page, "kxText"), "second");
    EXPECT_EQ(kx::takeFirstBlock(page, "kxText"), "");
    EXPECT_EQ(page, "<a>1</a><b>2</b>");
}

TEST(PageBlocks, AnswerBlocksAreRemovedAndOtherEntriesKept) {
    const std::string page = "<numSelections>2</numSelections><kxButton>button one</kxButton>"
                             "<kxText>a text block</kxText><kxField>field one</kxField>"
                             "<kxButton>button two</kxButton><kxDrag>drag one</kxDrag>";
    EXPECT_EQ(kx::withoutAnswerBlocks(page), "<numSelections>2</numSelections><kxText>a text block</kxText>");
}

// The four characters of "tiny" are too few for a real block: it is removed, but the walk over
// kxButton stops there and the later button stays. Other kinds are walked separately, so the
// kxField still goes.
TEST(PageBlocks, ShortAnswerBlockEndsItsKindButIsRemoved) {
    const std::string page =
        "<kxButton>tiny</kxButton><kxButton>later button</kxButton><kxField>field one</kxField>";
    EXPECT_EQ(kx::withoutAnswerBlocks(page), "<kxButton>later button</kxButton>");
}

struct MarkerCase {
    const char* in;
    const char* out;
};

TEST(PageBlocks, LineMarkersAreDeleted) {
    const MarkerCase cases[] = {
        {"<kxLine>Hello</kxLine><kxLine>world</kxLine>", "Helloworld"},
        {"no markers", "no markers"},
        {"line one\r\nline two", "line one\r\nline two"},
        {"</kxLine>closing first<kxLine>", "closing first"},
        {"<kxLi<kxLine>ne>x", "x"}, // a marker formed by a deletion is deleted in turn
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::withoutLineMarkers(c.in), c.out) << c.in;
}

// Control characters and outer blanks are dropped before the comparison, so a tab inside the name
// does no harm. A blank inside it stays, and "start test" is a different name.
TEST(PageBlocks, StartTestNameAfterFilteringInAnyCase) {
    EXPECT_TRUE(kx::isStartTestName("starttest"));
    EXPECT_TRUE(kx::isStartTestName("StartTest"));
    EXPECT_TRUE(kx::isStartTestName("  START\tTEST "));
    EXPECT_FALSE(kx::isStartTestName("start test"));
    EXPECT_FALSE(kx::isStartTestName("starttest2"));
    EXPECT_EQ(kx::questionFileTag(12), "questionFile12");
}

// Selection limit: the order list is most recent first; a selection beyond
// the limit releases the least recently selected one.
struct SelectionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    // Zero or less means no limit, and then selections are not listed at all: those rows expect an
    // empty order.
    int numSelections;
    std::vector<std::pair<char, bool>> steps; // layer, selected (false: deselected)
    std::vector<char> released;               // forced to deselect, in order
    std::vector<char> order;                  // final list, most recent first
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class SelectionLimit : public ::testing::TestWithParam<SelectionCase> {};

// Plays the page's part in the exchange with SelectionOrder: it passes on each click and, when
// select names a layer to release, reports that layer's deselection back.
TEST_P(SelectionLimit, ReleasesTheOldestFirst) {
    const auto& c = GetParam();
    // SelectionOrder works with pointers to layers, so the array must outlive it and stay in
    // place. Letters map to indexes, 'A' to 0.
    std::array<char, 26> layers{};
    for (int i = 0; i < 26; ++i)
        layers[i] = char('A' + i);
    kx::SelectionOrder<char> order;
    std::vector<char> released;
    for (auto [layer, selected] : c.steps) {
        char* self = &layers[layer - 'A'];
        if (!selected) {
            order.deselect(self);
            continue;
        }
        // A null result means nobody has to give way. With a limit of 2, selecting A, B and then C
        // returns A and leaves C, B.
        if (char* oldest = order.select(self, c.numSelections)) {
            released.push_back(*oldest);
            order.deselect(oldest); // what the forced layer reports back
        }
    }
    EXPECT_EQ(released, c.released);
    std::vector<char> listed;
    // Entries may hold null for unused places, so these are skipped before the pointer is read.
    for (char* entry : order.entries())
        if (entry) listed.push_back(*entry);
    EXPECT_EQ(listed, c.order);
}

// In ReselectMovesToFront the second click on A puts it ahead of B, so C releases B although A was
// selected first.
INSTANTIATE_TEST_SUITE_P(
    Limits, SelectionLimit,
    ::testing::Values(
        SelectionCase{"TwoOfThree", 2, {{'A', true}, {'B', true}, {'C', true}}, {'A'}, {'C', 'B'}},
        SelectionCase{"NoLimit", 0, {{'A', true}, {'B', true}, {'C', true}}, {}, {}},
        SelectionCase{"NegativeIsNoLimit", -3, {{'A', true}, {'B', true}}, {}, {}},
        SelectionCase{"OneAtATime", 1, {{'A', true}, {'B', true}, {'C', true}}, {'A', 'B'}, {'C'}},
        SelectionCase{"ReselectMovesToFront",
                      2,
                      {{'A', true}, {'B', true}, {'A', true}, {'C', true}},
                      {'B'},
                      {'C', 'A'}},
        SelectionCase{
            "DeselectFreesAPlace", 2, {{'A', true}, {'B', true}, {'A', false}, {'C', true}}, {}, {'C', 'B'}},
        SelectionCase{"ThreeOfFive",
                      3,
                      {{'A', true}, {'B', true}, {'C', true}, {'D', true}, {'E', true}},
                      {'A', 'B'},
                      {'E', 'D', 'C'}},
        SelectionCase{"AboveSixtyCountsAsSixty", 99, {{'A', true}, {'B', true}}, {}, {'B', 'A'}}),
    [](const auto& info) { return std::string(info.param.name); });

struct OverlapCase {
    // Edges are given as left, top, right, bottom, and all four belong to the rectangle.
    kx::EdgeRect given, other;
    bool overlap;
};

// Because edges count as inside, a right edge at 10 meets a left edge at 10 but not one at 11. In
// the cross neither rectangle has a corner inside the other, so a test of corners alone would miss
// it.
TEST(DragOverlap, TouchingEdgesOverlapAndGapsDoNot) {
    const OverlapCase cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true},  // right edge touches left edge
        {{0, 0, 10, 10}, {0, 10, 10, 20}, true},  // bottom touches top
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true}, // corners touch
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false}, // one pixel apart
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false},
        {{0, 0, 100, 100}, {40, 40, 60, 60}, true}, // other inside
        {{40, 40, 60, 60}, {0, 0, 100, 100}, true}, // given inside
        {{0, 0, 10, 100}, {5, -50, 8, 200}, true},  // a cross
        {{0, 0, 10, 10}, {-20, -20, -1, -1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kx::rectsOverlap(c.given, c.other), c.overlap)
            << c.other.left << "," << c.other.top << "," << c.other.right << "," << c.other.bottom;
}

TEST(BackgroundLayout, TilesSevenBySixOnThePageArea) {
    // 632 / 100 = 6 and 407 / 100 = 4, both ends included: 7 columns, 5 rows.
    const auto tiles = kx::backgroundOrigins(5, 632, 407, 100, 100);
    // Must hold before front and back are read, since both are undefined on an empty vector.
    ASSERT_EQ(tiles.size(), 35u);
    EXPECT_EQ(tiles.front(), (kx::Point{0, 0}));
    EXPECT_EQ(tiles.back(), (kx::Point{600, 400}));
}

// Positions 1 to 4 are the corners, left before right and top before bottom; 5 tiles, and the
// other numbers here centre the picture. For a 100 by 100 picture the right edge gives 632 - 100 =
// 532, and the centre (407 - 100) / 2 = 153, without the half.
TEST(BackgroundLayout, CornersAndCentre) {
    struct Case {
        int position;
        kx::Point at;
    };
    const Case cases[] = {{1, {0, 0}},     {2, {532, 0}},   {3, {0, 307}},   {4, {532, 307}},
                          {0, {266, 153}}, {6, {266, 153}}, {-1, {266, 153}}};
    for (const auto& c : cases) {
        const auto at = kx::backgroundOrigins(c.position, 632, 407, 100, 100);
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at[0], c.at) << c.position;
    }
    // Larger than the page: negative offsets, halves rounded toward zero.
    EXPECT_EQ(kx::backgroundOrigins(0, 632, 407, 801, 500)[0], (kx::Point{-84, -46}));
    // A picture without width can't be tiled, and the column count would divide by zero, so the
    // result is empty.
    EXPECT_TRUE(kx::backgroundOrigins(5, 632, 407, 0, 100).empty());
}

} // namespace
