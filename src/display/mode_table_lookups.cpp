/*
 * Linear scans of a mode table or a favourites map that match exact width, height and density;
 * both first-match lookups go through one helper.
 */
#include "display/mode_table_lookups.h"

namespace orvane {
namespace {

std::optional<ResolutionEntry> firstOfDensity(const std::map<std::int64_t, DisplayResolution>& table,
                                              std::int64_t width, std::int64_t height, bool hiDPI) {
  // Only the width is checked for sign; a negative height is passed on and compared like any
  // other.
  if (width < 0) return std::nullopt;
  // If modes 5 and 12 are both 1440x900 HiDPI, mode 5 is returned; an invalid mode is passed over
  // and does not end the search.
  for (const auto& [number, mode] : table)
    if (mode.width == width && mode.height == height && mode.hiDPI == hiDPI && !mode.isInvalid)
      return ResolutionEntry{number, mode};
  return std::nullopt;
}

}  // namespace

std::optional<ResolutionEntry> firstHiDPIResolution(const std::map<std::int64_t, DisplayResolution>& table,
                                                    std::int64_t width, std::int64_t height) {
  return firstOfDensity(table, width, height, true);
}

std::optional<ResolutionEntry> firstLoDPIResolution(const std::map<std::int64_t, DisplayResolution>& table,
                                                    std::int64_t width, std::int64_t height) {
  return firstOfDensity(table, width, height, false);
}

std::map<std::int64_t, DisplayResolutionFavorite> filterFavoritesForResolution(
    const std::map<std::int64_t, DisplayResolutionFavorite>& favorites, const DisplayResolution& mode) {
  std::map<std::int64_t, DisplayResolutionFavorite> out;
  // isInvalid is not compared here, and each match keeps its own key.
  for (const auto& [number, favorite] : favorites)
    if (favorite.resolution.width == mode.width && favorite.resolution.height == mode.height &&
        favorite.resolution.hiDPI == mode.hiDPI)
      out[number] = favorite;
  return out;
}

}  // namespace orvane
