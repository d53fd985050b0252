#include "platform/core/detail/reset_hooks.h"

#include <map>
#include <mutex>

namespace platform::core_detail {
namespace {

std::mutex& hooksMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::function<void()>>& hooks() {
  static std::map<std::string, std::function<void()>> h;
  return h;
}

}  // namespace

void registerResetHook(const std::string& name, std::function<void()> hook) {
  std::lock_guard lock(hooksMutex());
  hooks()[name] = std::move(hook);
}

void runResetHooks() {
  // A hook may register another (a facility made for the first time), so run a copy.
  std::map<std::string, std::function<void()>> copy;
  {
    std::lock_guard lock(hooksMutex());
    copy = hooks();
  }
  for (auto& [name, hook] : copy) hook();
}

}  // namespace platform::core_detail
