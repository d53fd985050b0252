// Simulation side: the small facts of the simulated Mac.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/input/events.h"
#include "platform/system/system_info.h"

namespace platform::sim {

void setInfoString(const std::string& key, std::optional<std::string> value);
void resetInfoDictionary();

void setHomeDirectory(const std::filesystem::path& home);
void setFileSystemRoot(const std::filesystem::path& root);

void setOperatingSystemVersion(int major, int minor, int patch);
void setMachineModel(std::optional<std::string> model);  // empty: unreadable
// A fresh machine's boot time; a machine that boots again on the same home
// boots later (see the machine's boot).
inline constexpr BootTime kFirstBootTime{819417600, 250000};
void setBootTime(std::optional<BootTime> boot);          // empty: the query fails
// The System Integrity Protection flags the machine allows (0: protection fully on).
void setCSRConfig(std::uint32_t allowedFlags);
void setModifierFlags(std::uint64_t flags);
void setMouseLocation(Point p);  // anywhere, within the screens or outside them
void setPressedMouseButtons(std::uint64_t buttons);
void resetSystemFacts();

}  // namespace platform::sim
