// The registry of displays: reconciliation with the system's display list and
// the lookups every part of the app finds displays with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/widgets/geometry.h"

namespace orvane {

// Brings the device list in step with the online displays.
void updateDisplays();
// Numbers displays with equal names.
void disambiguateDisplayNames();
// The identifiers of the online displays.
std::vector<std::uint32_t> onlineDisplayIDs();
// The union of the bounds of all online displays.
extern platform::Rect globalDisplayBounds;
// The union of the bounds of the online displays, recomputed and logged.
void updateGlobalDisplayBounds();

}  // namespace orvane
