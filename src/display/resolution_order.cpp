/*
 * Turns a display's mode table into a list and orders it with chained stable sorts. The sort
 * applied last sets the primary key, and each earlier sort only breaks ties left by the later
 * ones. The three order functions take the list by value and return the sorted copy.
 */
#include "display/resolution_order.h"

#include <algorithm>

namespace orvane {

void sortResolutionsHiDPIFirst(ResolutionList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const ResolutionEntry& a, const ResolutionEntry& b) { return a.second.hiDPI && !b.second.hiDPI; });
}

void sortResolutionsByHeight(ResolutionList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const ResolutionEntry& a, const ResolutionEntry& b) { return a.second.height < b.second.height; });
}

void sortResolutionsByWidth(ResolutionList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const ResolutionEntry& a, const ResolutionEntry& b) { return a.second.width < b.second.width; });
}

ResolutionList resolutionList(const std::map<std::int64_t, DisplayResolution>& table) {
  return ResolutionList(table.begin(), table.end());
}

// Width is sorted last, so it is the primary key, with height as the tie-breaker. Two 1920x1080
// modes, one HiDPI and one not, tie on both keys, so the HiDPI one stays first from the opening
// sort.
ResolutionList sliderOrder(ResolutionList list) {
  sortResolutionsHiDPIFirst(list);
  sortResolutionsByHeight(list);
  sortResolutionsByWidth(list);
  return list;
}

ResolutionList sizeOrder(ResolutionList list) {
  sortResolutionsByHeight(list);
  sortResolutionsByWidth(list);
  return list;
}

ResolutionList hiDPIFirstOrder(ResolutionList list) {
  sortResolutionsHiDPIFirst(list);
  return list;
}

}  // namespace orvane
