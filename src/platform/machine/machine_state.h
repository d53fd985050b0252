// What the simulated Mac keeps across its restarts, in its home folder, as a
// Mac and its monitors do: the window server's permanent configuration of the
// machine's displays, each DDC/CI monitor's stored values, and how many times
// the machine has booted. Saved behind each change; read at boot on top of the
// machine description. Internal to the machine boot.
#pragma once

#include <cstdint>

namespace platform::sim {

// What the next boot is to what the home kept: a restart takes it back; a
// new machine reads none of it and writes its own over it.
enum class NextBoot { restart, newMachine };
void useKeptMachineState(NextBoot next);
// Reads what the home keeps (a file that cannot be read is logged and the
// machine boots clean) and gives this boot its own boot time. First step of a boot.
void readMachineState();
// Gives the booted window server and monitors what was kept for them, notes
// this boot in the home, and from now on saves every change behind. Last step
// of a boot.
void restoreMachineState();

// Hot plug. A monitor plugged in at `displayID` (in the registry, not yet
// announced by the window server) takes back what it kept, as at boot; one
// about to be unplugged from `displayID` (still in the registry) keeps what it
// holds while it is away.
void monitorPluggedIn(std::uint32_t displayID);
void monitorUnplugging(std::uint32_t displayID);

}  // namespace platform::sim
