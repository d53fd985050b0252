#include "console/console_points.h"

#include <optional>

#include "console/console_text.h"
#include "platform/graphics/screens.h"
#include "platform/widgets/geometry.h"

namespace orvane::console {
namespace {

// AppKit's y axis runs up from the bottom of the main screen: its height flips it.
double flipHeight() {
  auto main = platform::mainScreen();
  return main ? main->frame.size.height : 0;
}

}  // namespace

platform::Point screenPoint(platform::Point p) { return {p.x, flipHeight() - p.y}; }

platform::Point displayPoint(platform::Point p) { return {p.x, flipHeight() - p.y}; }

platform::Rect displayRect(const platform::Rect& f) {
  return platform::makeRect(f.origin.x, flipHeight() - f.maxY(), f.size.width, f.size.height);
}

std::string rectText(const platform::Rect& r) {
  return plainNumber(r.origin.x) + "," + plainNumber(r.origin.y) + "," + plainNumber(r.size.width) + "," +
         plainNumber(r.size.height);
}

std::string pointText(platform::Point p) { return plainNumber(p.x) + " " + plainNumber(p.y); }

std::optional<std::uint32_t> displayAtPoint(platform::Point p) {
  // The screen's frame holds the point as AppKit's mouse-in-rect rule has it
  // (unflipped: the top edge in, the bottom edge out), which is the half-open
  // display bounds of the console's coordinates.
  const auto at = screenPoint(p);
  for (const auto& s : platform::screens())
    if (platform::mouseInRect(at, s.frame, platform::Flipped::no)) return s.displayID;
  return std::nullopt;
}

std::string whereOnScreens(platform::Point p) {
  auto display = displayAtPoint(p);
  return display ? "on display " + std::to_string(*display) : "outside the screens";
}

}  // namespace orvane::console
