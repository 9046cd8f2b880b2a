/*
 * Converts between broken-down local time, the 14-digit stamp, a readable date and ISO 8601 text.
 * Parsing is strict: compactStampTime lets mktime work out the moment and then checks that the
 * fields came back unaltered, and isoDateStamp builds on that result. The formatting functions
 * take a std::tm as it is, and the local time zone matters only to the two functions that read a
 * stamp.
 */
#include "bank/datestamps.h"

#include <cstdio>

namespace kx {

namespace {

// Out-of-range fields of a hand-made std::tm must not index past the name tables.
int clampIndex(int value, int size) {
    return value < 0 ? 0 : (value >= size ? size - 1 : value);
}

} // namespace

const DateNames& englishDateNames() {
    static const DateNames names{
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
         "November", "December"}};
    return names;
}

// std::tm counts years from 1900 and months from 0, so year 102, month 5, day 28 at 09:42:05 gives
// "20020628094205".
std::string compactDateStamp(const std::tm& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string displayDateStamp(const std::tm& time, const DateNames& names) {
    // Hours 0 and 12 both leave remainder 0 and must show as 12: 0:05 is "12:05 am", 12:05 is
    // "12:05 pm" and 13:05 is "1:05 pm".
    const int hour12 = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    char clock[48];
    std::snprintf(clock, sizeof clock, "%d:%02d %s", hour12, time.tm_min, time.tm_hour < 12 ? "am" : "pm");
    return std::string(clock) + ", " + names.days[static_cast<size_t>(clampIndex(time.tm_wday, 7))] + " " +
           std::to_string(time.tm_mday) + " " +
           names.months[static_cast<size_t>(clampIndex(time.tm_mon, 12))] + ", " +
           std::to_string(time.tm_year + 1900);
}

std::optional<int64_t> compactStampTime(std::string_view stamp) {
    if (stamp.size() != 14) return std::nullopt;
    int fields[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    size_t at = 0;
    for (int f = 0; f < 6; ++f) {
        for (int d = 0; d < widths[f]; ++d, ++at) {
            const char c = stamp[at];
            if (c < '0' || c > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    std::tm time{};
    time.tm_year = fields[0] - 1900;
    time.tm_mon = fields[1] - 1;
    time.tm_mday = fields[2];
    time.tm_hour = fields[3];
    time.tm_min = fields[4];
    time.tm_sec = fields[5];
    // A negative value makes mktime decide whether daylight saving applies on that date; 0 would
    // read summer stamps as standard time.
    time.tm_isdst = -1;
    // mktime rewrites its argument, so the fields as asked for are saved for the comparison.
    std::tm asked = time;
    const std::time_t moment = std::mktime(&time);
    if (moment == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime normalises 31 February into March; such a stamp names no moment.
    if (time.tm_year != asked.tm_year || time.tm_mon != asked.tm_mon || time.tm_mday != asked.tm_mday ||
        time.tm_min != asked.tm_min || time.tm_sec != asked.tm_sec)
        return std::nullopt;
    return static_cast<int64_t>(moment);
}

std::optional<std::string> isoDateStamp(std::string_view stamp) {
    const auto moment = compactStampTime(stamp);
    if (!moment) return std::nullopt;
    const std::time_t t = static_cast<std::time_t>(*moment);
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    const long offset = local.tm_gmtoff;
    // The sign is printed separately, so the division works on a positive number: an offset of
    // -12600 seconds gives 3 hours and 30 minutes, written "-03:30".
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60);
    return std::string(text);
}

// Zero parts are left out and hours are the largest unit: 3723 gives "PT1H2M3S", 3600 gives "PT1H"
// and 90000 gives "PT25H".
std::string isoDuration(int64_t seconds) {
    if (seconds <= 0) return "PT0S";
    const int64_t hours = seconds / 3600;
    const int64_t minutes = (seconds % 3600) / 60;
    const int64_t rest = seconds % 60;
    std::string out = "PT";
    if (hours > 0) out += std::to_string(hours) + "H";
    if (minutes > 0) out += std::to_string(minutes) + "M";
    if (rest > 0 || out == "PT") out += std::to_string(rest) + "S";
    return out;
}

} // namespace kx
