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

// Why a step was refused; empty when it was not, which no expected reason matches.
template <class T>
std::string reasonOf(const platform::Result<T>& result) {
  return result ? std::string() : result.error();
}

}  // namespace orvane_test
