/*
 * Checks line by line what the report writers make of given totals, items and settings, without
 * scoring a test first. Each label is the letter T with its index, so the expected lines show
 * which language entry a writer took. Marks go in as hundredths: 750 prints as 7.50 in the
 * detailed report and as 7.5 in the summary. The detailed head takes two steps: writeDetailedHead
 * returns a position, and insertDetailedTotals needs that position to place the totals among lines
 * already written.
 */
#include "results/reportlayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace kx;

// Entries below 9 stay empty, so a writer that took one of them would print no label and fail the
// comparison.
std::vector<std::string> languageWithNumbers() {
    std::vector<std::string> texts(120);
    for (int n = 9; n < 120; ++n)
        texts[n] = "T" + std::to_string(n);
    return texts;
}

// Builds an expected line with its last field fixed at true, so tables that use it also require
// true there.
ReportLine L(std::string text, int size, bool bold, bool italic) {
    return ReportLine{std::move(text), size, bold, italic, true};
}

std::vector<std::string> textsOf(const ReportLines& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.text);
    return out;
}

class ReportLayoutTest : public testing::Test {
protected:
    std::vector<std::string> language = languageWithNumbers();
    // Built from language, so it has to be declared after it: members are initialized in the order
    // of their declaration.
    ReportTexts texts{language};
    const std::string rule = std::string(73, '_');
};

TEST_F(ReportLayoutTest, BareHeadTakesTheTotalsRightAfterTheTitle) {
    // A name of "0" counts as not given, so neither the test name nor the examiner gets a line.
    const std::string settings = "<testName>0</testName><ExaminerName>0</"
                                 "ExaminerName><testEndDisplayDate>9:42 am</testEndDisplayDate>";
    ReportWriter out;
    const size_t at = writeDetailedHead(out, settings, texts);
    EXPECT_EQ(at, 2u);
    insertDetailedTotals(out, at, ReportTotals{750, 1000, 0, 7500, true, 4}, false, texts);
    // Size, bold and italic are compared along with the text. No start date is given, and both T89
    // and T90 show the end date.
    const ReportLines expected = {
        L("T91", 12, true, false),
        L("", 10, true, false),
        L("T31 7.50 T41 10.00", 10, true, false),
        L("", 10, true, false),
        L("T44 75.00 %", 10, true, false),
        L("", 10, true, false),
        L("T45 4", 10, true, false),
        L("", 8, false, true),
        L("", 8, false, true),
        L("T89 9:42 am", 8, false, true),
        L("T90 9:42 am", 8, false, true),
        L("", 8, false, true),
        L(rule, 8, false, false),
        L("", 8, false, false),
        L("", 10, true, false),
    };
    EXPECT_EQ(out.lines(), expected);
}

TEST_F(ReportLayoutTest, FullHeadPlacesTheTotalsAmongTheEmptyLines) {
    // Only the first of the three detail labels is filled in. The other two still print as ": ",
    // so the number of lines in the head does not depend on them.
    const std::string settings = "<testName>Geo</testName><ExaminerName>Ms Kay</ExaminerName>"
                                 "<creationDisplayDate>1 May</creationDisplayDate>"
                                 "<shouldUserEnterDetails>1</shouldUserEnterDetails>"
                                 "<userEntryLabel1>Name</userEntryLabel1><userDetails1>Ann</userDetails1>"
                                 "<UseMinimumAsPercentageBaseline>1</UseMinimumAsPercentageBaseline>";
    ReportWriter out;
    const size_t at = writeDetailedHead(out, settings, texts);
    // Eleven lines come first: test name, examiner and date with their empty lines, the title,
    // three details and the empty line after them.
    EXPECT_EQ(at, 11u);
    // The lowest possible mark is -4.00 and serves as the baseline: (2.00 + 4.00) of (4.00 + 4.00)
    // is 75 %. The true argument puts the minimum and the percentage on one line, T42 and T43, in
    // place of T44.
    insertDetailedTotals(out, at, ReportTotals{200, 400, -400, 7500, true, 2}, true, texts);
    const auto lines = out.lines();
    const std::vector<std::string> all = textsOf(lines);
    // Compares the first 18 lines, up to the empty ones after the item count. The rest of the head
    // is left to the test above.
    const std::vector<std::string> head(all.begin(), all.begin() + 18);
    EXPECT_EQ(head, (std::vector<std::string>{"Geo", "", "T92 Ms Kay", "T93 1 May", "", "T91", "",
                                              "Name: Ann", ": ", ": ", "", "T31 2.00 T41 4.00", "",
                                              "T42 -4.00 T43 75.00 %", "", "T45 2", "", ""}));
    EXPECT_EQ(lines[3], L("T93 1 May", 8, false, true));
    EXPECT_EQ(lines[4], L("", 8, true, false));
    EXPECT_EQ(lines[5], L("T91", 12, true, false));
}

