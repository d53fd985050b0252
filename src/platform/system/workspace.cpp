/*
 * Simulates the workspace. It records every attempt to open a URL or file, keeps this app plus the
 * other launched applications with their process numbers, tracks the front one and the sleep
 * flags, and posts launch, activation, termination, sleep and wake notifications on the workspace
 * centre. All state lives in one mutex-guarded WorkspaceState. Application notices are posted
 * asynchronously on the main queue, while sleep notices are posted synchronously once the lock is
 * released.
 */
#include "platform/system/workspace.h"

#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/core/bundle.h"
#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/paths.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct WorkspaceState {
  std::mutex mutex;
  std::vector<sim::OpenedItem> opened;
  std::shared_ptr<const RunningApplication> current;
  std::vector<std::shared_ptr<const RunningApplication>> running;  // other applications
  std::shared_ptr<const RunningApplication> front;                 // the last one activated
  sim::SleepState sleep;
  // Other applications get 501, 502 and so on in launch order, while currentLocked gives this app
  // 500.
  int nextProcess = 501;
  WorkspaceState() {
    core_detail::registerResetHook("system.workspace", [this] {
      std::lock_guard lock(mutex);
      opened.clear();
      running.clear();
      current.reset();
      front.reset();
      sleep = {};
      // Reset also drops this app's entry; the next query rebuilds it.
      nextProcess = 501;
    });
  }
};

WorkspaceState& ws() {
  static WorkspaceState s;
  return s;
}

void record(std::string target, bool isURL, bool opened) {
  std::lock_guard lock(ws().mutex);
  ws().opened.push_back({std::move(target), isURL, opened});
}

// Needs a scheme made of a letter followed by letters, digits, +, - or ., then a colon with
// something after it. So "mailto:a" passes, while "1x:y", ":y" and "x:" fail. Whitespace or a
// control character anywhere also fails.
bool hasScheme(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == url.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  for (char c : url)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return false;
  return true;
}

// The system's own preference panes exist on every Mac.
bool isSystemPane(const std::string& path) {
  const std::string folder = "/System/Library/PreferencePanes/";
  const std::string ext = ".prefPane";
  // Only a direct child of the panes folder, with a non-empty name before .prefPane, counts;
  // nested paths are rejected.
  if (path.size() <= folder.size() + ext.size() || path.compare(0, folder.size(), folder) != 0) return false;
  const std::string name = path.substr(folder.size());
  return name.find('/') == std::string::npos && name.compare(name.size() - ext.size(), ext.size(), ext) == 0 &&
         name != ext;
}

// Any kind of entry counts, folders included, as long as fstatat finds it.
bool existsUnderRoot(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  const auto reached = core_detail::reachInRoot(path, FinalLink::follow, core_detail::MakeFolders::no);
  struct stat info {};
  return reached && reached->place.folder &&
         ::fstatat(reached->place.folder.fd(), reached->place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Announces an application's launch, activation or termination on the main queue.
void announce(const char* name, std::shared_ptr<const RunningApplication> application) {
  // The application pointer is captured by value, so the notice still carries it after termination
  // removes it from the list.
  mainQueue().async([name, application] {
    Notification n;
    n.name = name;
    n.userInfoObjects[kWorkspaceApplicationKey] = application;
    NotificationCenter::workspaceCenter().post(n);
  });
}

// The caller must hold the lock. This app's entry is made on first use with the bundle identifier
// and process 500.
std::shared_ptr<const RunningApplication> currentLocked() {
  if (!ws().current) {
    auto app = std::make_shared<RunningApplication>();
    app->bundleIdentifier = bundleIdentifier();
    app->processIdentifier = 500;
    ws().current = app;
  }
  return ws().current;
}

}  // namespace

std::shared_ptr<const RunningApplication> currentApplication() {
  std::lock_guard lock(ws().mutex);
  return currentLocked();
}

std::vector<std::shared_ptr<const RunningApplication>> runningApplications() {
  std::lock_guard lock(ws().mutex);
  // This app comes first, then the others in launch order.
  std::vector<std::shared_ptr<const RunningApplication>> out{currentLocked()};
  out.insert(out.end(), ws().running.begin(), ws().running.end());
  return out;
}

std::shared_ptr<const RunningApplication> applicationOfNotification(const Notification& notification) {
  auto it = notification.userInfoObjects.find(kWorkspaceApplicationKey);
  if (it == notification.userInfoObjects.end()) return nullptr;
  // The stored object is taken to be a RunningApplication; static_pointer_cast performs no type
  // check.
  return std::static_pointer_cast<const RunningApplication>(it->second);
}

// Checks characters only, not structure. "a b" fails on the space, "%4" and "%zz" fail as broken
// escapes, and "%41" passes; relative text such as "path/x" passes too.
bool formsURL(const std::string& text) {
  static const std::string kAllowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kAllowed.find(text[i]) == std::string::npos) return false;
    // A percent sign starts an escape of two hexadecimal digits.
    if (text[i] == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                           !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
      return false;
  }
  return true;
}

