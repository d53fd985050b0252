// A rounded rectangle filling its view (or outlined), drawn behind the open
// sections of a settings pane.
#pragma once

#include "platform/graphics/color.h"
#include "platform/widgets/view.h"

namespace orvane::GUI {

class Box : public platform::View {
 public:
  // The box the kit draws: the colour, corner radius and whether it is only
  // outlined are kept; the view's alpha is set to `alpha`.
  Box(platform::Rect frame, platform::Color color, double radius, bool noFill, double alpha);
  // A box decoded from an interface file: the control background colour, square corners, filled.
  Box();

  platform::Color color;
  double radius = 0;
  bool noFill = false;

  // A rounded rectangle over the bounds: stroked one point wide in the colour
  // when noFill is set, otherwise filled with it.
  void draw(platform::Rect dirtyRect, platform::GraphicsContext& context) override;
};

}  // namespace orvane::GUI
