// The first and the last entry of a recorded list: the alerts shown, the bytes on a bus, the
// bezels, the event taps, the transactions, a fixture's own list.
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <string_view>

namespace orvane_test {

// An empty list fails the test at the caller's line, naming what is missing,
// and answers an empty entry: a missing effect is reported as one and never
// becomes a crash that takes the rest of the run with it.
template <class Records>
typename Records::value_type lastRecorded(const Records& records, std::string_view what,
                                          std::source_location where = std::source_location::current()) {
  if (records.empty()) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "nothing recorded in " << what;
    return typename Records::value_type{};
  }
  return records.back();
}

// The first entry, likewise.
template <class Records>
typename Records::value_type firstRecorded(const Records& records, std::string_view what,
                                           std::source_location where = std::source_location::current()) {
  if (records.empty()) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "nothing recorded in " << what;
    return typename Records::value_type{};
  }
  return records.front();
}

}  // namespace orvane_test
