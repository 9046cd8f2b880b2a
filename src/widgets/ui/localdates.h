// The clock and the user's day and month names, for the start and end stamps
// of a test.
#pragma once

#include "bank/datestamps.h"

#include <ctime>
#include <string>

namespace kx {

// Day and month names of the user's language, in Windows-1252.
DateNames localDateNames();
// The local time now, and of a moment.
std::tm localNow();
std::tm localTimeOf(std::time_t when);
// A moment as the report's stamps show it ("h:mm am/pm, dddd d mmmm, yyyy"), in the user's language.
std::string displayStampOf(std::time_t when);

} // namespace kx
