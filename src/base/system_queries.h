// Small queries of the machine and the running system, each with a fixed
// fallback instead of a failure.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace orvane {

// The text under `key` in the app's bundle information; empty when absent.
std::string infoPlistString(const std::string& key);

// The machine's model identifier ("MacBookPro18,3") with everything but
// letters, digits and punctuation dropped; "Mac" when it cannot be read.
std::string machineModel();

// When the machine booted; empty when the system does not say.
std::optional<platform::Date> bootTime();

// Whether the lid of a laptop is closed; false on machines without a lid.
bool isClamshellClosed();

// `name` without parentheses, blanks and decimal digits ("Norvik Q2790 (2)" -> "NorvikQ").
std::string bareDeviceName(std::string_view name);

// `value` as four bytes, most significant first; empty (and logged) when it
// does not fit in an unsigned 32-bit number.
std::optional<std::array<std::uint8_t, 4>> bigEndianBytes(std::int64_t value);

}  // namespace orvane
