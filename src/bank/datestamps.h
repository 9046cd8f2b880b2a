// The start and end stamps written into the test settings.
#pragma once

#include <array>
#include <ctime>
#include <string>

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

} // namespace kx
