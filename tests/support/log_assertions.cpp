/*
 * Implements the log assertions: each scans the captured messages for a substring and, on failure,
 * appends printedLog's numbered dump so the test output shows everything that was logged.
 */
#include "log_assertions.h"

namespace orvane_test {

std::string printedLog(const std::vector<std::string>& log) {
  if (log.empty()) return "the log is empty\n";
  std::string out = "the log (" + std::to_string(log.size()) + " messages):\n";
  for (std::size_t i = 0; i < log.size(); ++i) out += "  " + std::to_string(i) + ": " + log[i] + "\n";
  return out;
}

::testing::AssertionResult logHas(const std::vector<std::string>& log, std::string_view text) {
  for (std::size_t i = 0; i < log.size(); ++i)
    if (log[i].find(text) != std::string::npos)
      return ::testing::AssertionSuccess() << "message " << i << " has \"" << text << "\": " << log[i];
  return ::testing::AssertionFailure() << "no message has \"" << text << "\"\n" << printedLog(log);
}

::testing::AssertionResult logHasInOrder(const std::vector<std::string>& log, const std::vector<std::string>& texts) {
  // Each search starts one past the previous match, so two texts found in the same message do not
  // count as being in order.
  std::size_t from = 0;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    std::size_t i = from;
    while (i < log.size() && log[i].find(texts[t]) == std::string::npos) ++i;
    if (i == log.size()) {
      auto failure = ::testing::AssertionFailure() << "no message has \"" << texts[t] << "\"";
      // Because from was set one past the previous match, from - 1 is the index of the message
      // that matched the text before this one.
      if (t > 0) failure << " after \"" << texts[t - 1] << "\" (message " << from - 1 << ")";
      return failure << "\n" << printedLog(log);
    }
    from = i + 1;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace orvane_test
