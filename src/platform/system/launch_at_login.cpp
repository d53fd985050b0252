/*
 * Keeps a process-wide simulated record of the main app's login-item status and of the
 * launch-domain job list. The public calls read and change it, and the sim functions set it
 * directly. All of it sits in one lazily made LoginState guarded by a single mutex. Calls that
 * change the status or the jobs release that mutex before tellChanged runs the stored callback, so
 * the callback can call back in without deadlocking. kept, restore and onChanged let other code
 * save this state, put it back and watch it.
 */
#include "platform/system/launch_at_login.h"

#include <mutex>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"
#include "platform/system/detail/login_items.h"

namespace platform {
namespace {

// The three flags only steer the outcome of later register and unregister calls. An empty jobs
// optional means the list cannot be read, while an empty Array is a readable list with no jobs.
struct LoginState {
  std::mutex mutex;
  LoginItemStatus status = LoginItemStatus::notRegistered;
  bool needsApproval = false;
  bool registerFails = false;
  bool unregisterFails = false;
  std::optional<Array> jobs = Array{};
  std::function<void()> changed;  // the machine keeps what changed
  LoginState() {
    // The registered lambda puts every field back to its initial value and also drops the change
    // callback.
    core_detail::registerResetHook("system.launchAtLogin", [this] {
      std::lock_guard lock(mutex);
      status = LoginItemStatus::notRegistered;
      needsApproval = registerFails = unregisterFails = false;
      jobs = Array{};
      changed = nullptr;
    });
  }
};

// Function-local static, so the state and its reset hook come into being on first use.
LoginState& login() {
  static LoginState s;
  return s;
}

// Tells the machine that what the service holds changed (no lock held).
void tellChanged() {
  // Copies the callback under the lock and calls the copy after unlocking. A callback can then
  // read this state, or replace itself through onChanged, without blocking on the non-recursive
  // mutex.
  std::function<void()> changed;
  {
    std::lock_guard lock(login().mutex);
    changed = login().changed;
  }
  if (changed) changed();
}

}  // namespace

LoginItemStatus mainAppLoginItemStatus() {
  std::lock_guard lock(login().mutex);
  return login().status;
}

Result<void> registerMainAppLoginItem() {
  {
    std::lock_guard lock(login().mutex);
    // A scripted refusal leaves the status untouched and sends no change notice.
    if (login().registerFails) return failure("The operation couldn't be completed. Operation not permitted");
    // With needsApproval set, the item lands in requiresApproval instead of enabled. Registering
    // again from either state sets it again and still succeeds.
    login().status = login().needsApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  }
  tellChanged();
  return {};
}

Result<void> unregisterMainAppLoginItem() {
  {
    std::lock_guard lock(login().mutex);
    if (login().unregisterFails) return failure("The operation couldn't be completed. Operation not permitted");
    // Only enabled or requiresApproval can be unregistered; notRegistered and notFound are refused
    // with a reason.
    if (login().status == LoginItemStatus::notRegistered || login().status == LoginItemStatus::notFound)
      return failure("The operation couldn't be completed. The login item is not registered");
    login().status = LoginItemStatus::notRegistered;
  }
  tellChanged();
  return {};
}

std::optional<Array> loginJobDictionaries() {
  std::lock_guard lock(login().mutex);
  return login().jobs;
}

namespace {

// Enables or disables the helper's job in the list (its lock held); false when the list cannot be read.
bool changeLoginHelper(const std::string& identifier, bool enabled) {
  // An unreadable list refuses both enabling and disabling.
  if (!login().jobs) return false;
  Array& jobs = *login().jobs;
  for (auto it = jobs.begin(); it != jobs.end(); ++it) {
    auto* d = it->asDictionary();
    auto label = d ? d->find("Label") : Dictionary::iterator{};
    // Entries that are not dictionaries, have no Label, or have a Label that is not a string are
    // skipped rather than matched.
    if (!d || label == d->end() || !label->second.asString() || *label->second.asString() != identifier) continue;
    // Only the first match is touched: enabling sets its OnDemand, disabling erases it. The loop
    // returns at once, so the erased iterator is never advanced.
    if (enabled)
      (*d)["OnDemand"] = true;
    else
      jobs.erase(it);
    return true;
  }
  // With no match, enabling appends a new job with this label, while disabling an absent helper
  // changes nothing yet still returns true.
  if (enabled) jobs.emplace_back(Dictionary{{"Label", identifier}, {"OnDemand", true}});
  return true;
}

}  // namespace

bool setLoginHelperEnabled(const std::string& identifier, bool enabled) {
  // An empty identifier is refused before the lock is taken.
  if (identifier.empty()) return false;
  {
    std::lock_guard lock(login().mutex);
    if (!changeLoginHelper(identifier, enabled)) return false;
  }
  tellChanged();
  return true;
}

namespace system_detail::login_items {

Kept kept() {
  std::lock_guard lock(login().mutex);
  return {login().status, login().jobs};
}

// An empty argument keeps the current value, so the status can be put back alone; no change notice
// is sent.
void restore(std::optional<LoginItemStatus> status, std::optional<Array> jobs) {
  std::lock_guard lock(login().mutex);
  if (status) login().status = *status;
  if (jobs) login().jobs = std::move(jobs);
}

void onChanged(std::function<void()> changed) {
  std::lock_guard lock(login().mutex);
  login().changed = std::move(changed);
}

}  // namespace system_detail::login_items

namespace sim {

// Sets any status directly, ignoring needsApproval and the failure flags, then notifies.
void setLoginItemStatus(LoginItemStatus status) {
  {
    std::lock_guard lock(login().mutex);
    login().status = status;
  }
  tellChanged();
}
// Affects only later register calls and sends no notice.
void setLoginItemNeedsApproval(bool needsApproval) {
  std::lock_guard lock(login().mutex);
  login().needsApproval = needsApproval;
}
void setLoginItemFailures(bool registerFails, bool unregisterFails) {
  std::lock_guard lock(login().mutex);
  login().registerFails = registerFails;
  login().unregisterFails = unregisterFails;
}
void setLoginJobs(std::optional<Array> jobs) {
  {
    std::lock_guard lock(login().mutex);
    login().jobs = std::move(jobs);
  }
  tellChanged();
}
std::optional<Array> loginJobs() { return loginJobDictionaries(); }

}  // namespace sim
}  // namespace platform
