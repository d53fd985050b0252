// Foundation stand-in: the standard description of a date
// ("2024-01-31 08:15:02 +0000", in UTC), the year of a date in the user's
// calendar, and the distant past.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform {

// The date in UTC as "yyyy-MM-dd HH:mm:ss +0000" (seconds truncated).
std::string dateDescription(Date date);
// The year of the date in the user's current calendar (the simulated Mac's
// is the Gregorian calendar in UTC).
int calendarYear(Date date);
// A date long ago: 0001-01-01 00:00:00 +0000.
Date distantPast();

}  // namespace platform
