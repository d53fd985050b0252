// The app's one logging call: every step of the app reports through it.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/value.h"

namespace orvane {

// How an item is described in a log message (every caller relies on these):
// - text (and a single character) as it is; true and false as "true" and "false"; integers in decimal;
// - floating-point numbers in the shortest form that reads back to the same
//   value, always with a fraction: 4480.0 is "4480.0", 0.25 is "0.25"; outside
//   [0.0001, 2^53) (for float, [0.0001, 2^24)) in exponent form ("1e+16",
//   "1e-05"); "inf", "-inf" and "nan" as such;
// - an empty optional as empty text, a present one as its value;
// - enumerations as their raw value (or case name), settings values as the
//   store describes them.
// A sentence with a value spliced into it ("Configure with token " + n +
// " finished") is ONE item: build it with describe() and pass the whole text.
std::string describe(double value);
std::string describe(float value);
inline std::string describe(bool value) { return value ? "true" : "false"; }
inline std::string describe(char character) { return std::string(1, character); }
inline std::string describe(const char* text) { return text ? std::string(text) : std::string(); }
inline std::string describe(std::string_view text) { return std::string(text); }
inline std::string describe(const std::string& text) { return text; }
inline std::string describe(const platform::Value& value) { return value.description(); }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string describe(T value) {
  return std::to_string(value);
}
template <class T>
std::string describe(const std::optional<T>& value) {
  return value ? describe(*value) : std::string();
}

// Writes one message to the default log at info level, unredacted. Safe from any thread.
void logMessage(const std::string& message);

namespace log_detail {

// Appends the description of `item` to `out`: text and integers without a
// text of their own in between, anything else through describe().
template <class T>
void appendDescription(std::string& out, const T& item) {
  if constexpr (std::is_array_v<T> && std::is_convertible_v<const T&, const char*>) {
    out += static_cast<const char*>(item);
  } else if constexpr (std::is_same_v<std::decay_t<T>, const char*> || std::is_same_v<std::decay_t<T>, char*>) {
    if (item) out += item;
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(item);
  } else if constexpr (std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, item).ptr);
  } else {
    out += describe(item);
  }
}

// A buffer of the calling thread that messages are put together in, so that
// building one allocates nothing once the buffer has grown.
std::string& messageBuffer();

}  // namespace log_detail

// Logs the description of each item followed by one blank, so the message
// ends with a blank; no items give an empty message.
template <class... Items>
void log(const Items&... items) {
  std::string& message = log_detail::messageBuffer();
  message.clear();
  ((log_detail::appendDescription(message, items), message += ' '), ...);
  logMessage(message);
}

}  // namespace orvane
