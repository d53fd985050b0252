/*
 * Draws the box as a rounded rectangle over its own bounds, stroked or filled in its colour. The
 * default constructor resolves the control background colour against the app's appearance once,
 * when the box is made.
 */
#include "ui/gui_box.h"

#include "platform/widgets/application.h"
#include "platform/widgets/bezier_path.h"
#include "platform/widgets/named_colors.h"

namespace orvane::GUI {

Box::Box(platform::Rect frame, platform::Color color, double radius, bool noFill, double alpha)
    : View(frame), color(color), radius(radius), noFill(noFill) {
  setAlphaValue(alpha);
}

Box::Box()
    : color(platform::resolveColor(platform::NamedColor::controlBackground,
                                   platform::Application::shared()->effectiveAppearance())) {}

void Box::draw(platform::Rect dirtyRect, platform::GraphicsContext& context) {
  // The base view draws first, so the box paints over whatever it drew.
  View::draw(dirtyRect, context);
  // Built from the bounds at origin 0,0, so the frame's position does not shift the shape.
  const auto path = platform::BezierPath::roundedRect(platform::makeRect(0, 0, bounds().size.width, bounds().size.height),
                                                      radius, radius);
  if (noFill)
    context.strokePath(path, color, 1.0);
  else
    context.fillPath(path, color);
}

}  // namespace orvane::GUI
