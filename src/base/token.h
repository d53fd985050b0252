// A counter that debounces requests: every request raises `value`, and only
// the delayed work holding the newest number acts on it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/clock.h"

namespace orvane {

class Token {
 public:
  // The number of the newest pending request; empty when nothing is pending.
  std::optional<std::int64_t> value;
  // When the token was last requested or acted on, in seconds since the reference date.
  double lastAccess = platform::secondsSinceReferenceDate();

  bool isIdle() const { return !value.has_value(); }
};

}  // namespace orvane
