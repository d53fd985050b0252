// Stand-in for the app-wide night-shift and true-tone controller, which is not
// built yet: its two system clients and its night-shift switch, as the HDR
// switch of a display uses them.
#pragma once

#include "platform/graphics/night_shift.h"

namespace orvane {

// The app-wide night-shift client.
platform::BlueLightClient& blueLightClient();
// The app-wide true-tone client.
platform::TrueToneClient& trueToneClient();
// Switches night shift on (1) or off (0).
void nightShift(int state);

}  // namespace orvane