TEST_F(ReportLayoutTest, QuestionAndItemLines) {
    ReportWriter out;
    // Questions are counted from 0, so 2 prints as 3. The one-character text "x" adds no line,
    // while "Missing picture" below gets a line of its own.
    writeQuestionHeading(out, 2, std::string(), "x", texts);
    writeQuestionHeading(out, 3, std::string("Capitals"), "Missing picture", texts);
    writeQuestionHeading(out, 4, std::nullopt, "", texts);
    // A missing entry (empty text) keeps ": "; the blank marker (nullopt) leaves the number alone.
    EXPECT_EQ(textsOf(out.lines()), (std::vector<std::string>{"T97 3: ", "", "T97 4: Capitals",
                                                              "Missing picture", "", "T97 5", ""}));
    EXPECT_TRUE(out.lines()[0].bold);
    EXPECT_FALSE(out.lines()[3].bold);

    // Each case gives an item and the lines it must produce. The last three numbers are the two
    // possible marks and the mark gained: 100, -50, -50 prints 1.00 and -0.50 in verbose mode and
    // then -0.50. A name holding the blank marker drops the colon, while an empty name keeps it.
    // The number after the kind picks the field label: 0 gives T34, 1 gives T33 and 2 gives T32.
    const struct {
        ReportItem item;
        bool verbose;
        std::vector<std::string> lines;
    } cases[] = {
        {{ReportItemKind::Button, 0, "-empty45646-", "-empty45646-", 1, "", {}, 100, 0, 100},
         false,
         {"T96", "T24", "T31 1.00", ""}},
        {{ReportItemKind::Button, 0, "", "Why", 0, "", {}, 100, 0, 0},
         false,
         {"T96: ", "Why", "T25", "T31 0.00", ""}},
        {{ReportItemKind::TrueFalse, 0, "A", "-empty45646-", 2, "", {}, 100, -50, -50},
         true,
         {"T95: A", "T28", "T29 1.00", "T30 -0.50", "T31 -0.50", ""}},
        {{ReportItemKind::TrueFalse, 0, "A", "-empty45646-", 0, "", {}, 1, 0, 0},
         false,
         {"T95: A", "T26", "T31 0.00", ""}},
        {{ReportItemKind::Field, 2, "Year", "-empty45646-", 0, "7", {}, 1, 0, 1},
         false,
         {"T32 Year", "T35 7", "T31 0.01", ""}},
        {{ReportItemKind::Field, 1, "-empty45646-", "-empty45646-", 0, "", {}, 0, 0, 0},
         false,
         {"T33", "T35", "T31 0.00", ""}},
        {{ReportItemKind::Field, 0, "City", "-empty45646-", 0, "paris", {}, 0, 0, 0},
         false,
         {"T34 City", "T35 paris", "T31 0.00", ""}},
        {{ReportItemKind::Drag, 0, "Lion", "-empty45646-", 0, "", std::string("Africa"), 200, 0, 200},
         false,
         {"T37: Lion", "T38 Africa", "T31 2.00", ""}},
        {{ReportItemKind::Drag, 0, "-empty45646-", "-empty45646-", 0, "", std::nullopt, 0, 0, 0},
         false,
         {"T37", "T26", "T31 0.00", ""}},
        {{ReportItemKind::Other, 0, "", "", 0, "", {}, 0, 0, 0}, true, {""}},
    };
    for (const auto& c : cases) {
        ReportWriter items;
        // The verbose lines switch to size 8, and the lines after them are expected back at this
        // size.
        items.size(10);
        writeItemLines(items, c.item, c.verbose, texts);
        EXPECT_EQ(textsOf(items.lines()), c.lines) << c.lines.front();
        // An item of kind Other gives a single empty line, so there is no second line to look at.
        if (c.item.kind != ReportItemKind::Other) {
            EXPECT_TRUE(items.lines()[0].italic);
            EXPECT_FALSE(items.lines()[1].italic);
        }
        // Index 2 is the first of the two mark lines and index 4 the mark gained. This holds
        // because the verbose case has no results text, which would move both down by one.
        if (c.verbose && c.item.kind != ReportItemKind::Other) {
            EXPECT_EQ(items.lines()[2].pointSize, 8);
            EXPECT_EQ(items.lines()[4].pointSize, 10);
        }
    }
}

