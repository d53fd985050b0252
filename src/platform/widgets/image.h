// AppKit image stand-in (NSImage): an image named after a system symbol or an
// asset of the app, with its size, alignment rectangle, template flag and the
// symbol configuration it was given. Pixels are not held.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/widgets/font.h"

namespace platform {

enum class SymbolRenderingMode { monochrome, hierarchical, palette, multicolor };
enum class SymbolScale { small, medium, large };
// How an image view or a button fits its image (NSImageScaling, in its raw order).
enum class ImageScaling { proportionallyDown, axesIndependently, none, proportionallyUpOrDown };

// NSImageSymbolConfiguration: what is set, combined by `applying`.
// Every member has an initialiser, so a designated initialiser may name only
// the values it sets.
struct SymbolConfiguration {
  std::optional<double> pointSize{};
  std::optional<FontWeight> weight{};
  std::optional<SymbolScale> scale{};
  std::optional<SymbolRenderingMode> mode{};
  std::vector<Color> paletteColors{};
  std::optional<Color> hierarchicalColor{};

  // The configuration with the values `other` sets replacing these.
  SymbolConfiguration applying(const SymbolConfiguration& other) const;
  bool operator==(const SymbolConfiguration&) const = default;
};

struct Image {
  std::string name;
  bool isSymbol = false;  // a system symbol rather than an asset of the app
  Size size;
  std::optional<Rect> alignmentRect;
  bool isTemplate = false;
  std::string accessibilityDescription;
  std::optional<SymbolConfiguration> symbolConfiguration;

  // An asset image of this name (no size known here).
  static Image named(std::string name, Size size = {}) {
    Image i;
    i.name = std::move(name);
    i.size = size;
    return i;
  }
  static Image symbol(std::string name, std::string description = {}) {
    Image i;
    i.name = std::move(name);
    i.isSymbol = true;
    i.accessibilityDescription = std::move(description);
    return i;
  }
  Image withSymbolConfiguration(const SymbolConfiguration& configuration) const {
    Image i = *this;
    i.symbolConfiguration = configuration;
    return i;
  }
  bool operator==(const Image&) const = default;
};

}  // namespace platform
