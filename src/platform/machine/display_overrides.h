// The display override files of the simulated Mac: per vendor and model, the
// property lists an administrator installs under the system's override folder.
// The machine reads the one of a display at boot and when the display
// connects, and shows the display as the file says. Internal to the machine
// boot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/machine_description.h"

namespace platform::sim {

// A real override file is a few kilobytes; a larger one is refused unread.
inline constexpr std::uint64_t kMaxOverrideFileBytes = 1ull << 20;
// The most scaled sizes one file may add. The app writes about a hundred
// sizes per display, three entries each; a file with more entries than this
// is passed over whole rather than given thousands of modes nobody asked for.
inline constexpr std::size_t kMaxScaledSizes = 8192;

// `display` as the machine shows it once the override file of its vendor and
// model applies: renamed, marked as a television or not, with another EDID,
// native size or default mode, and with the added scaled modes. A display
// without a file is given back as it is, and so is one whose file cannot be
// taken (not a property list, a key of the wrong type or length, too large,
// more scaled sizes than a real override adds):
// that file is passed over with a log line naming it.
machine::DisplayDescription withDisplayOverride(const machine::DisplayDescription& display);
// The machine's displays, each with its override.
machine::MachineDescription withDisplayOverrides(
    const machine::MachineDescription& description);

}  // namespace platform::sim
