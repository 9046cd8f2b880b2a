// Time limits: the limit a bank sets and the extra time a candidate is given,
// the warnings before the end, and the clock that counts only while the test
// itself runs (pre-test pages do not count, nor does the time a crashed
// player was down). Every time is milliseconds on a steady clock the caller
// gives, so the rules can be tried without waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

inline constexpr int kMaxExtraTimePercent = 400;
inline constexpr std::string_view kExtraTimeOption = "--extra-time";

struct TimeLimit {
    int64_t allowedMs = 0;           // the limit with the extra time; 0: none
    int limitMinutes = 0;            // as the bank sets it
    int extraPercent = 0;            // as the candidate was given it
    std::vector<int> warningMinutes; // minutes left at which the candidate is told, largest first
    bool limited() const { return allowedMs > 0; }
};

// The test settings' "timeLimitMinutes" (whole minutes; 0, missing or not a
// number: no limit) and "timeWarnings" (minutes left, "10,5,1" when missing;
// "0" none), with extraPercent more time. Warnings at or past the whole
// allowed time are left out: a two-minute test is not told "five minutes left".
TimeLimit timeLimitOf(std::string_view testSettings, int extraPercent);

// PERCENT of "--extra-time=PERCENT" or of the setting: a whole number 0..400.
std::optional<int> parseExtraTimePercent(std::string_view text);

class ExamClock {
public:
    ExamClock() = default;
    // usedMs: time already used (a test resumed from its journal).
    explicit ExamClock(TimeLimit limit, int64_t usedMs = 0);

    const TimeLimit& limit() const { return limit_; }
    bool limited() const { return limit_.limited(); }
    bool running() const { return running_; }

    // Counting starts (again) at nowMs; stop() adds what ran since.
    void run(int64_t nowMs);
    void stop(int64_t nowMs);

    int64_t usedMs(int64_t nowMs) const;
    // Never below 0.
    int64_t leftMs(int64_t nowMs) const;
    bool expired(int64_t nowMs) const { return limited() && leftMs(nowMs) == 0; }

    // The warning that fell due since the last call (its minutes left), the
    // last of them when several did at once (a test resumed late); each is
    // given once. nullopt when none is due.
    std::optional<int> dueWarning(int64_t nowMs);

private:
    TimeLimit limit_;
    int64_t usedBefore_ = 0;
    int64_t runningSince_ = 0;
    bool running_ = false;
    size_t warningsGiven_ = 0;
};

// What the control panel shows: "m:ss" below an hour, "h:mm:ss" from an hour
// on; seconds round up, so "0:00" shows only when the time is over.
std::string countdownText(int64_t leftMs);

// What the examiner is shown of a test's course besides its time: each
// interruption of a resumed test ("from", "to" as the report's stamps) and
// each time the exam window lost the focus ("at", a stamp, and for how many
// whole seconds, rounded up). Both live in the test settings, in order.
struct Interruption {
    std::string from, to;
};
struct FocusLoss {
    std::string at;
    int64_t seconds = 0;
};
std::vector<Interruption> interruptionsOf(std::string_view testSettings);
std::vector<FocusLoss> focusLossesOf(std::string_view testSettings);
// The settings with one more focus loss of lostMs milliseconds at the stamp.
std::string withFocusLoss(std::string_view testSettings, const std::string& at, int64_t lostMs);

} // namespace kx
