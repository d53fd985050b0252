/*
 * Prints the fault's message to standard error, then aborts.
 */
#include "platform/core/detail/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace platform::core_detail {

void fatal(const std::string& message) {
  std::fprintf(stderr, "platform fault: %s\n", message.c_str());
  // Flushed first: abort need not flush open streams.
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform::core_detail
