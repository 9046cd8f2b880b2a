// Time limits with a clock the test moves by hand: the limit and its extra
// time, the warnings given once each, a resume that keeps the time used, and
// the countdown's text.
#include "kxutils/markup.h"
#include "results/examclock.h"

#include <gtest/gtest.h>

namespace {

// In milliseconds, the unit of the clock's times; 64 bits wide so that products stay in that type.
constexpr int64_t kMinute = 60000;

// Extra time is a percentage on top of the limit: 30 minutes with 25 % is 37.5 minutes. Warnings
// must lie below the allowed time, so five minutes get no warning at 5. A given list is sorted
// downwards, without repeats, unreadable parts or values below 1. A list of just "0" turns
// warnings off, while a missing one means 10, 5 and 1.
TEST(TimeLimit, ReadFromTheSettingsWithExtraTime) {
    const struct {
        const char* settings;
        int extra;
        int64_t allowedMs;
        std::vector<int> warnings;
    } cases[] = {
        {"", 0, 0, {}},
        {"<timeLimitMinutes>0</timeLimitMinutes>", 50, 0, {}},
        {"<timeLimitMinutes>x</timeLimitMinutes>", 0, 0, {}},
        {"<timeLimitMinutes>-5</timeLimitMinutes>", 0, 0, {}},
        {"<timeLimitMinutes>30</timeLimitMinutes>", 0, 30 * kMinute, {10, 5, 1}},
        {"<timeLimitMinutes> 30 </timeLimitMinutes>", 25, 37 * kMinute + 30000, {10, 5, 1}},
        {"<timeLimitMinutes>1</timeLimitMinutes>", 400, 5 * kMinute, {1}},
        {"<timeLimitMinutes>1</timeLimitMinutes>", 999, 5 * kMinute, {1}}, // at most 400 %
        {"<timeLimitMinutes>2</timeLimitMinutes>", 0, 2 * kMinute, {1}},   // no "5 minutes left" in two
        {"<timeLimitMinutes>60</timeLimitMinutes><timeWarnings>1, 15,x,15,0,-2</timeWarnings>",
         0,
         60 * kMinute,
         {15, 1}},
        {"<timeLimitMinutes>60</timeLimitMinutes><timeWarnings>0</timeWarnings>", 0, 60 * kMinute, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings + std::string(" +") + std::to_string(c.extra));
        const kx::TimeLimit limit = kx::timeLimitOf(c.settings, c.extra);
        EXPECT_EQ(limit.allowedMs, c.allowedMs);
        EXPECT_EQ(limit.warningMinutes, c.warnings);
    }
}

// Here 401 is rejected, whereas timeLimitOf holds a larger number at 400.
TEST(TimeLimit, ExtraTimeAcceptsWholePercentsUpToFourHundred) {
    EXPECT_EQ(kx::parseExtraTimePercent("0"), 0);
    EXPECT_EQ(kx::parseExtraTimePercent("25"), 25);
    EXPECT_EQ(kx::parseExtraTimePercent("400"), 400);
    for (const char* bad : {"", "401", "-1", "25%", "1.5", "ten"})
        EXPECT_FALSE(kx::parseExtraTimePercent(bad)) << bad;
}

// The clock never reads the time itself; each call is given the present moment. Running from 1000
// to 31000 uses 30 of the 120 seconds. The 90 left count on from 500000, so the limit falls
// exactly at 590000, and the time used stops growing there.
TEST(ExamClock, CountsOnlyWhileRunningAndEndsAtTheLimit) {
    kx::ExamClock clock(kx::timeLimitOf("<timeLimitMinutes>2</timeLimitMinutes>", 0));
    EXPECT_EQ(clock.leftMs(1000), 2 * kMinute) << "not started: nothing used";
    clock.run(1000);
    EXPECT_EQ(clock.leftMs(31000), 90000);
    clock.stop(31000);
    EXPECT_EQ(clock.leftMs(500000), 90000) << "stopped: nothing counts";
    clock.run(500000);
    EXPECT_FALSE(clock.expired(500000 + 89999));
    EXPECT_TRUE(clock.expired(500000 + 90000));
    EXPECT_EQ(clock.leftMs(900000), 0) << "never below zero";
    EXPECT_EQ(clock.usedMs(500000 + 90000), 2 * kMinute);
}

// Asking for a due warning also marks it as given, so the order of these calls matters. At 29:30
// the marks at 5 and 1 minutes have both passed: 1 is returned and 5 is dropped for good.
TEST(ExamClock, EachWarningOnceAndTheLastOfThoseDueTogether) {
    kx::ExamClock clock(kx::timeLimitOf("<timeLimitMinutes>30</timeLimitMinutes>", 0));
    clock.run(0);
    EXPECT_FALSE(clock.dueWarning(19 * kMinute));
    EXPECT_EQ(clock.dueWarning(20 * kMinute), 10);
    EXPECT_FALSE(clock.dueWarning(20 * kMinute + 1000)) << "given once";
    // Asleep past two marks (a suspended machine): the nearer one is told.
    EXPECT_EQ(clock.dueWarning(29 * kMinute + 30000), 1);
    EXPECT_FALSE(clock.dueWarning(29 * kMinute + 40000));
    EXPECT_FALSE(clock.dueWarning(30 * kMinute)) << "the end is no warning";
}

// The time already used goes in through the constructor, and marks it has passed count as given.
// The odd start of 777 shows that only differences between moments matter.
TEST(ExamClock, AResumeKeepsTheTimeUsedAndTellsNoPassedWarning) {
    const kx::TimeLimit limit = kx::timeLimitOf("<timeLimitMinutes>30</timeLimitMinutes>", 0);
    kx::ExamClock clock(limit, 26 * kMinute); // 4 minutes left: 10 and 5 passed before the crash
    clock.run(777);
    EXPECT_EQ(clock.leftMs(777), 4 * kMinute);
    EXPECT_FALSE(clock.dueWarning(777));
    EXPECT_EQ(clock.dueWarning(777 + 3 * kMinute), 1);
}

// Part seconds are rounded up, so 59001 ms shows as 1:00 and "0:00" appears only when no time is
// left. Hours are shown from 3600000 ms on, and minutes then take two digits.
TEST(ExamClock, CountdownText) {
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {{0, "0:00"},          {-5, "0:00"},         {1, "0:01"},           {999, "0:01"},
                 {1000, "0:01"},       {59001, "1:00"},      {61000, "1:01"},       {3599000, "59:59"},
                 {3600000, "1:00:00"}, {3661000, "1:01:01"}, {36000000, "10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(kx::countdownText(c.ms), c.text) << c.ms;
}

TEST(ExamCourse, FocusLossesAreAddedInOrderRoundedUpAndReadBackWithTheInterruptions) {
    std::string settings =
        "<testName>T</testName><interruptions><interruption><from>a</from><to>b</to></interruption>"
        "<interruption><from>c</from><to>d</to></interruption></interruptions>";
    // The last argument is in milliseconds and is stored as whole seconds: 1 becomes 1, 2000
    // becomes 2, and a negative time becomes 0 but is still listed. Each call returns new
    // settings, which the next one must build on.
    settings = kx::withFocusLoss(settings, "9:10 am", 1);
    settings = kx::withFocusLoss(settings, "9:11 am", 2000);
    settings = kx::withFocusLoss(settings, "9:12 am", -5);
    const auto losses = kx::focusLossesOf(settings);
    ASSERT_EQ(losses.size(), 3u);
    EXPECT_EQ(losses[0].at, "9:10 am");
    EXPECT_EQ(losses[0].seconds, 1) << "any time away counts as a second";
    EXPECT_EQ(losses[1].seconds, 2);
    EXPECT_EQ(losses[2].seconds, 0);
    // Both lists live in the same settings text, so adding focus losses must leave the
    // interruptions whole and in order.
    const auto interruptions = kx::interruptionsOf(settings);
    ASSERT_EQ(interruptions.size(), 2u);
    EXPECT_EQ(interruptions[1].from, "c");
    EXPECT_EQ(interruptions[1].to, "d");
    EXPECT_EQ(kx::getTagValue(settings, "testName"), "T") << "the rest is left alone";
    EXPECT_TRUE(kx::focusLossesOf("").empty());
    EXPECT_TRUE(kx::interruptionsOf("<interruptions><interruption><from>x").empty()) << "cut short: nothing";
}

} // namespace
