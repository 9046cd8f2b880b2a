// The start and end stamps written into the test settings.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

struct DateNames {
    std::array<std::string, 7> days;    // Sunday first, as std::tm counts them
    std::array<std::string, 12> months; // January first
};

const DateNames& englishDateNames();

// "yyyymmddhhnnss"
std::string compactDateStamp(const std::tm& time);
// "h:mm am/pm, dddd d mmmm, yyyy" on a 12-hour clock
std::string displayDateStamp(const std::tm& time, const DateNames& names = englishDateNames());

// The moment a "yyyymmddhhnnss" stamp names, read as the machine's local time
// (the clock that wrote it): seconds since the epoch. nullopt unless the text
// is exactly 14 digits of a real date and time.
std::optional<int64_t> compactStampTime(std::string_view stamp);

// The stamp in ISO 8601 with the local offset of that moment,
// "2002-06-28T09:42:05+01:00"; nullopt as above.
std::optional<std::string> isoDateStamp(std::string_view stamp);

// Whole seconds as an ISO 8601 duration, "PT1H2M3S" ("PT0S" for none; a
// negative count reads as none).
std::string isoDuration(int64_t seconds);

} // namespace kx
