// Lookups in a display's mode table that need nothing of the display itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "display/display_resolution.h"

namespace orvane {

// The first HiDPI mode (in ascending mode number) of exactly this size that
// is not invalid; none for a negative width or no match.
std::optional<ResolutionEntry> firstHiDPIResolution(const std::map<std::int64_t, DisplayResolution>& table,
                                                    std::int64_t width, std::int64_t height);
// The same for low-resolution modes.
std::optional<ResolutionEntry> firstLoDPIResolution(const std::map<std::int64_t, DisplayResolution>& table,
                                                    std::int64_t width, std::int64_t height);

// The favourites whose mode has the given mode's width, height and density.
std::map<std::int64_t, DisplayResolutionFavorite> filterFavoritesForResolution(
    const std::map<std::int64_t, DisplayResolutionFavorite>& favorites, const DisplayResolution& mode);

}  // namespace orvane
