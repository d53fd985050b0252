// The one application-wide night-shift and true-tone controller.
#pragma once

#include "controls/controller.h"
#include "platform/graphics/night_shift.h"

namespace orvane {

class BlueLight : public Controller {};

// The night-shift client the whole app shares.
platform::BlueLightClient& blueLightClient();

}  // namespace orvane
