// Internal to the platform: what the login-item service keeps across a
// restart, as a Mac does: the main application's registered login item and
// the login-helper jobs of the user's launch domain. The machine keeps them
// in its home with the rest of its state (machine_state.cpp).
#pragma once

#include <functional>
#include <optional>

#include "platform/core/value.h"
#include "platform/system/launch_at_login.h"

namespace platform::system_detail::login_items {

struct Kept {
  LoginItemStatus status = LoginItemStatus::notRegistered;
  std::optional<Array> jobs = Array{};  // none: the job list cannot be read
};

// What the service holds now.
Kept kept();
// At boot, before the app runs: the status and jobs the machine kept (a part
// left empty stays as the fresh machine has it). Tells nobody.
void restore(std::optional<LoginItemStatus> status, std::optional<Array> jobs);
// Called, no lock of the service held, after every change of what it holds;
// a fresh machine has none.
void onChanged(std::function<void()> changed);

}  // namespace platform::system_detail::login_items
