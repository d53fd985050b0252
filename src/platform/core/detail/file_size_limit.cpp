/*
 * Sets SIGXFSZ to be ignored, once per process however many threads call it.
 */
#include "platform/core/detail/file_size_limit.h"

#include <csignal>
#include <mutex>

namespace platform::core_detail {

void failWritesBeyondTheFileSizeLimit() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

}  // namespace platform::core_detail
