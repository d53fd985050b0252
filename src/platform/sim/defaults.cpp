#include "platform/sim/defaults.h"

#include "platform/defaults/detail/save_count.h"
#include "platform/defaults/user_defaults.h"

namespace platform::sim {

bool flushUserDefaults() {
  const bool app = UserDefaults::standard().synchronize();
  const bool global = UserDefaults::global().synchronize();
  return app && global;
}

std::uint64_t settingsFileWrites() { return defaults_detail::filesWritten(); }

}  // namespace platform::sim
