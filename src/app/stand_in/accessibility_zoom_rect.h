// Stand-in until the screen-parameter handling lands: the part of the desktop
// that the accessibility zoom shows, taken as the whole desktop (zoom off).
#pragma once

#include "platform/graphics/geometry.h"

namespace orvane {

platform::Rect accessibilityZoomRect();

}  // namespace orvane