bool openURL(const std::string& url) {
  // Both successes and refusals are recorded, with a flag saying which.
  const bool ok = hasScheme(url);
  record(url, true, ok);
  return ok;
}

bool openFile(const std::string& path) {
  // System panes succeed without any file under the root.
  const bool ok = isSystemPane(path) || existsUnderRoot(path);
  record(path, false, ok);
  return ok;
}

namespace sim {

std::vector<OpenedItem> openedItems() {
  std::lock_guard lock(ws().mutex);
  return ws().opened;
}

bool launchApplication(const std::string& bundle) {
  std::shared_ptr<RunningApplication> app;
  {
    std::lock_guard lock(ws().mutex);
    // Neither this app nor a bundle already running can be launched again, and a refused launch
    // posts nothing.
    if (bundle == bundleIdentifier()) return false;
    for (auto& r : ws().running)
      if (r->bundleIdentifier == bundle) return false;
    app = std::make_shared<RunningApplication>();
    app->bundleIdentifier = bundle;
    app->processIdentifier = ws().nextProcess++;
    ws().running.push_back(app);
  }
  announce(kWorkspaceDidLaunchApplicationNotification, app);
  return true;
}

bool activateApplication(const std::string& bundle) {
  std::shared_ptr<const RunningApplication> app;
  {
    std::lock_guard lock(ws().mutex);
    // This app can be activated as well and then becomes the front one.
    if (bundle == bundleIdentifier()) app = currentLocked();
    for (auto& r : ws().running)
      if (r->bundleIdentifier == bundle) app = r;
  }
  // An unknown bundle changes nothing and posts nothing.
  if (!app) return false;
  {
    std::lock_guard lock(ws().mutex);
    ws().front = app;
  }
  announce(kWorkspaceDidActivateApplicationNotification, app);
  return true;
}

bool terminateApplication(const std::string& bundle) {
  std::shared_ptr<const RunningApplication> app;
  {
    std::lock_guard lock(ws().mutex);
    for (auto it = ws().running.begin(); it != ws().running.end(); ++it)
      if ((*it)->bundleIdentifier == bundle) {
        app = *it;
        ws().running.erase(it);
        break;
      }
    // Terminating the front application leaves none in front. This app cannot be terminated,
    // because it is not in the running list.
    if (app && ws().front == app) ws().front.reset();
  }
  if (!app) return false;
  announce(kWorkspaceDidTerminateApplicationNotification, app);
  return true;
}

std::optional<std::string> frontApplication() {
  std::lock_guard lock(ws().mutex);
  if (!ws().front) return std::nullopt;
  return ws().front->bundleIdentifier;
}

namespace {

// Sets one fact of the Mac's sleep, then announces it (no lock held:
// observers run inside the post).
void changeSleep(bool SleepState::*fact, bool value, const char* notification) {
  {
    std::lock_guard lock(ws().mutex);
    // fact is a member pointer, so one routine serves both sleep flags.
    ws().sleep.*fact = value;
  }
  NotificationCenter::workspaceCenter().post(notification);
}

}  // namespace

// Each call sets its flag whatever its current value and always posts, so repeating a call posts
// again.
void sleepScreens() { changeSleep(&SleepState::screensAsleep, true, kWorkspaceScreensDidSleepNotification); }
void systemWillSleep() { changeSleep(&SleepState::asleep, true, kWorkspaceWillSleepNotification); }
void wakeScreens() { changeSleep(&SleepState::screensAsleep, false, kWorkspaceScreensDidWakeNotification); }
void systemDidWake() { changeSleep(&SleepState::asleep, false, kWorkspaceDidWakeNotification); }

SleepState sleepState() {
  std::lock_guard lock(ws().mutex);
  return ws().sleep;
}

}  // namespace sim
}  // namespace platform
