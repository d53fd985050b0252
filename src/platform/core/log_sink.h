// Unified-log stand-in: one finished message at info level on the default log.
#pragma once

#include <string>

namespace platform {

// Writes one message at info level (thread-safe).
void logInfo(const std::string& message);

}  // namespace platform
