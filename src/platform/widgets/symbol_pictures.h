// SF Symbols artwork stand-in: the picture of each system symbol, a few
// vector shapes per name from the platform's data (data/symbol_pictures.txt),
// drawn into a graphics context as the system renders a symbol image:
// fitted into the rectangle it is given, its strokes as heavy as the
// configuration's weight asks, and its colours from the rendering mode:
//   - monochrome (and multicolour, which these pictures draw alike): every
//     layer in the base colour (the view's tint, else the label colour);
//   - hierarchical: the hierarchical colour (else the base colour), the
//     secondary layer at half and the tertiary at a quarter of its opacity;
//   - palette: layer n in palette colour n (the last one for layers beyond
//     the palette); an empty palette draws as monochrome.
// A name ending in ".circle" or ".circle.fill" whose picture is not listed is
// drawn as the picture of the name before it inside a ring, or cut out of a
// disc.
#pragma once

#include <string>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/widgets/graphics_context.h"
#include "platform/widgets/image.h"

namespace platform {

// Whether the symbol of that name has a picture.
bool hasSymbolPicture(const std::string& name);

// Draws the symbol image's picture fitted into `r` with `base` as its base
// colour; false, with nothing drawn, when the name has no picture.
bool drawSymbolPicture(GraphicsContext& context, const Image& image, Rect r, Color base);

}  // namespace platform
