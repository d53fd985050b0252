// AppKit font stand-in (NSFont): a font descriptor (size, weight, fixed pitch)
// with deterministic text metrics, so that layouts come out the same on every
// machine: every character advances 0.6 of the point size and a line is
// round(1.23 x the point size) high (16 for the system font of 13).
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "platform/graphics/geometry.h"

namespace platform {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

const char* fontWeightText(FontWeight weight);

struct Font {
  static constexpr double systemFontSize = 13.0;
  static constexpr double smallSystemFontSize = 11.0;
  // The size of labels (labelFontSize).
  static constexpr double labelFontSize = 10.0;

  double pointSize = systemFontSize;
  FontWeight weight = FontWeight::regular;
  bool fixedPitch = false;  // the user's fixed-pitch font

  static Font systemFont(double size = systemFontSize, FontWeight weight = FontWeight::regular) {
    return {size, weight, false};
  }
  static Font boldSystemFont(double size = systemFontSize) { return {size, FontWeight::bold, false}; }
  static Font userFixedPitchFont(double size = systemFontSize) { return {size, FontWeight::regular, true}; }

  // The advance of one character and the height of one line.
  double advance() const { return pointSize * 0.6; }
  double lineHeight() const { return std::round(pointSize * 1.23); }
  // The size of `text` set in this font: lines split at "\n", the widest line's
  // characters (UTF-8 code points) times the advance, the lines times the line height.
  Size sizeOf(std::string_view text) const;

  // "13 regular", "11 bold fixed": for dumps and logs.
  std::string description() const;
  bool operator==(const Font&) const = default;
};

}  // namespace platform
