/*
 * Checks how question pages are drawn from a bank list and how a time becomes its two stamp texts.
 * The draw tests build a tagged list, pass it to drawQuestions with a scripted or clock-seeded
 * index source, and read the renumbered pages back by tag. Scripted sources pin down the exact
 * result; seeded ones allow only checks that hold for whatever order comes out.
 */
#include "bank/bankfile.h"
#include "bank/datestamps.h"
#include "bank/questiondraw.h"
#include "kxutils/markup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

std::string page(int i) {
    return "page number " + std::to_string(i) + " of the bank";
}

// Entries end in CR LF, which tells an untouched list from a drawn one, whose entries are expected
// back to back.
std::string bankList(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "<" + kx::pageEntryName(i) + ">" + page(i) + "</" + kx::pageEntryName(i) + ">\r\n";
    return list;
}

// Plays back a fixed sequence of draws, then repeats the last one.
kx::RandomIndex scripted(std::vector<int> values) {
    // The position sits behind a shared pointer, so copies of the returned function continue one
    // sequence instead of restarting it. The list needs at least one value.
    auto state = std::make_shared<std::pair<std::vector<int>, size_t>>(std::move(values), 0);
    return [state](int) {
        auto& [seq, at] = *state;
        const int value = seq[std::min(at, seq.size() - 1)];
        ++at;
        return value;
    };
}

// The drawn pages as they are numbered, page 0 first.
std::vector<std::string> drawnPages(const kx::QuestionDraw& draw) {
    // lastQuestion is the highest number, not a count, so the loop includes it; at -1 the result
    // is empty.
    std::vector<std::string> result;
    for (int n = 0; n <= draw.lastQuestion; ++n)
        result.push_back(kx::getTagValue(draw.questionFileList, kx::pageEntryName(n)));
    return result;
}

TEST(QuestionDrawTest, AllQuestionsInBankOrderKeepTheListUnchanged) {
    const std::string list = bankList(10);
    const auto never = [](int) -> int {
        ADD_FAILURE() << "no draw expected";
        return 0;
    };
    // Zero, negative numbers and counts of 10 or more all stand for the whole bank.
    for (const int number : {0, -1, -50, 10, 11, 1000}) {
        const auto draw = kx::drawQuestions(list, number, false, never);
        EXPECT_EQ(draw.lastQuestion, 9) << number;
        EXPECT_EQ(draw.questionFileList, list) << number;
    }
}

TEST(QuestionDrawTest, FewerQuestionsAreDrawnEvenWithoutRandomOrder) {
    // Index 7 is drawn twice: the second draw is a miss and is repeated.
    const auto draw = kx::drawQuestions(bankList(10), 3, false, scripted({7, 7, 2, 5}));
    EXPECT_EQ(draw.lastQuestion, 2);
    // Numbers are given out from the top: 7 is drawn first and becomes questionFile2, then 2
    // becomes questionFile1 and 5 becomes questionFile0.
    EXPECT_EQ(draw.questionFileList, "<questionFile2>" + page(7) + "</questionFile2><questionFile1>" +
                                         page(2) + "</questionFile1><questionFile0>" + page(5) +
                                         "</questionFile0>");
}

TEST(QuestionDrawTest, RandomOrderGivesAPermutation) {
    const auto draw = kx::drawQuestions(bankList(50), 0, true, kx::clockSeededRandom());
    ASSERT_EQ(draw.lastQuestion, 49);
    auto drawn = drawnPages(draw);
    std::vector<std::string> all;
    for (int i = 0; i < 50; ++i)
        all.push_back(page(i));
    // The order is unpredictable, so both lists are sorted; equality then means no page was lost
    // or repeated.
    std::sort(drawn.begin(), drawn.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(drawn, all);
}

TEST(QuestionDrawTest, RandomSelectionHasDistinctPages) {
    for (int round = 0; round < 20; ++round) {
        const auto draw = kx::drawQuestions(bankList(10), 3, false, kx::clockSeededRandom());
        ASSERT_EQ(draw.lastQuestion, 2);
        const auto drawn = drawnPages(draw);
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 3u);
        for (const auto& p : drawn)
            EXPECT_NE(p, "");
    }
}

TEST(QuestionDrawTest, NoQuestionPages) {
    // A text of five characters does not count as a page, so nothing is left to draw.
    const auto draw =
        kx::drawQuestions("<questionFile0>short</questionFile0>", 0, true, kx::clockSeededRandom());
    EXPECT_EQ(draw.lastQuestion, -1);
}

TEST(QuestionDrawTest, ASourceStuckOnOnePageStillFillsEveryNumber) {
    // After the draw cap the remaining pages are taken in bank order.
    const auto draw = kx::drawQuestions(bankList(5), 0, true, scripted({3}));
    ASSERT_EQ(draw.lastQuestion, 4);
    // Page 3 takes number 4, then the leftovers 0, 1, 2 and 4 take numbers 3, 2, 1 and 0.
    EXPECT_EQ(drawnPages(draw), (std::vector<std::string>{page(4), page(2), page(1), page(0), page(3)}));
}

TEST(QuestionDrawTest, OutOfRangeDrawsAreMisses) {
    // Three pages allow indexes 0 to 2, so -4, 3 and 99 use up no number; 1, 0 and 2 then receive
    // numbers 2, 1 and 0.
    const auto draw = kx::drawQuestions(bankList(3), 0, true, scripted({-4, 3, 99, 1, 0, 2}));
    EXPECT_EQ(drawnPages(draw), (std::vector<std::string>{page(2), page(0), page(1)}));
}

std::tm makeTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // With -1 mktime works out daylight saving itself; a fixed 0 could move a summer time by an
    // hour.
    t.tm_isdst = -1;
    std::mktime(&t); // fills the weekday
    return t;
}

TEST(DateStampTest, BothFormats) {
    struct Case {
        std::tm time;
        const char* compact;
        const char* display;
    };
    // The hours cover the twelve-hour edges: 0 shows as 12 am, 12 as 12 pm and 13 as 1 pm.
    const Case cases[] = {
        {makeTime(2026, 12, 15, 0, 5, 9), "20261215000509", "12:05 am, Tuesday 15 December, 2026"},
        {makeTime(2024, 2, 29, 12, 30, 0), "20240229123000", "12:30 pm, Thursday 29 February, 2024"},
        {makeTime(2003, 7, 4, 13, 7, 59), "20030704130759", "1:07 pm, Friday 4 July, 2003"},
        {makeTime(1999, 1, 1, 23, 59, 58), "19990101235958", "11:59 pm, Friday 1 January, 1999"},
        {makeTime(2030, 6, 9, 11, 0, 0), "20300609110000", "11:00 am, Sunday 9 June, 2030"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kx::compactDateStamp(c.time), c.compact);
        EXPECT_EQ(kx::displayDateStamp(c.time), c.display);
    }
}

TEST(DateStampTest, LocaleNamesAreUsed) {
    // Days count from Sunday at 0, so 2 is Tuesday; months count from 0, so 11 is December.
    kx::DateNames names = kx::englishDateNames();
    names.days[2] = "mardi";
    names.months[11] = "décembre";
    EXPECT_EQ(kx::displayDateStamp(makeTime(2026, 12, 15, 9, 1, 0), names),
              "9:01 am, mardi 15 décembre, 2026");
}

} // namespace
