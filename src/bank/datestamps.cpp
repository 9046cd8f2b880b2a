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

std::string compactDateStamp(const std::tm& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string displayDateStamp(const std::tm& time, const DateNames& names) {
    const int hour12 = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
    char clock[48];
    std::snprintf(clock, sizeof clock, "%d:%02d %s", hour12, time.tm_min, time.tm_hour < 12 ? "am" : "pm");
    return std::string(clock) + ", " + names.days[static_cast<size_t>(clampIndex(time.tm_wday, 7))] + " " +
           std::to_string(time.tm_mday) + " " +
           names.months[static_cast<size_t>(clampIndex(time.tm_mon, 12))] + ", " +
           std::to_string(time.tm_year + 1900);
}

} // namespace kx