TEST_F(ReportLayoutTest, CategorySection) {
    ReportWriter out;
    // Without categories nothing is written, not even the rule that opens the section.
    writeCategorySection(out, {}, false, texts);
    EXPECT_EQ(out.count(), 0u);
    // Default totals mean that no question belonged to the category, so Rivers gets the single
    // line T48 instead of marks and a percentage.
    writeCategorySection(
        out, {{"Maps", ReportTotals{150, 200, 0, 7500, true, 2}}, {"Rivers", ReportTotals{}}}, false, texts);
    EXPECT_EQ(textsOf(out.lines()), (std::vector<std::string>{"", rule, "", "T46", "", "T47 Maps",
                                                              "T49 1.50 T40 2.00", "T44 75.00 %", "T50 2", "",
                                                              "T47 Rivers", "T48", "", "", "T51", "T52"}));
    EXPECT_TRUE(out.lines()[3].bold);
    EXPECT_TRUE(out.lines()[5].italic);
    EXPECT_TRUE(out.lines()[14].bold);
    EXPECT_FALSE(out.lines()[15].bold);
}

TEST_F(ReportLayoutTest, SummaryReport) {
    const std::string settings =
        "<ExaminerName>0</ExaminerName><testEndDisplayDate>noon</testEndDisplayDate>";
    // Trailing zeros are dropped here: 7.50 becomes 7.5 and 75.00 % becomes 75 %. Each feedback
    // text is followed by an empty line.
    const ReportLines summary = buildSummaryReport(settings, ReportTotals{750, 1000, 0, 7500, true, 3},
                                                   {"Well done", "Maps: fine"}, texts);
    EXPECT_EQ(textsOf(summary), (std::vector<std::string>{"T91", "", "T89 noon", "T90 noon", "",
                                                          "T31 7.5 T41 10", "", "T44 75 %", "", "T45 3", "",
                                                          rule, "", "Well done", "", "Maps: fine", ""}));
    EXPECT_EQ(summary[0], L("T91", 12, true, false));
    EXPECT_EQ(summary[2], L("T89 noon", 8, false, true));
    EXPECT_EQ(summary[5], L("T31 7.5 T41 10", 10, true, false));

    // With the score off, the T31 line goes together with its empty line, but the item count
    // stays. All totals are zero, so the percentage has to come out as 0 without dividing by the
    // maximum. With no feedback texts the report ends one empty line after the rule.
    const ReportLines hidden =
        buildSummaryReport(settings + "<ShowScore>0</ShowScore><ShowPercentage>1</ShowPercentage>"
                                      "<UseMinimumAsPercentageBaseline>1</UseMinimumAsPercentageBaseline>",
                           ReportTotals{0, 0, 0, 0, false, 0}, {}, texts);
    EXPECT_EQ(textsOf(hidden), (std::vector<std::string>{"T91", "", "T89 noon", "T90 noon", "",
                                                         "T42 0 T43 0 %", "", "T45 0", "", rule, ""}));
}

} // namespace
