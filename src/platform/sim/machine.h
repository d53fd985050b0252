// Simulation side: load a machine description and boot the simulated Mac from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/machine_description.h"
#include "platform/core/property_list_file.h"
#include "platform/core/result.h"
#include "platform/system/launch_at_login.h"

namespace platform::sim {

// Reads and checks a machine description. On failure the reason names the file
// and the field ("machines/x.json: displays[1].modes[0].width: expected a positive integer").
Result<machine::MachineDescription> loadMachineDescription(const std::string& path);
Result<machine::MachineDescription> parseMachineDescription(const std::string& jsonText,
                                                                         const std::string& sourceName);

// Builds every facility's state from the description (after freshMachine);
// refused, saying why, when a facility rejects its part (a malformed "ddc" section).
Result<void> bootMachine(const machine::MachineDescription& description);
// The description the simulated Mac was booted from.
const machine::MachineDescription& bootedMachine();

// What the simulated Mac keeps across its restarts lives in this file of its
// home folder: the window server's permanent configuration of the machine's
// displays, each DDC/CI monitor's stored values and the count of its boots.
inline constexpr char kMachineStateFile[] = "machine-state.plist";

// What the machine took back from its home at this boot.
struct RestoredMachineState {
  std::vector<std::uint32_t> displays;  // given their kept origin, mode, rotation, mirroring (the main display first)
  std::vector<std::uint32_t> monitors;  // given their stored VCP values
  // The app's login item given back to the login-item service (none when the
  // file kept none), and the labels of the login-helper jobs given back.
  std::optional<LoginItemStatus> loginItem;
  std::vector<std::string> loginJobs;
  std::string problem;                  // why the file could not be read; empty when it could, or there was none
  // What the file held that was passed over ("Displays[2]: no display of this
  // machine is ..."), also logged; a monitor plugged in later adds its own.
  std::vector<std::string> ignored;
};
RestoredMachineState restoredMachineState();
// Writes now what the machine has not saved yet (a run ends).
void saveMachineState();
// Why this run does not save what the machine keeps across restarts (its
// state file could not be opened or read and is left as it is, or its last
// save could not write it, and each change tries again), in the words of the
// log: a monitor's value set now holds for this run only until a save
// writes it. None while it is saved.
std::optional<std::string> whyMachineStateIsNotSaved();

// A display override file the machine read for one of its displays (at boot,
// or when the display connected), and what came of it the last time.
struct DisplayOverrideRead {
  std::string file;               // its path on the simulated Mac
  std::uint32_t display = 0;      // the display it was read for
  std::vector<std::string> keys;  // the keys that changed the display, in the order applied
  std::string problem;            // why the file was passed over; empty when it applied
  // What the file held that could not be read (nested too deep, expanding
  // past the reader's bounds), left out of a file otherwise applied.
  std::vector<LeftOutEntry> leftOut;
};
// The override files read since the machine booted, the last read of each
// file for each display, in the order first read.
std::vector<DisplayOverrideRead> displayOverridesRead();

// Hot plug, as a person would do it: every facility learns of it, and the window
// server raises its reconfiguration callbacks. Each is done, or says why not.
Result<void> plugDisplay(const std::string& spareName);
Result<void> unplugDisplay(std::uint32_t displayID);
// Plugs in `display` as described (a display of the booted machine that was
// unplugged, plugged back in).
Result<void> plugDisplayAgain(const machine::DisplayDescription& display);

}  // namespace platform::sim
