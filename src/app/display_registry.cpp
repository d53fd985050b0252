#include "app/display_registry.h"

#include "app/log.h"

namespace orvane {

platform::Rect globalDisplayBounds;

// Reconciliation and the registry lookups come with the display model.
void updateDisplays() {}
void disambiguateDisplayNames() {}
std::vector<std::uint32_t> onlineDisplayIDs() { return {}; }

void updateGlobalDisplayBounds() {
  platform::Rect bounds;
  for (auto id : onlineDisplayIDs()) {
    if (id == 0) continue;
    (void)id;
  }
  globalDisplayBounds = bounds;
  log("Global display coordinate space size is " + describe(bounds.size.width) + "x" + describe(bounds.size.height));
}

}  // namespace orvane
