// Simulation side of the colour spaces: make space creation, colour creation,
// conversion or the components of a result fail, so the system's fallbacks run.
#pragma once

#include <set>

#include "platform/graphics/color_space.h"

namespace platform::sim {

struct ColorSpaceFaults {
  std::set<ColorSpaceName> unavailable;  // these spaces cannot be created
  bool failColorCreation = false;        // colorCreate gives nothing
  bool failConversion = false;           // matching to another space gives nothing
  bool noComponents = false;             // converted colours give no components
};

void setColorSpaceFaults(const ColorSpaceFaults& faults);
ColorSpaceFaults colorSpaceFaults();

}  // namespace platform::sim
