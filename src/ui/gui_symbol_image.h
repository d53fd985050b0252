// Images of the interface kit: system symbols styled for their place (menu
// item, menu header, settings pane) and, on systems without system symbols,
// the app's own image of the same name with "_" for ".", scaled to the size
// asked for; and the name of the power-button image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image.h"

namespace orvane::GUI {

// How a symbol is rendered (from macOS 13 on); the raw value is the one-byte mode callers pass.
enum class SymbolMode : std::uint8_t {
  pane = 0,          // monochrome
  menuItem = 1,      // hierarchical when "isHierarchicalRendering" is set, else monochrome
  menuHeader = 2,    // monochrome when "disableHeaderHierarchicalRendering" is set, else hierarchical
  monochrome = 3,
  hierarchical = 4,
  multicolor = 5,    // multicolour, then the palette colours
};

// The image of the symbol `name`:
// - macOS 13 and later: the system symbol with the mode's configuration; none
//   when the system has no such symbol;
// - macOS 11 and 12: the plain system symbol, whatever the mode;
// - before macOS 11: a copy of the app's image `name` with "." replaced by
//   "_", scaled for `size` and centred in a square of side size + padding
//   (menu items then take the legacy menu image size). A missing image logs
//   "Missing image" and gives the "circle_dashed" image one point smaller
//   than the system font, or none when that is missing too; an empty name gives none.
std::optional<platform::Image> symbolImage(const std::string& name, const std::string& accessibilityDescription = "",
                                           SymbolMode mode = SymbolMode::pane,
                                           const std::vector<platform::Color>& paletteColors = {},
                                           double size = platform::Font::systemFontSize, double padding = 2.0);

// The power button drawn plainly or in a circle.
enum class PowerIconStyle { plain, circle };
// The name of the power-button image for the state and style (system symbols
// from macOS 12 on, before that names that resolve through the app's images).
std::string powerIconName(bool on, PowerIconStyle style);

}  // namespace orvane::GUI
