// How a test ends at something it needed and did not find: a failed lookup,
// or a list of pointers empty where an entry was expected.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace orvane_test {

// Ends a test at a failed lookup, once the failure itself has been reported.
// The framework records it and runs the next test.
class LookupFailed : public std::runtime_error {
 public:
  LookupFailed() : std::runtime_error("the test stops at the failed lookup reported above") {}
};

// Reports "no <looked>; <there>" as a failure at file:line and ends the test.
[[noreturn]] void lookupFailed(const std::string& looked, const std::string& there, const char* file, int line);

// What would be a null when nothing is found: a test ends rather than use one.
template <class T>
concept PointerLike = std::is_pointer_v<T> || requires { typename T::element_type; };

}  // namespace orvane_test
