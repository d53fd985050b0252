/*
 * Produces the image for a symbol name according to the system version. From 13 on, the system
 * symbol gets a rendering configuration. On 11 and 12 it comes plain. Before 11, the app's own
 * asset is scaled and centred to the requested size. configurationFor maps a SymbolMode to a
 * rendering configuration; the menu-item and menu-header modes read an app-wide setting each time.
 * powerIconName picks its names by system version in the same way.
 */
#include "ui/gui_symbol_image.h"

#include <algorithm>

#include "base/log.h"
#include "base/prefs.h"
#include "platform/system/system_info.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_constants.h"

namespace orvane::GUI {
namespace {

using platform::SymbolConfiguration;
using platform::SymbolRenderingMode;

SymbolConfiguration renderingConfiguration(SymbolRenderingMode mode) {
  SymbolConfiguration configuration;
  configuration.mode = mode;
  return configuration;
}

// Read on every lookup, so a changed setting applies to the next image built.
bool symbolSetting(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

SymbolConfiguration configurationFor(SymbolMode mode, const std::vector<platform::Color>& paletteColors) {
  switch (mode) {
    case SymbolMode::menuItem:
      // Menu items are monochrome unless the setting is on; headers below take the opposite
      // default.
      return renderingConfiguration(symbolSetting(PrefKey::isHierarchicalRendering) ? SymbolRenderingMode::hierarchical
                                                                                 : SymbolRenderingMode::monochrome);
    case SymbolMode::menuHeader:
      return renderingConfiguration(symbolSetting(PrefKey::disableHeaderHierarchicalRendering)
                                        ? SymbolRenderingMode::monochrome
                                        : SymbolRenderingMode::hierarchical);
    case SymbolMode::hierarchical:
      return renderingConfiguration(SymbolRenderingMode::hierarchical);
    case SymbolMode::multicolor: {
      SymbolConfiguration palette = renderingConfiguration(SymbolRenderingMode::palette);
      palette.paletteColors = paletteColors;
      // The multicolour configuration is combined with a palette configuration that carries the
      // caller's colours.
      return renderingConfiguration(SymbolRenderingMode::multicolor).applying(palette);
    }
    case SymbolMode::pane:
    case SymbolMode::monochrome:
      break;
  }
  // Modes beyond the table render as the default.
  return renderingConfiguration(SymbolRenderingMode::monochrome);
}

std::string describeSize(platform::Size size) {
  return "(" + describe(size.width) + ", " + describe(size.height) + ")";
}

// The app's own image standing in for a symbol on systems without symbols.
std::optional<platform::Image> legacyImage(const std::string& name, SymbolMode mode, double size, double padding) {
  if (name.empty()) return std::nullopt;
  std::string assetName = name;
  // "a.b" becomes "a_b".
  std::replace(assetName.begin(), assetName.end(), '.', '_');
  auto image = platform::imageNamed(assetName);
  if (!image) {
    log("Missing image", name);
    auto placeholder = platform::imageNamed("circle_dashed");
    if (!placeholder) return std::nullopt;
    const double side = platform::Font::systemFontSize - 1;
    placeholder->size = {side, side};
    return placeholder;
  }
  const double w = image->size.width;
  const double h = image->size.height;
  // A size of 13 and a 20×10 image give min(15/20, 12/10) = 0.75, so the image becomes 15×7.5.
  const double scale = std::min((size + 2) / std::max(w, h), (size - 1) / std::min(w, h));
  image->size = {w * scale, h * scale};
  const double box = size + padding;
  // With a box of 15 and a 15×7.5 image, the rect is (0, -3.75, 15, 15), which centres the image
  // vertically.
  image->alignmentRect = platform::makeRect(-(box - image->size.width) / 2, -(box - image->size.height) / 2, box, box);
  // The alignment rect is computed first; menu items then take the fixed legacy size.
  if (mode == SymbolMode::menuItem) image->size = {legacyMenuImageSize, legacyMenuImageSize};
  log("Image found", name, "with calculated size of", describeSize(image->size));
  return image;
}

}  // namespace

std::optional<platform::Image> symbolImage(const std::string& name, const std::string& accessibilityDescription,
                                           SymbolMode mode, const std::vector<platform::Color>& paletteColors,
                                           double size, double padding) {
  if (platform::isOperatingSystemAtLeast(13)) {
    auto symbol = platform::systemSymbolImage(name, accessibilityDescription);
    // A missing system symbol gives none here, with no fallback to the app's assets.
    if (!symbol) return std::nullopt;
    return symbol->withSymbolConfiguration(configurationFor(mode, paletteColors));
  }
  // The mode and palette are ignored on these systems.
  if (platform::isOperatingSystemAtLeast(11)) return platform::systemSymbolImage(name, accessibilityDescription);
  return legacyImage(name, mode, size, padding);
}

std::string powerIconName(bool on, PowerIconStyle style) {
  const bool circle = style == PowerIconStyle::circle;
  // Older systems get names that go through the app's images rather than system symbols.
  if (platform::isOperatingSystemAtLeast(12)) {
    if (circle) return on ? "power.circle.fill" : "power.circle";
    return on ? "power" : "power.dotted";
  }
  if (circle) return on ? "i.circle.fill" : "i.circle";
  return "togglepower";
}

}  // namespace orvane::GUI
