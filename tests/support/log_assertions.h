// Assertions on logged messages that print the log when they fail, so a
// failing test shows what was logged instead of a bare "false".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvane_test {

// Passes when a message of `log` contains `text`. On success the message says
// which line (so EXPECT_FALSE shows the offending line); on failure it prints
// the whole log.
::testing::AssertionResult logHas(const std::vector<std::string>& log, std::string_view text);

// Passes when messages containing each of `texts` appear in this order, each
// in a later message than the one before. On failure it names the first text
// not found after its predecessor and prints the whole log.
::testing::AssertionResult logHasInOrder(const std::vector<std::string>& log, const std::vector<std::string>& texts);

// The log as printed by the assertions: one numbered message a line.
std::string printedLog(const std::vector<std::string>& log);

}  // namespace orvane_test
