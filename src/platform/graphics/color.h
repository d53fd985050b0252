// Colour stand-in (CGColor, NSColor): an RGBA colour in device components
// (0...1), as windows, layers, controls and the pictures of the screen hold them.
#pragma once

#include <string>

namespace platform {

struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  // The system's control accent colour (the default blue).
  static Color controlAccent() { return {0.0, 0.478, 1.0, 1.0}; }
  // "r g b a" with up to three decimals, for logs and the console.
  std::string description() const;
  bool operator==(const Color&) const = default;
};

}  // namespace platform
