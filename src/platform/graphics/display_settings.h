// SkyLight display-setting stand-in: rotation, HDR mode and underscan of one
// display. Each change takes effect before the call returns (a read-back sees
// it at once); a rotation or HDR change is announced to the reconfiguration
// callbacks asynchronously, on the main queue. The window server may refuse a
// change (failure, nothing changes).
#pragma once

#include <cstdint>

#include "platform/graphics/display_types.h"

namespace platform {

// Turns the display to 0, 90, 180 or 270 degrees; failure when it cannot rotate.
GraphicsStatus setDisplayRotation(DisplayID display, std::uint32_t degrees);

bool displaySupportsHDR(DisplayID display);
bool displayIsHDREnabled(DisplayID display);
// Switches HDR mode; failure when the display does not support it.
GraphicsStatus setDisplayHDREnabled(DisplayID display, bool enabled);

// The picture's scale as a fraction (1 = no underscan); failure without support.
GraphicsStatus displayUnderscan(DisplayID display, float& fraction);
// Sets the picture's scale (above 0, at most 1); failure without support.
GraphicsStatus setDisplayUnderscan(DisplayID display, float fraction);

}  // namespace platform
