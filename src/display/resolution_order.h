// The orders in which every consumer of a display's mode table walks it. Each
// sort is stable, so a list sorted by one key keeps the order of the sorts
// before it among equal elements.
#pragma once

#include <cstdint>
#include <map>

#include "display/display_resolution.h"

namespace orvane {

// Every HiDPI mode before every other mode.
void sortResolutionsHiDPIFirst(ResolutionList& list);
// Ascending height.
void sortResolutionsByHeight(ResolutionList& list);
// Ascending width.
void sortResolutionsByWidth(ResolutionList& list);

// The table as a list, in ascending mode number.
ResolutionList resolutionList(const std::map<std::int64_t, DisplayResolution>& table);

// Slider order: ascending width, then ascending height, HiDPI before low resolution.
ResolutionList sliderOrder(ResolutionList list);
// Size order: ascending width, then ascending height.
ResolutionList sizeOrder(ResolutionList list);
// HiDPI-first order alone.
ResolutionList hiDPIFirstOrder(ResolutionList list);

}  // namespace orvane
