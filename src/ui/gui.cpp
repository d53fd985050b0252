/*
 * Answers whether a system symbol name is among the known ones and builds images for them. From
 * major system version 11 the image is the named system symbol, or null when the name is unknown.
 * On older systems it is a non-symbol image named after the symbol, with dots turned into
 * underscores.
 */
#include "ui/gui.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/log.h"
#include "platform/system/system_info.h"

namespace orvane::GUI {
namespace {

// The system symbols the app draws. The interface kit brings the system's
// whole catalogue; until then only these are known.
constexpr std::array<std::string_view, 16> kKnownSymbols = {
    "display",          "laptopcomputer",   "desktopcomputer",      "tv",
    "tv.and.mediabox",  "ipad.landscape",   "rectangle.and.paperclip", "rectangle.stack",
    "plus.magnifyingglass", "sun.max",      "sun.min",              "speaker.wave.2",
    "circle.dashed",    "display.2",        "macbook",              "pc",
};

}  // namespace

bool systemHasSymbol(const std::string& name) {
  // A linear search over the sixteen names that needs an exact, case-sensitive match.
  return std::find(kKnownSymbols.begin(), kKnownSymbols.end(), name) != kKnownSymbols.end();
}

std::shared_ptr<Image> symbolImage(const std::string& name, const std::string& accessibilityDescription,
                                   std::uint8_t renderingMode, const std::vector<platform::Color>& paletteColors,
                                   double pointSize, double padding) {
  auto image = std::make_shared<Image>();
  image->accessibilityDescription = accessibilityDescription;
  image->renderingMode = renderingMode;
  image->paletteColors = paletteColors;
  image->pointSize = pointSize;
  image->padding = padding;
  if (platform::isOperatingSystemAtLeast(11)) {
    // From version 11 an unknown name gives null rather than a placeholder, so callers must cope
    // with a missing image.
    if (!systemHasSymbol(name)) return nullptr;
    image->name = name;
    return image;
  }
  image->isSymbol = false;
  // On older systems an empty name is logged and falls back to "circle_dashed".
  if (name.empty()) {
    log("Missing image", name);
    image->name = "circle_dashed";
    return image;
  }
  image->name = name;
  // Dots become underscores, e.g. "sun.max" gives "sun_max".
  std::replace(image->name.begin(), image->name.end(), '.', '_');
  return image;
}

}  // namespace orvane::GUI
