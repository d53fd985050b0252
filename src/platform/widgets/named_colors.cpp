/*
 * Maps each named colour to fixed 0–255 components, scaled to 0–1 doubles, choosing the dark or
 * light variant from the appearance.
 */
#include "platform/widgets/named_colors.h"

namespace platform {

Color resolveColor(NamedColor name, AppearanceName appearance) {
  const bool dark = isDarkAppearance(appearance);
  // Components are divided by 255: rgb(0, 122, 255) gives red 0, green about 0.478, blue 1.0,
  // alpha 1.
  auto rgb = [](int r, int g, int b, double a = 1.0) { return Color{r / 255.0, g / 255.0, b / 255.0, a}; };
  switch (name) {
    case NamedColor::systemBlue: return dark ? rgb(10, 132, 255) : rgb(0, 122, 255);
    case NamedColor::systemGray: return dark ? rgb(152, 152, 157) : rgb(142, 142, 147);
    case NamedColor::systemRed: return dark ? rgb(255, 69, 58) : rgb(255, 59, 48);
    // The label family uses pure white or black with reduced alpha (0.85, 0.55 or 0.5, 0.1) rather
    // than a grey.
    case NamedColor::label: return dark ? rgb(255, 255, 255, 0.85) : rgb(0, 0, 0, 0.85);
    case NamedColor::secondaryLabel: return dark ? rgb(255, 255, 255, 0.55) : rgb(0, 0, 0, 0.5);
    case NamedColor::separator: return dark ? rgb(255, 255, 255, 0.1) : rgb(0, 0, 0, 0.1);
    case NamedColor::controlAccent: return dark ? rgb(10, 132, 255) : rgb(0, 122, 255);
    case NamedColor::textBackground: return dark ? rgb(30, 30, 30) : rgb(255, 255, 255);
    case NamedColor::controlBackground: return dark ? rgb(30, 30, 30) : rgb(255, 255, 255);
    case NamedColor::windowBackground: return dark ? rgb(50, 50, 50) : rgb(236, 236, 236);
    case NamedColor::windowFrameText: return dark ? rgb(255, 255, 255, 0.85) : rgb(0, 0, 0, 0.85);
    case NamedColor::headerText: return dark ? rgb(255, 255, 255, 0.85) : rgb(0, 0, 0, 0.85);
    case NamedColor::text: return dark ? rgb(255, 255, 255) : rgb(0, 0, 0);
    // White and black answer the same colour in every appearance.
    case NamedColor::white: return Color::white();
    case NamedColor::black: return Color::black();
  }
  // Reached only for a value outside the listed enumerators, for example an integer cast to
  // NamedColor; answers black.
  return Color::black();
}

}  // namespace platform
