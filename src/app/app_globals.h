// The global state of the application core, forgettable for a fresh start.
#pragma once

namespace orvane {

// Empties the device list, restarts tag numbers at 1 and forgets the audio
// output device. Tests call it before each test, on a fresh machine.
void resetAppGlobals();

}  // namespace orvane
