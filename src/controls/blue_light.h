// The one application-wide night-shift and true-tone controller.
#pragma once

#include "controls/controller.h"

namespace orvane {

class BlueLight : public Controller {};

}  // namespace orvane
