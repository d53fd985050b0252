// Reports a programming fault that would hang or corrupt a real process (a
// deadlock, a semaphore nobody can signal). It never returns.
#pragma once

#include <string>

namespace platform::core_detail {

[[noreturn]] void fatal(const std::string& message);

}  // namespace platform::core_detail
