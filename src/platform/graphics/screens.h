// NSScreen stand-in: one screen per display that shows its own picture, in
// AppKit coordinates (origin at the bottom-left of the main screen, y up).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/notification_names.h"
#include "platform/core/value.h"
#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

struct Screen {
  // Holds "NSScreenNumber": the display ID, as an integer.
  Dictionary deviceDescription;
  DisplayID displayID = kNoDisplay;  // the same number, for convenience
  Rect frame;
  Rect visibleFrame;  // the frame without the menu bar
  double backingScaleFactor = 1.0;
  std::string localizedName;
  // Extended-dynamic-range component values: current, potential and reference
  // maxima (1.0 for a display without headroom; the system may report less).
  double maximumEDR = 1.0;
  double maximumPotentialEDR = 1.0;
  double maximumReferenceEDR = 1.0;
};

// Height of the menu bar that every screen shows at its top, in points.
inline constexpr double kMenuBarHeight = 24.0;

// Every screen, the main screen first. Mirror targets and disabled displays
// have none.
std::vector<Screen> screens();
// The main screen (the first); empty when there is none.
std::optional<Screen> mainScreen();
// The screen whose "NSScreenNumber" is `displayID` (as a search of `screens()`
// finds it), looked up directly; empty when the display shows no screen.
std::optional<Screen> screenForDisplay(std::uint32_t displayID);

}  // namespace platform
