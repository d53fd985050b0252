#include "base/number_text.h"

#include <charconv>
#include <cmath>

namespace orvane {
namespace {

// The text without its one leading sign, and whether the sign was "-"; none
// when nothing but a sign is left or a second sign follows.
struct Signed {
  std::string_view digits;
  bool negative = false;
};

std::optional<Signed> splitSign(std::string_view text, bool minusAllowed) {
  Signed out{text, false};
  if (!text.empty() && (text.front() == '+' || (minusAllowed && text.front() == '-'))) {
    out.negative = text.front() == '-';
    out.digits.remove_prefix(1);
  }
  if (out.digits.empty() || out.digits.front() == '+' || out.digits.front() == '-') return std::nullopt;
  return out;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> decimalInteger(std::string_view text) {
  auto parts = splitSign(text, true);
  if (!parts) return std::nullopt;
  // Parsed with its sign, so that the most negative number is in range.
  const std::string_view number = parts->negative ? text : parts->digits;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<std::uint8_t> hexadecimalByte(std::string_view text) {
  auto parts = splitSign(text, false);
  if (!parts) return std::nullopt;
  std::uint8_t value = 0;
  const auto [end, error] = std::from_chars(parts->digits.data(), parts->digits.data() + parts->digits.size(), value, 16);
  if (error != std::errc() || end != parts->digits.data() + parts->digits.size()) return std::nullopt;
  return value;
}

std::optional<double> finiteDecimal(std::string_view text) {
  auto parts = splitSign(text, true);
  if (!parts) return std::nullopt;
  // Digits and "." before any exponent: this keeps out "inf", "nan" and "0x..." forms.
  const std::string_view mantissa = parts->digits.substr(0, parts->digits.find_first_of("eE"));
  bool digit = false;
  for (char c : mantissa) {
    if (isDecimalDigit(c))
      digit = true;
    else if (c != '.')
      return std::nullopt;
  }
  if (!digit) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(parts->digits.data(), parts->digits.data() + parts->digits.size(), value,
                                            std::chars_format::general);
  if (error != std::errc() || end != parts->digits.data() + parts->digits.size() || !std::isfinite(value))
    return std::nullopt;
  return parts->negative ? -value : value;
}

}  // namespace orvane
