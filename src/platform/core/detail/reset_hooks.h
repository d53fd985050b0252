// Internal to the platform: what each facility forgets when a fresh simulated
// Mac starts. Facilities register here; the simulation's freshMachine runs them.
#pragma once

#include <functional>
#include <string>

namespace platform::core_detail {

// Registers (or replaces) the hook named `name`.
void registerResetHook(const std::string& name, std::function<void()> hook);
// Runs every registered hook, in name order.
void runResetHooks();

}  // namespace platform::core_detail
