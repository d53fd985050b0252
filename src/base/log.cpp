#include "base/log.h"

#include <charconv>
#include <cmath>

#include "platform/core/log_sink.h"

namespace orvane {
namespace {

// Shortest round-trip text of `value`; fixed notation inside [0.0001, limit),
// exponent form outside it, and a ".0" for whole numbers in fixed notation.
template <class F>
std::string describeFloating(F value, F fixedLimit) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  F magnitude = std::fabs(value);
  bool fixed = magnitude == 0 || (magnitude >= F(0.0001) && magnitude < fixedLimit);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                              fixed ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  if (fixed && text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string describe(double value) { return describeFloating(value, 9007199254740992.0); }
std::string describe(float value) { return describeFloating(value, 16777216.0f); }

void logMessage(const std::string& message) { platform::logInfo(message); }

namespace log_detail {

std::string& messageBuffer() {
  thread_local std::string buffer;
  return buffer;
}

}  // namespace log_detail

}  // namespace orvane
