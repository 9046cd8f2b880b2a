/*
 * Works out the time allowed for a test, counts it down and keeps the records of interruptions and
 * lost focus in the settings text. timeLimitOf() turns the settings into a TimeLimit, which an
 * ExamClock then measures against. The clock reads no time itself: callers pass nowMs, and the
 * values must all come from the same clock. Time used is the sum of finished stretches plus the
 * one running between run() and stop().
 */
#include "results/examclock.h"

#include "kxutils/markup.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kx {

namespace {

// Allows blanks around the number but nothing else: " 10 " gives 10, while "10x", "" and a value
// too large for int give nullopt.
std::optional<int> wholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A week: no test runs longer, and the milliseconds stay far from overflowing.
constexpr int kLongestLimitMinutes = 7 * 24 * 60;

} // namespace

TimeLimit timeLimitOf(std::string_view testSettings, int extraPercent) {
    TimeLimit limit;
    const auto minutes = wholeNumber(getTagValue(testSettings, "timeLimitMinutes"));
    // A missing, unreadable or non-positive entry returns the limit untouched.
    if (!minutes || *minutes <= 0) return limit;
    limit.limitMinutes = std::min(*minutes, kLongestLimitMinutes);
    limit.extraPercent = std::clamp(extraPercent, 0, kMaxExtraTimePercent);
    // Multiplied before dividing so that no part is lost, in 64 bits because a week times the
    // percentage overflows 32. 90 minutes with 25 percent extra give 6750000 ms, or 112.5 minutes.
    limit.allowedMs = int64_t{limit.limitMinutes} * 60000 * (100 + limit.extraPercent) / 100;

    const std::string marks = getTagValue(testSettings, "timeWarnings");
    std::string_view rest = marks.empty() ? std::string_view("10,5,1") : std::string_view(marks);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const auto mark = wholeNumber(rest.substr(0, comma));
        // Unreadable marks are passed over, and so are those not below the allowed time: with 10
        // minutes allowed, "10,5,1" leaves 5 and 1.
        if (mark && *mark > 0 && int64_t{*mark} * 60000 < limit.allowedMs)
            limit.warningMinutes.push_back(*mark);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Largest first, as ExamClock steps through the marks in the order they fall due. Sorting also
    // brings equal marks together for unique(), so none is given twice.
    std::sort(limit.warningMinutes.begin(), limit.warningMinutes.end(), std::greater<>());
    limit.warningMinutes.erase(std::unique(limit.warningMinutes.begin(), limit.warningMinutes.end()),
                               limit.warningMinutes.end());
    return limit;
}

std::optional<int> parseExtraTimePercent(std::string_view text) {
    const auto percent = wholeNumber(text);
    if (!percent || *percent < 0 || *percent > kMaxExtraTimePercent) return std::nullopt;
    return percent;
}

ExamClock::ExamClock(TimeLimit limit, int64_t usedMs)
    : limit_(std::move(limit)), usedBefore_(std::max<int64_t>(0, usedMs)) {
    // Warnings whose moment passed before a resume are not given late: the countdown shows the time.
    const int64_t left = limit_.allowedMs - usedBefore_;
    // With 60 minutes allowed and 52 used, 8 are left: the mark 10 is skipped and 5 comes next.
    while (warningsGiven_ < limit_.warningMinutes.size() &&
           int64_t{limit_.warningMinutes[warningsGiven_]} * 60000 >= left)
        ++warningsGiven_;
}

void ExamClock::run(int64_t nowMs) {
    // A second run() must not move the start, or the time since the first would be lost.
    if (running_) return;
    running_ = true;
    runningSince_ = nowMs;
}

void ExamClock::stop(int64_t nowMs) {
    if (!running_) return;
    // A nowMs before the start counts as 0, so time used never shrinks.
    usedBefore_ += std::max<int64_t>(0, nowMs - runningSince_);
    running_ = false;
}

int64_t ExamClock::usedMs(int64_t nowMs) const {
    return usedBefore_ + (running_ ? std::max<int64_t>(0, nowMs - runningSince_) : 0);
}

int64_t ExamClock::leftMs(int64_t nowMs) const {
    // 0 also means run out, so callers need limited() to tell the two apart.
    if (!limited()) return 0;
    return std::max<int64_t>(0, limit_.allowedMs - usedMs(nowMs));
}

std::optional<int> ExamClock::dueWarning(int64_t nowMs) {
    if (!limited()) return std::nullopt;
    const int64_t left = leftMs(nowMs);
    std::optional<int> due;
    // Steps past every mark reached since the last call and returns only the smallest: with 4
    // minutes left and 10, 5, 1 still to give, it returns 5. Once the time is up no warning is
    // given.
    while (warningsGiven_ < limit_.warningMinutes.size() &&
           int64_t{limit_.warningMinutes[warningsGiven_]} * 60000 >= left && left > 0)
        due = limit_.warningMinutes[warningsGiven_++];
    return due;
}

std::string countdownText(int64_t leftMs) {
    // Rounded up, so 0:00 appears only when nothing is left: 1 ms shows 0:01, and 3599001 ms
    // already shows 1:00:00.
    const int64_t seconds = (std::max<int64_t>(0, leftMs) + 999) / 1000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

namespace {

// The entries called name inside the list entry, in order.
std::vector<std::string> entriesOf(std::string_view testSettings, std::string_view list,
                                   std::string_view name) {
    std::vector<std::string> out;
    const std::string all = getTagValue(testSettings, list);
    const std::string close = "</" + std::string(name) + ">";
    // Cuts after each closing tag, so getTagValue() sees one entry at a time. Text after the last
    // closing tag is ignored.
    for (std::string_view rest = all; !rest.empty();) {
        const size_t end = rest.find(close);
        if (end == std::string_view::npos) break;
        out.push_back(getTagValue(rest.substr(0, end + close.size()), name));
        rest.remove_prefix(end + close.size());
    }
    return out;
}

} // namespace

std::vector<Interruption> interruptionsOf(std::string_view testSettings) {
    std::vector<Interruption> out;
    for (const std::string& one : entriesOf(testSettings, "interruptions", "interruption"))
        out.push_back({getTagValue(one, "from"), getTagValue(one, "to")});
    return out;
}

std::vector<FocusLoss> focusLossesOf(std::string_view testSettings) {
    std::vector<FocusLoss> out;
    // A missing or negative number of seconds becomes 0.
    for (const std::string& one : entriesOf(testSettings, "focusLosses", "focusLoss"))
        out.push_back({getTagValue(one, "at"), std::max<int64_t>(0, getTagInt(one, "seconds", 0))});
    return out;
}

std::string withFocusLoss(std::string_view testSettings, const std::string& at, int64_t lostMs) {
    // Rounded up, so even a short loss counts: 1 ms gives 1 second, 1500 ms give 2.
    const int64_t seconds = lostMs <= 0 ? 0 : (lostMs + 999) / 1000;
    // Appends to the old list and returns new settings text; the text passed in stays as it was,
    // so the caller has to keep the result.
    const std::string list = getTagValue(testSettings, "focusLosses") + "<focusLoss><at>" + at +
                             "</at><seconds>" + std::to_string(seconds) + "</seconds></focusLoss>";
    return setTagValue(testSettings, "focusLosses", list);
}

} // namespace kx
