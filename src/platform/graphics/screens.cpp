/*
 * Builds AppKit-style screens from the shared window-server displays, under its mutex. Global
 * bounds, whose y runs down from the main display's top, are flipped to y-up using the main
 * display's height. Disabled displays and mirror targets get no screen. mainScreen takes the first
 * entry of screens(), which follows the server's display order.
 */
#include "platform/graphics/screens.h"

#include <algorithm>

#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

namespace {

std::string localizedName(const machine::DisplayDescription& d) {
  // A screen-name override wins; otherwise en_US, then en, then the first product name in the
  // map's order, and an empty string when there are none.
  if (d.screenName) return *d.screenName;
  for (const char* language : {"en_US", "en"}) {
    auto it = d.productName.find(language);
    if (it != d.productName.end()) return it->second;
  }
  return d.productName.empty() ? std::string() : d.productName.begin()->second;
}

}  // namespace

namespace {

// The screen of an enabled display that is no mirror target; the main display's
// height flips the y axis (AppKit's points up from the bottom of the main screen).
Screen screenOf(const WindowServer& s, const SimDisplay& d, double flipHeight) {
  const Rect b = s.bounds(d);
  Screen screen;
  screen.displayID = d.id;
  screen.deviceDescription["NSScreenNumber"] = Value(d.id);
  // Example: with a main display 1080 high, bounds (1920, 0, 1280, 1024) become y = 56. A display
  // below the main one at y 1080 with height 900 becomes y = -900.
  screen.frame = makeRect(b.minX(), flipHeight - b.maxY(), b.size.width, b.size.height);
  screen.visibleFrame = screen.frame;
  // The origin is kept and only the height shrinks, which removes the menu bar from the top in
  // y-up terms; it never goes below 0.
  screen.visibleFrame.size.height = std::max(0.0, b.size.height - kMenuBarHeight);
  screen.backingScaleFactor = d.modes[d.currentMode].scale;
  screen.localizedName = localizedName(d.description);
  screen.maximumEDR = d.edrCurrent;
  screen.maximumPotentialEDR = d.edrPotential;
  screen.maximumReferenceEDR = d.edrReference;
  return screen;
}

}  // namespace

std::vector<Screen> screens() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  std::vector<Screen> out;
  const SimDisplay* main = s.find(s.mainID);
  if (!main) return out;
  // Without a main display there is nothing to flip against, so no screens are listed.
  const double flipHeight = s.bounds(*main).size.height;
  for (DisplayID id : s.orderedIDs()) {
    const SimDisplay& d = *s.find(id);
    if (!d.enabled || d.mirrorOf) continue;
    out.push_back(screenOf(s, d, flipHeight));
  }
  return out;
}

std::optional<Screen> screenForDisplay(std::uint32_t displayID) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* main = s.find(s.mainID);
  const SimDisplay* d = s.find(displayID);
  // A missing main display also yields no screen, matching what screens() returns.
  if (!main || !d || !d->enabled || d->mirrorOf) return std::nullopt;
  return screenOf(s, *d, s.bounds(*main).size.height);
}

std::optional<Screen> mainScreen() {
  auto all = screens();
  if (all.empty()) return std::nullopt;
  return all.front();
}

}  // namespace platform
