// Time stand-in: the wall clock as Foundation reports it.
#pragma once

namespace platform {

// Seconds since the reference date (1 January 2001, 00:00:00 UTC).
double secondsSinceReferenceDate();
// Seconds since the Unix epoch (1 January 1970, UTC).
double secondsSince1970();
// Seconds between the Unix epoch and the reference date.
inline constexpr double kReferenceDateOffset = 978307200.0;

}  // namespace platform
