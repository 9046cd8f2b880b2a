/*
 * Runs a test's time limit on a 250 ms timer and keeps its figures in the test's settings, so that
 * a resumed test goes on from them. start reads the settings back and sets the clock, tick
 * compares the clock with the limit and tells the view, and stop writes the time used. All of them
 * share one clock and one timer, which is made at the first limited start and used again
 * afterwards.
 */
#include "results/ui/timelimitflow.h"

#include "kxutils/markup.h"

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace kx {

namespace {

// Often enough that the countdown never skips a second on screen.
constexpr int kTickMs = 250;

} // namespace

TimeLimitFlow::TimeLimitFlow(TestState& test, View& view, QObject* parent)
    : QObject(parent), test_(test), view_(view) {}

void TimeLimitFlow::setClock(std::function<int64_t()> now) {
    now_ = std::move(now);
}

int64_t TimeLimitFlow::now() const {
    if (now_) return now_();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TimeLimitFlow::start(std::optional<int> extraTimePercent) {
    // Read before the settings are parsed, so that work counts as test time.
    const int64_t started = now();
    int extra = extraTimePercent.value_or(0);
    const std::string given = getTagValue(test_.testList, "extraTimePercent");
    // A percentage already in the settings wins over the argument; one that does not parse is
    // passed over.
    if (const auto recorded = parseExtraTimePercent(given); !given.empty() && recorded) extra = *recorded;
    const TimeLimit limit = timeLimitOf(test_.testList, extra);
    const std::string usedText = getTagValue(test_.testList, "timeUsedMs");
    const int64_t used = usedText.empty() ? 0 : std::strtoll(usedText.c_str(), nullptr, 10);
    clock_ = ExamClock(limit, used);
    if (!limit.limited()) {
        if (timer_) timer_->stop();
        view_.hideCountdown();
        return;
    }
    test_.testList = setTagValue(test_.testList, "extraTimePercent", std::to_string(limit.extraPercent));
    test_.testList =
        setTagValue(test_.testList, "timeAllowedSeconds", std::to_string(limit.allowedMs / 1000));
    clock_.run(started);
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setObjectName(QStringLiteral("examTimer"));
        connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    timer_->start(kTickMs);
    view_.showCountdown();
    tick();
}

void TimeLimitFlow::stop(bool ranOut) {
    if (timer_) timer_->stop();
    if (!clock_.limited()) return;
    const int64_t stopped = now();
    clock_.stop(stopped);
    // A tick can come after the limit has passed, so the time used is capped at the time allowed.
    const int64_t used = std::min(clock_.usedMs(stopped), clock_.limit().allowedMs);
    test_.testList = setTagValue(test_.testList, "timeUsedMs", std::to_string(used));
    // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2.
    test_.testList = setTagValue(test_.testList, "timeUsedSeconds", std::to_string((used + 999) / 1000));
    test_.testList = setTagValue(test_.testList, "timeRanOut", ranOut ? "1" : "0");
    view_.hideCountdown();
}

void TimeLimitFlow::tick() {
    if (!clock_.limited() || !clock_.running()) return;
    if (!isTakingTest(test_.runState)) {
        // The test was left for another bank or a results file: its clock goes with it.
        clock_ = ExamClock();
        if (timer_) timer_->stop();
        view_.hideCountdown();
        return;
    }
    // One reading serves countdown, expiry and warning, so they agree.
    const int64_t at = now();
    view_.setTimeLeft(QString::fromStdString(countdownText(clock_.leftMs(at))));
    if (clock_.expired(at)) {
        view_.timeUp();
        return;
    }
    if (const auto minutes = clock_.dueWarning(at)) view_.warnTimeLeft(*minutes);
}

} // namespace kx
