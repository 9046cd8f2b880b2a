/*
 * Follows the whole path from answered question markup to finished reports. A TestState is put
 * together as text, scoreTest marks it, and buildReports turns the scoring and the settings into a
 * detailed and a summary report. Most tests share one small test worth 7.50 of 10.00 marks, so
 * their expected numbers all come from the same few items. Labels are the letter T with an index,
 * which ties each expected line to one language entry.
 */
#include "results/reports.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace kx;

std::vector<std::string> textsOf(const ReportLines& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(line.text);
    return out;
}

// The mark for leaving the button alone is always 0. With answer 1 it earns the selected mark, and
// with answer 0 that mark still counts towards the maximum.
std::string button(int answer, const std::string& name, const std::string& selected) {
    return "<kxButton><buttonType>0</buttonType><userAnswer>" + std::to_string(answer) +
           "</userAnswer><ButtonName>" + name +
           "</ButtonName><buttonResultsText>-empty45646-</buttonResultsText><buttonMarkIfSelected>" +
           selected +
           "</buttonMarkIfSelected><buttonMarkIfNotSelected>0</buttonMarkIfNotSelected></kxButton>";
}

// Three pages. The first earns 5.00 for the button and 2.50 for the field, and nothing for the
// drag; the second misses a button worth 2.50; the third has nothing to answer. That gives 7.50 of
// 10.00, or 75 %, over four items.
TestState smallTest(const std::string& extraSettings = {}) {
    // The answer has spaces around it and a capital letter, yet it matches "rome" and is reported
    // in that form.
    const std::string field =
        "<kxField><userAnswer>  Rome  </userAnswer><editRestriction>0</editRestriction>"
        "<FieldAnswer1>rome</FieldAnswer1><FieldName>Capital</FieldName>"
        "<FieldResultsText>-empty45646-</FieldResultsText><FieldMarkIfCorrect>2.50</FieldMarkIfCorrect>"
        "<FieldMarkIfIncorrect>0</FieldMarkIfIncorrect><FieldMarkIfNotSelected>0</FieldMarkIfNotSelected></"
        "kxField>";
    // An answer of -1 means it was not dropped anywhere. With no targets it adds nothing to the
    // maximum, but it still counts as an item.
    const std::string drag = "<kxDrag><userAnswer>-1</userAnswer><DragName>Lion</DragName>"
                             "<DragResultsText>-empty45646-</DragResultsText>"
                             "<DragMarkIfNotSelected>0</DragMarkIfNotSelected><targets></targets></kxDrag>";
    TestState state;
    // The display rule asks for 75 and the test scores exactly 75, so "Passed" appears only if the
    // comparison includes equality. No page belongs to Rivers, which gives the reports an empty
    // category. Extra settings go last.
    state.testList =
        "<testName>0</testName><ExaminerName>0</ExaminerName>"
        "<kxCategories><kxCategory>Maps</kxCategory><kxCategory>Rivers</kxCategory></kxCategories>"
        "<displayRules><dRule><oEnabled>1</oEnabled><oCat>none</oCat><oScore>75</oScore>"
        "<oType>1</oType><oComp>=></oComp><oText>Passed</oText></dRule></displayRules>"
        "<testEndDisplayDate>noon</testEndDisplayDate>" +
        extraSettings;
    // The second page has neither a results text nor categories, so it counts towards the totals
    // but not towards Maps.
    state.questionFileList =
        "<questionFile0><ResultsText>Capitals</ResultsText><Categories><cat>Maps</cat></Categories>" +
        button(1, "Paris", "5.00") + field + drag + "</questionFile0>" + "<questionFile1>" +
        button(0, "-empty45646-", "2.50") + "</questionFile1>" +
        "<questionFile2><ResultsText>Intro</ResultsText><bgColour>1</bgColour></questionFile2>";
    // The index of the last page, not the number of pages.
    state.lastQuestion = 2;
    state.runState = stateFinished;
    return state;
}

class ReportsTest : public testing::Test {
protected:
    ReportsTest() : language(120) {
        for (int n = 9; n < 120; ++n)
            language[n] = "T" + std::to_string(n);
    }
    std::vector<std::string> language;
};

TEST_F(ReportsTest, TheQuestionHeadingTakesAColonOnlyWhenAResultsTextFollows) {
    TestState state = smallTest();
    // Question 3 with the blank marker; question 2 has no ResultsText entry at all.
    const std::string intro = "<ResultsText>Intro</ResultsText>";
    // If the text is not found, replace throws, so a change to the third page in smallTest shows
    // up here at once.
    state.questionFileList.replace(state.questionFileList.find(intro), intro.size(),
                                   "<ResultsText>-empty45646-</ResultsText>");
    const auto detailed =
        textsOf(buildReports(scoreTest(state), state.testList, ReportTexts(language)).detailed);
    EXPECT_NE(std::find(detailed.begin(), detailed.end(), "T97 1: Capitals"), detailed.end());
    // The entry is missing, which reads as empty text and keeps the colon and the space after it.
    EXPECT_NE(std::find(detailed.begin(), detailed.end(), "T97 2: "), detailed.end());
    EXPECT_NE(std::find(detailed.begin(), detailed.end(), "T97 3"), detailed.end());
    // Whole lines are compared, so finding "T97 3" above does not rule out a second heading with a
    // colon.
    EXPECT_EQ(std::find(detailed.begin(), detailed.end(), "T97 3: "), detailed.end());
}

