// The first and the last entry of a recorded list: the alerts shown, the bytes on a bus, the
// bezels, the event taps, the transactions, a fixture's own list.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "support/lookup_failed.h"

namespace orvane_test {

// The caller's place comes from the compilers' own builtins: clang 14 with
// GCC 12's standard library has no std::source_location.

// An empty list fails the test at the caller's line, naming what is missing,
// and answers an empty entry: a missing effect is reported as one and never
// becomes a crash that takes the rest of the run with it. An empty entry of a
// list of pointers (a menu's items, the windows open) would be a null, so
// there the test ends instead.
template <class Records>
typename Records::value_type recordedEntry(const Records& records, bool last, std::string_view what, const char* file,
                                           int line) {
  if (records.empty()) {
    ADD_FAILURE_AT(file, line) << "nothing recorded in " << what;
    if constexpr (PointerLike<typename Records::value_type>) throw LookupFailed();
    return typename Records::value_type{};
  }
  return last ? records.back() : records.front();
}

// The last entry.
template <class Records>
typename Records::value_type lastRecorded(const Records& records, std::string_view what,
                                          const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return recordedEntry(records, true, what, file, line);
}

// The first entry, likewise.
template <class Records>
typename Records::value_type firstRecorded(const Records& records, std::string_view what,
                                           const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return recordedEntry(records, false, what, file, line);
}

}  // namespace orvane_test
