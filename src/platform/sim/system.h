// Simulation side: the small facts of the simulated Mac.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sim/bundle.h"
#include "platform/sim/paths.h"
#include "platform/system/system_info.h"

namespace platform::sim {

void setOperatingSystemVersion(int major, int minor, int patch);
void setMachineModel(std::optional<std::string> model);  // empty: unreadable
// A fresh machine's boot time; a machine that boots again on the same home
// boots later (see the machine's boot).
inline constexpr BootTime kFirstBootTime{819417600, 250000};
void setBootTime(std::optional<BootTime> boot);          // empty: the query fails
// The System Integrity Protection flags the machine allows (0: protection fully on).
void setCSRConfig(std::uint32_t allowedFlags);
void resetSystemFacts();

}  // namespace platform::sim
