// The login items a Mac keeps across its restarts, as the simulated Mac keeps
// them in machine-state.plist: "LoginItem", the main application's registered
// login item ("enabled", or "requiresApproval" while the person has not
// allowed it; none when it is not registered), and "LoginJobs", the
// login-helper jobs of the user's launch domain (a list of job dictionaries;
// none when there are none). Internal to the machine boot.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/value.h"
#include "platform/system/detail/login_items.h"

namespace platform::sim {

struct KeptLoginItems {
  std::optional<LoginItemStatus> status;  // none: the file keeps none that reads
  std::optional<Array> jobs;
};

// What `file` keeps; a part that does not read is passed to `ignore` (what, why) and passed over.
KeptLoginItems loginItemsIn(const Dictionary& file,
                            const std::function<void(const std::string& what, const std::string& why)>& ignore);
// Puts what the service holds through `put` (a key, and its value or none to
// remove it); a job list that cannot be read leaves the file's as it is.
void putLoginItems(const system_detail::login_items::Kept& kept,
                   const std::function<void(const std::string& key, std::optional<Value> value)>& put);

}  // namespace platform::sim
