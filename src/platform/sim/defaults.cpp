/*
 * Forwards the simulation's settings hooks to the store: flushing synchronizes both domains, and
 * write counts come from the store's save counter.
 */
#include "platform/sim/defaults.h"

#include "platform/core/unicode_text.h"
#include "platform/defaults/detail/save_count.h"
#include "platform/defaults/user_defaults.h"

namespace platform::sim {

bool flushUserDefaults() {
  // Both calls run before the results are combined, so a failing app domain never skips the global
  // save.
  const bool app = UserDefaults::standard().synchronize();
  const bool global = UserDefaults::global().synchronize();
  return app && global;
}

std::uint64_t settingsFileWrites() { return defaults_detail::filesWritten(); }

Result<std::string> defaultsArgument(const std::string& text) {
  if (platform::holdsNul(text)) return failure("an argument with a NUL character cannot be passed");
  return platform::validUtf8(text);
}

}  // namespace platform::sim
