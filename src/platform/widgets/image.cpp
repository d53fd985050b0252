/*
 * Merges two symbol configurations: from a copy of this one, each value the other sets replaces
 * this one's, and an empty palette list counts as unset.
 */
#include "platform/widgets/image.h"

namespace platform {

SymbolConfiguration SymbolConfiguration::applying(const SymbolConfiguration& other) const {
  SymbolConfiguration out = *this;
  if (other.pointSize) out.pointSize = other.pointSize;
  if (other.weight) out.weight = other.weight;
  if (other.scale) out.scale = other.scale;
  if (other.mode) out.mode = other.mode;
  if (!other.paletteColors.empty()) out.paletteColors = other.paletteColors;
  if (other.hierarchicalColor) out.hierarchicalColor = other.hierarchicalColor;
  return out;
}

}  // namespace platform
