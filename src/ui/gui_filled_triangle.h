// A filled triangle with its apex at the middle of the top edge and its base
// along the bottom edge of the view.
#pragma once

#include "platform/graphics/color.h"
#include "platform/widgets/view.h"

namespace orvane::GUI {

class FilledTriangle : public platform::View {
 public:
  FilledTriangle(platform::Rect frame, platform::Color color);
  // A triangle decoded from an interface file: the control background colour.
  FilledTriangle();

  platform::Color color;

  void draw(platform::Rect dirtyRect, platform::GraphicsContext& context) override;
};

}  // namespace orvane::GUI
