// Numbers typed as text, read strictly: the whole text must be the number,
// with no blanks around it and no locale (the decimal separator is ".").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// An optional "+" or "-" and decimal digits, within the 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text);

// An optional "+" and one or more hexadecimal digits of either case (no "0x"),
// with a value of at most FF.
std::optional<std::uint8_t> hexadecimalByte(std::string_view text);

// A finite number in decimal notation: an optional sign, digits with an
// optional "." and fraction (at least one digit in all), an optional exponent.
// "inf", "nan", hexadecimal forms and numbers beyond the double range are none.
std::optional<double> finiteDecimal(std::string_view text);

}  // namespace orvane
