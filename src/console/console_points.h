// Points as the console takes and prints them: the window server's global
// display coordinates, the ones `displays` prints bounds in (origin at the main
// display's top-left corner, y growing down). The app's screens, windows and
// pointer use AppKit's screen coordinates (origin at the main screen's
// bottom-left corner, y growing up); the conversion between the two stays here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/geometry.h"

namespace orvane::console {

// A point of the console's coordinates in AppKit's, and back.
platform::Point screenPoint(platform::Point displayPoint);
platform::Point displayPoint(platform::Point screenPoint);
// A window's or a screen's frame (AppKit) as the console prints it: its
// top-left corner and its size.
platform::Rect displayRect(const platform::Rect& screenFrame);
// "X,Y,W,H" of a rectangle of the console's coordinates, each number up to
// three decimals (what `windows` and `osd` print a frame with).
std::string rectText(const platform::Rect& displayRect);
// "X Y" of a point of the console's coordinates.
std::string pointText(platform::Point displayPoint);
// "on display 2", or "outside the screens", for a point of the console's
// coordinates, by the rule the app uses to find the screen under the pointer.
std::string whereOnScreens(platform::Point displayPoint);
// The display whose screen holds the point (console coordinates), if any.
std::optional<std::uint32_t> displayAtPoint(platform::Point displayPoint);

}  // namespace orvane::console
