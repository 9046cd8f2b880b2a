// The clock and the user's day and month names, for the start and end stamps
// of a test.
#pragma once

#include "bank/datestamps.h"

#include <ctime>

namespace kx {

// Day and month names of the user's language, in Windows-1252.
DateNames localDateNames();
// The local time now.
std::tm localNow();

} // namespace kx
