// The rule every arrangement the window server leaves keeps, as a Mac's does.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/displays.h"

namespace orvane_test {

// Why the arrangement is not one a Mac leaves: two online displays that show
// a picture of their own overlap, or one of them shares no stretch of edge
// with the others (it stands apart, or meets them only at a corner or along a
// single point) and so is out of the pointer's reach. Empty when it is sound.
inline std::string arrangementFault() {
  std::vector<std::pair<platform::DisplayID, platform::Rect>> shown;
  for (auto id : platform::onlineDisplayList(64).displays)
    if (platform::displayIsOnline(id) && platform::displayMirrorsDisplay(id) == platform::kNoDisplay)
      shown.emplace_back(id, platform::displayBounds(id));
  auto describe = [](const std::pair<platform::DisplayID, platform::Rect>& d) {
    const auto& r = d.second;
    return "display " + std::to_string(d.first) + " at " + std::to_string(static_cast<long>(r.minX())) + "," +
           std::to_string(static_cast<long>(r.minY())) + " " + std::to_string(static_cast<long>(r.size.width)) + "x" +
           std::to_string(static_cast<long>(r.size.height));
  };
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j)
      if (shown[i].second.intersects(shown[j].second))
        return describe(shown[i]) + " overlaps " + describe(shown[j]);
  // Along a stretch of edge longer than a single point: the pointer crosses
  // there. A corner, or one row of an edge, is no contact.
  auto shareEdge = [](const platform::Rect& a, const platform::Rect& b) {
    constexpr double kShortest = 2;
    const double rows = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    const double columns = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const bool sideBySide = (a.maxX() == b.minX() || b.maxX() == a.minX()) && rows >= kShortest;
    const bool stacked = (a.maxY() == b.minY() || b.maxY() == a.minY()) && columns >= kShortest;
    return sideBySide || stacked;
  };
  // Every display is reached from the first through displays that share an edge.
  std::vector<bool> reached(shown.size(), false);
  std::vector<std::size_t> next;
  if (!shown.empty()) {
    reached[0] = true;
    next.push_back(0);
  }
  while (!next.empty()) {
    const std::size_t k = next.back();
    next.pop_back();
    for (std::size_t j = 0; j < shown.size(); ++j)
      if (!reached[j] && shareEdge(shown[k].second, shown[j].second)) {
        reached[j] = true;
        next.push_back(j);
      }
  }
  for (std::size_t j = 0; j < shown.size(); ++j)
    if (!reached[j]) return describe(shown[j]) + " shares no edge with the others";
  return "";
}

}  // namespace orvane_test
