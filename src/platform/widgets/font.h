// AppKit font stand-in (NSFont): a font descriptor (size, weight, fixed pitch)
// with deterministic text metrics, so that layouts come out the same on every
// machine. The system font's characters advance as wide as the kit's system
// face sets them (a table of its widths, set at nine tenths of the face's own
// width, the bold face's for semibold and heavier weights; a character
// outside the table 0.6 of the point size); every character of the
// fixed-pitch font advances 0.6 of the point size. A line is
// round(1.23 x the point size) high (16 for the system font of 13). Layouts
// measure text with it and pictures draw each character where it puts it, so
// text takes the width it was laid out with.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/geometry.h"

namespace platform {

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

const char* fontWeightText(FontWeight weight);

struct Font {
  static constexpr double systemFontSize = 13.0;
  static constexpr double smallSystemFontSize = 11.0;
  // The size of labels (labelFontSize).
  static constexpr double labelFontSize = 10.0;
  // The system face is set at this fraction of its own width.
  static constexpr double faceWidthScale = 0.9;
  // The advance of every character of the fixed-pitch font, per point of size.
  static constexpr double fixedPitchAdvance = 0.6;

  double pointSize = systemFontSize;
  FontWeight weight = FontWeight::regular;
  bool fixedPitch = false;  // the user's fixed-pitch font

  static Font systemFont(double size = systemFontSize, FontWeight weight = FontWeight::regular) {
    return {size, weight, false};
  }
  static Font boldSystemFont(double size = systemFontSize) { return {size, FontWeight::bold, false}; }
  static Font userFixedPitchFont(double size = systemFontSize) { return {size, FontWeight::regular, true}; }

  // Semibold and heavier weights are set in the bold face.
  bool isBold() const { return weight >= FontWeight::semibold; }
  // The advance of one character (a Unicode scalar value) and the height of one line.
  double advanceOf(char32_t character) const;
  double lineHeight() const { return std::round(pointSize * 1.23); }

  // A character of a line as set: its UTF-8 text and the x it starts at. A
  // byte that starts no well-formed character is set as U+FFFD.
  struct SetCharacter {
    std::string text;
    double x = 0;
  };
  // The characters of one line (no "\n") with their places.
  std::vector<SetCharacter> setLine(std::string_view line) const;
  // The size of `text` set in this font: lines split at "\n", the widest
  // line's advances summed, the lines times the line height.
  Size sizeOf(std::string_view text) const;

  // "13 regular", "11 bold fixed": for dumps and logs.
  std::string description() const;
  bool operator==(const Font&) const = default;
};

}  // namespace platform
