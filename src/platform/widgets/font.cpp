#include "platform/widgets/font.h"

#include <algorithm>
#include <cstdio>

namespace platform {

const char* fontWeightText(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return "ultraLight";
    case FontWeight::thin: return "thin";
    case FontWeight::light: return "light";
    case FontWeight::regular: return "regular";
    case FontWeight::medium: return "medium";
    case FontWeight::semibold: return "semibold";
    case FontWeight::bold: return "bold";
    case FontWeight::heavy: return "heavy";
    case FontWeight::black: return "black";
  }
  return "regular";
}

Size Font::sizeOf(std::string_view text) const {
  std::size_t widest = 0, current = 0, lines = 1;
  for (unsigned char c : text) {
    if (c == '\n') {
      widest = std::max(widest, current);
      current = 0;
      ++lines;
    } else if ((c & 0xC0) != 0x80) {
      ++current;  // count code points, not continuation bytes
    }
  }
  widest = std::max(widest, current);
  return {static_cast<double>(widest) * advance(), static_cast<double>(lines) * lineHeight()};
}

std::string Font::description() const {
  char size[32];
  std::snprintf(size, sizeof size, "%g", pointSize);
  return std::string(size) + " " + fontWeightText(weight) + (fixedPitch ? " fixed" : "");
}

}  // namespace platform
