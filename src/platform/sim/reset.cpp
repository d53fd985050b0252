#include "platform/sim/reset.h"

#include <map>
#include <mutex>

#include "platform/core/notifications.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"
#include "platform/sim/system.h"

namespace platform::sim {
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

void freshMachine(const FreshMachineOptions& options) {
  if (options.virtualClock)
    useVirtualClock();
  else
    useRealClock();
  clearQueueLatencies();
  setLogToStderr(options.logToStderr);
  setLogEcho(nullptr);
  NotificationCenter::defaultCenter().removeAllObservers();
  NotificationCenter::workspaceCenter().removeAllObservers();
  NotificationCenter::distributedCenter().removeAllObservers();
  resetInfoDictionary();
  resetSystemFacts();
  setHomeDirectory(options.home);
  setFileSystemRoot(options.home / "root");
  UserDefaults::standard().reload();
  UserDefaults::global().reload();
  std::map<std::string, std::function<void()>> copy;
  {
    std::lock_guard lock(hooksMutex());
    copy = hooks();
  }
  for (auto& [name, hook] : copy) hook();
}

}  // namespace platform::sim
