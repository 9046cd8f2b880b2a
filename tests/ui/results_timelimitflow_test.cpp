// The time-limit flow on its own, with a scripted view and a clock the test
// turns: what the countdown shows, the warnings, the time up, and what the
// test's settings keep of the time.
#include "kxutils/markup.h"
#include "results/ui/timelimitflow.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using kx::TimeLimitFlow;

class ScriptedClockView : public TimeLimitFlow::View {
public:
    explicit ScriptedClockView(std::vector<std::string>& seen) : seen(seen) {}
    void showCountdown() override { seen.push_back("show"); }
    void setTimeLeft(const QString& text) override { shownLeft = text.toStdString(); }
    void hideCountdown() override { seen.push_back("hide"); }
    void warnTimeLeft(int minutes) override { seen.push_back("warn " + std::to_string(minutes)); }
    void timeUp() override {
        seen.push_back("time up");
        if (onTimeUp) onTimeUp();
    }
    std::vector<std::string>& seen;
    std::string shownLeft;
    std::function<void()> onTimeUp;
};

class TimeLimitFlowTest : public ::testing::Test {
protected:
    TimeLimitFlowTest() {
        flow.setClock([this] { return now; });
        test.runState = kx::stateTest;
        // The window's answer to the time up: the finish stops the clock.
        view.onTimeUp = [this] {
            flow.stop(true);
            test.runState = kx::stateFinished;
        };
    }
    std::string setting(const char* name) const { return kx::getTagValue(test.testList, name); }
    void at(int64_t ms) {
        now = ms;
        flow.tick();
    }

    int64_t now = 1'000'000;
    std::vector<std::string> seen;
    kx::TestState test;
    ScriptedClockView view{seen};
    TimeLimitFlow flow{test, view};
};

TEST_F(TimeLimitFlowTest, CountsDownWarnsAtEachMarkOnceAndEndsTheTestWhenTheTimeIsUp) {
    test.testList = "<timeLimitMinutes>10</timeLimitMinutes><timeWarnings>5,1</timeWarnings>";
    flow.start(std::nullopt);
    EXPECT_EQ(seen, (std::vector<std::string>{"show"}));
    EXPECT_EQ(view.shownLeft, "10:00");
    EXPECT_EQ(setting("timeAllowedSeconds"), "600");

    const int64_t start = now;
    at(start + 5 * 60'000 + 1);
    at(start + 5 * 60'000 + 500); // the same mark again: told once
    EXPECT_EQ(view.shownLeft, "5:00");
    at(start + 9 * 60'000);
    at(start + 10 * 60'000);
    at(start + 10 * 60'000 + 250); // a tick after the end: the clock has stopped
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "warn 5", "warn 1", "time up", "hide"}));
    EXPECT_EQ(setting("timeUsedMs"), "600000");
    EXPECT_EQ(setting("timeUsedSeconds"), "600");
    EXPECT_EQ(setting("timeRanOut"), "1");
}

TEST_F(TimeLimitFlowTest, AResumedTestKeepsItsExtraTimeAndCountsOnFromTheTimeItHadUsed) {
    // Given 50 % more when it began, 7 minutes used before the crash; a new setting of 25 % does not count.
    test.testList = "<timeLimitMinutes>10</timeLimitMinutes><timeWarnings>0</timeWarnings>"
                    "<extraTimePercent>50</extraTimePercent><timeUsedMs>420000</timeUsedMs>";
    flow.start(25);
    EXPECT_EQ(setting("timeAllowedSeconds"), "900");
    EXPECT_EQ(view.shownLeft, "8:00");
    now += 60'000;
    flow.stop(false);
    EXPECT_EQ(setting("timeUsedMs"), "480000");
    EXPECT_EQ(setting("timeRanOut"), "0");
}

TEST_F(TimeLimitFlowTest, ExtraTimeGivenCountsForAFreshTestAndNoLimitShowsNoCountdown) {
    test.testList = "<timeLimitMinutes>20</timeLimitMinutes>";
    flow.start(25);
    EXPECT_EQ(setting("extraTimePercent"), "25");
    EXPECT_EQ(view.shownLeft, "25:00");

    seen.clear();
    test.testList = "<timeLimitMinutes>0</timeLimitMinutes>";
    flow.start(25);
    EXPECT_FALSE(flow.clock().limited());
    EXPECT_EQ(seen, (std::vector<std::string>{"hide"}));
    EXPECT_TRUE(setting("extraTimePercent").empty());
}

TEST_F(TimeLimitFlowTest, LeavingTheTestForAnotherFileTakesItsClockAlong) {
    test.testList = "<timeLimitMinutes>10</timeLimitMinutes>";
    flow.start(std::nullopt);
    test.runState = kx::stateIdle; // another bank is being opened
    at(now + 11 * 60'000);
    EXPECT_EQ(seen, (std::vector<std::string>{"show", "hide"})) << "no time up for a test that was left";
    EXPECT_FALSE(flow.clock().limited());
}

} // namespace
