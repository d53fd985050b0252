// An image the app shows: a system symbol or an image asset, by name, with the
// rendering the caller asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgets/color.h"

namespace orvane {

struct Image {
  std::string name;  // the symbol or asset name
  bool isSymbol = true;
  std::string accessibilityDescription;
  std::uint8_t renderingMode = 0;  // 0 monochrome, 1 menu item, 2 header, 4 hierarchical, 5 palette
  std::vector<platform::Color> paletteColors;
  double pointSize = 0;
  double padding = 0;
};

}  // namespace orvane
