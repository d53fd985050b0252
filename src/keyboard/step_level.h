// The level a keyboard step shows on a partner display's bezel: a control's
// value as a share of its range, and that share in 64ths.
#pragma once

#include <optional>

#include "controls/controller.h"

namespace orvane {

// The control's number as (value − min) ÷ (max − min), kept within 0 … 1 (a
// range above 1, such as upscaled brightness, still fills at most the whole
// bar); empty when the controller holds no number for it.
std::optional<float> levelOf(const Controller& controller, Control control);
// A level in the 64 chiclets of the bezel, truncated and kept within 0 … 64.
float chicletsOf(float level);

}  // namespace orvane