TEST_F(ReportsTest, DetailedAndSummaryFromTheScoring) {
    const TestState state = smallTest();
    const Reports reports = buildReports(scoreTest(state), state.testList, ReportTexts(language));
    const std::vector<std::string> detailed = textsOf(reports.detailed);
    // The head with no names: the totals follow the title and its empty line directly.
    const std::vector<std::string> expectedStart = {"T91", "",     "T31 7.50 T41 10.00", "", "T44 75.00 %",
                                                    "",    "T45 4"};
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), detailed.begin()));

    const auto at = std::find(detailed.begin(), detailed.end(), "T97 1: Capitals");
    ASSERT_NE(at, detailed.end());
    // Despite its name this covers all three questions up to the category section. The second
    // question shows 0.00 of 2.50, and the third has no T39 line because it has no items.
    const std::vector<std::string> question0 = {"T97 1: Capitals",
                                                "",
                                                "T96: Paris",
                                                "T24",
                                                "T31 5.00",
                                                "",
                                                "T34 Capital",
                                                "T35 rome",
                                                "T31 2.50",
                                                "",
                                                "T37: Lion",
                                                "T26",
                                                "T31 0.00",
                                                "",
                                                "T39 7.50 T40 7.50",
                                                "",
                                                "",
                                                "",
                                                "T97 2: ",
                                                "",
                                                "T96",
                                                "T25",
                                                "T31 0.00",
                                                "",
                                                "T39 0.00 T40 2.50",
                                                "",
                                                "",
                                                "",
                                                "T97 3: Intro",
                                                "",
                                                ""};
    // Must come before the ranges below, which would run past the end of a shorter report.
    ASSERT_GE(detailed.end() - at, static_cast<long>(question0.size()));
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(question0.size())), question0);
    const std::vector<std::string> categories(at + static_cast<long>(question0.size()), detailed.end());
    // Maps holds only the first question: 7.50 of 7.50 is 100 %, over three items.
    EXPECT_EQ(categories, (std::vector<std::string>{std::string(73, '_'), "", "T46", "", "T47 Maps",
                                                    "T49 7.50 T40 7.50", "T44 100.00 %", "T50 3", "",
                                                    "T47 Rivers", "T48", "", "", "T51", "T52"}));

    // The summary keeps the overall totals, leaves out questions and categories, and ends with the
    // text of the display rule that applied.
    EXPECT_EQ(
        textsOf(reports.summary),
        (std::vector<std::string>{"T91", "", "T89 noon", "T90 noon", "", "T31 7.5 T41 10", "", "T44 75 %", "",
                                  "T45 4", "", std::string(73, '_'), "", "Passed", ""}));
}

TEST_F(ReportsTest, LargeTotalsKeepTheirPercentage) {
    // 3000.00 marks out of 4000.00: a 32-bit product of 300000 x 10000 would overflow.
    TestState state;
    state.testList = "<ExaminerName>0</ExaminerName>";
    // One button is selected and the other is not, so 3000.00 is earned and 1000.00 is missed. The
    // product is 3,000,000,000, beyond the 32-bit limit of 2,147,483,647.
    state.questionFileList =
        "<questionFile0>" + button(1, "a", "3000.00") + button(0, "b", "1000.00") + "</questionFile0>";
    state.lastQuestion = 0;
    const Reports reports = buildReports(scoreTest(state), state.testList, ReportTexts(language));
    const auto detailed = textsOf(reports.detailed);
    // Both reports are checked, since each prints the percentage in its own format.
    EXPECT_NE(std::find(detailed.begin(), detailed.end(), "T44 75.00 %"), detailed.end());
    const auto summary = textsOf(reports.summary);
    EXPECT_NE(std::find(summary.begin(), summary.end(), "T44 75 %"), summary.end());
}

TEST_F(ReportsTest, VerboseAndBaselineSettings) {
    const TestState state = smallTest("<VerboseResults>1</VerboseResults>"
                                      "<UseMinimumAsPercentageBaseline>1</UseMinimumAsPercentageBaseline>");
    const Reports reports = buildReports(scoreTest(state), state.testList, ReportTexts(language));
    const auto detailed = textsOf(reports.detailed);
    // No item has a negative mark, so the minimum is 0.00 and the percentage stays at 75. Only the
    // line changes: T42 with T43 instead of T44.
    EXPECT_EQ(detailed[4], "T42 0.00 T43 75.00 %");
    const auto paris = std::find(detailed.begin(), detailed.end(), "T96: Paris");
    ASSERT_NE(paris, detailed.end());
    // After the name comes the answer line T24, then the two possible marks, then the mark gained
    // at offset 4.
    EXPECT_EQ(*(paris + 2), "T29 5.00");
    EXPECT_EQ(*(paris + 3), "T30 0.00");
    // The texts carry no sizes, so the position is turned into an index into the report's lines,
    // which match the texts one to one. The possible marks are set in size 8, and the mark gained
    // is back at 10.
    EXPECT_EQ(reports.detailed[static_cast<size_t>(paris - detailed.begin()) + 2].pointSize, 8);
    EXPECT_EQ(reports.detailed[static_cast<size_t>(paris - detailed.begin()) + 4].pointSize, 10);
}

} // namespace
