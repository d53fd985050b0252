#include "platform/system/launch_at_login.h"

#include <mutex>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct LoginState {
  std::mutex mutex;
  LoginItemStatus status = LoginItemStatus::notRegistered;
  bool needsApproval = false;
  bool registerFails = false;
  bool unregisterFails = false;
  std::optional<Array> jobs = Array{};
  LoginState() {
    detail::registerResetHook("system.launchAtLogin", [this] {
      std::lock_guard lock(mutex);
      status = LoginItemStatus::notRegistered;
      needsApproval = registerFails = unregisterFails = false;
      jobs = Array{};
    });
  }
};

LoginState& login() {
  static LoginState s;
  return s;
}

}  // namespace

LoginItemStatus mainAppLoginItemStatus() {
  std::lock_guard lock(login().mutex);
  return login().status;
}

bool registerMainAppLoginItem(std::string& error) {
  std::lock_guard lock(login().mutex);
  if (login().registerFails) {
    error = "The operation couldn't be completed. Operation not permitted";
    return false;
  }
  login().status = login().needsApproval ? LoginItemStatus::requiresApproval : LoginItemStatus::enabled;
  return true;
}

bool unregisterMainAppLoginItem(std::string& error) {
  std::lock_guard lock(login().mutex);
  if (login().unregisterFails) {
    error = "The operation couldn't be completed. Operation not permitted";
    return false;
  }
  if (login().status == LoginItemStatus::notRegistered || login().status == LoginItemStatus::notFound) {
    error = "The operation couldn't be completed. The login item is not registered";
    return false;
  }
  login().status = LoginItemStatus::notRegistered;
  return true;
}

std::optional<Array> loginJobDictionaries() {
  std::lock_guard lock(login().mutex);
  return login().jobs;
}

bool setLoginHelperEnabled(const std::string& identifier, bool enabled) {
  if (identifier.empty()) return false;
  std::lock_guard lock(login().mutex);
  if (!login().jobs) return false;
  Array& jobs = *login().jobs;
  for (auto it = jobs.begin(); it != jobs.end(); ++it) {
    auto* d = it->asDictionary();
    auto label = d ? d->find("Label") : Dictionary::iterator{};
    if (!d || label == d->end() || !label->second.asString() || *label->second.asString() != identifier) continue;
    if (enabled)
      (*d)["OnDemand"] = true;
    else
      jobs.erase(it);
    return true;
  }
  if (enabled) jobs.emplace_back(Dictionary{{"Label", identifier}, {"OnDemand", true}});
  return true;
}

namespace sim {

void setLoginItemStatus(LoginItemStatus status) {
  std::lock_guard lock(login().mutex);
  login().status = status;
}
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
  std::lock_guard lock(login().mutex);
  login().jobs = std::move(jobs);
}
std::optional<Array> loginJobs() { return loginJobDictionaries(); }

}  // namespace sim
}  // namespace platform
