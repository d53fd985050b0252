/*
 * Reports the zoomed region as the whole of globalDisplayBounds.
 */
#include "app/stand_in/accessibility_zoom_rect.h"

#include "app/display_registry.h"

namespace orvane {

platform::Rect accessibilityZoomRect() { return globalDisplayBounds; }

}  // namespace orvane
