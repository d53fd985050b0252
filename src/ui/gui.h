// Builders of the interface kit that the display model uses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/color.h"
#include "ui/image.h"

namespace orvane::GUI {

// The point size of the system font, which menus and panes draw icons at.
inline constexpr double kSystemFontSize = 13.0;

// The system symbol `name` (macOS 11 and later; empty when the system has no
// such symbol), or before macOS 11 the image asset named after the symbol with
// "." replaced by "_" ("circle_dashed", logged as missing, for an empty name).
std::shared_ptr<Image> symbolImage(const std::string& name, const std::string& accessibilityDescription,
                                   std::uint8_t renderingMode, const std::vector<platform::Color>& paletteColors,
                                   double pointSize, double padding);

// Whether the system offers a symbol of this name.
bool systemHasSymbol(const std::string& name);

}  // namespace orvane::GUI
