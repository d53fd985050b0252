// AppKit system-colour stand-in (NSColor's named colours): each named colour
// resolves to a fixed RGBA per appearance, light (aqua, vibrantLight) or dark
// (darkAqua, vibrantDark).
#pragma once

#include "platform/graphics/color.h"
#include "platform/widgets/appearance.h"

namespace platform {

enum class NamedColor {
  systemBlue, systemGray, systemRed, label, secondaryLabel, separator, controlAccent, textBackground,
  controlBackground, windowBackground, windowFrameText, headerText, text, white, black
};

// The colour in that appearance.
Color resolveColor(NamedColor name, AppearanceName appearance);
// The colour with its alpha multiplied by `alpha` (white and black "with alpha").
inline Color withAlpha(Color c, double alpha) {
  c.alpha *= alpha;
  return c;
}

}  // namespace platform
