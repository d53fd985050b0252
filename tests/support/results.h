// A step of the simulated Mac that can be refused, in an assertion: the
// assertion that expects it done fails with the reason it was refused.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/result.h"

namespace orvane_test {

// `ASSERT_TRUE(succeeded(sim::unplugDisplay(3)))`: passes when the result
// holds its value (or is done), fails naming the reason otherwise.
template <class T>
::testing::AssertionResult succeeded(const platform::Result<T>& result) {
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "refused: " << result.error();
}

// The value of a result; when there is none, the test fails naming the
// reason and an empty value stands in: `EXPECT_EQ(valueOf(read(path)), expected)`.
template <class T>
T valueOf(const platform::Result<T>& result) {
  if (result) return *result;
  ADD_FAILURE() << "refused: " << result.error();
  return T{};
}

// Why a step was refused; empty when it was not, which no expected reason matches.
template <class T>
std::string reasonOf(const platform::Result<T>& result) {
  return result ? std::string() : result.error();
}

}  // namespace orvane_test
