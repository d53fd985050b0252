#include "platform/core/date_description.h"

#include <cmath>
#include <cstdio>

namespace platform {
namespace {

// Seconds from 0001-01-01 to the reference date 2001-01-01 (proleptic Gregorian).
constexpr double kDistantPast = -63113904000.0;

// Civil date of a day count from 1970-01-01 (proleptic Gregorian).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

struct CivilTime {
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  std::int64_t secondOfDay = 0;
};

// The date's calendar day and time of day in UTC.
CivilTime civilTime(Date date) {
  // Seconds since 1970 (the reference date is 978307200 s later).
  const auto unixSeconds = static_cast<std::int64_t>(std::floor(date.seconds + 978307200.0));
  std::int64_t days = unixSeconds / 86400;
  CivilTime t;
  t.secondOfDay = unixSeconds % 86400;
  if (t.secondOfDay < 0) {
    t.secondOfDay += 86400;
    --days;
  }
  civilFromDays(days, t.year, t.month, t.day);
  return t;
}

}  // namespace

std::string dateDescription(Date date) {
  const CivilTime t = civilTime(date);
  const std::int64_t year = t.year, rest = t.secondOfDay;
  const unsigned month = t.month, day = t.day;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld +0000", static_cast<long long>(year),
                month, day, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  return buffer;
}

int calendarYear(Date date) { return static_cast<int>(civilTime(date).year); }

Date distantPast() { return Date{kDistantPast}; }

}  // namespace platform
