/*
 * Fills a triangle spanning the view's bounds in its colour: the apex sits mid-width on the maxY
 * edge and the base runs along the minY edge. Which edge shows on top depends on whether the view
 * is flipped.
 */
#include "ui/gui_filled_triangle.h"

#include "platform/widgets/application.h"
#include "platform/widgets/bezier_path.h"
#include "platform/widgets/named_colors.h"

namespace orvane::GUI {

FilledTriangle::FilledTriangle(platform::Rect frame, platform::Color color) : View(frame), color(color) {}

FilledTriangle::FilledTriangle()
    : color(platform::resolveColor(platform::NamedColor::controlBackground,
                                   platform::Application::shared()->effectiveAppearance())) {}

void FilledTriangle::draw(platform::Rect dirtyRect, platform::GraphicsContext& context) {
  View::draw(dirtyRect, context);
  const platform::Rect b = bounds();
  platform::BezierPath path;
  // With bounds 0,0,10,8 the apex is (5,8) and the base corners are (0,0) and (10,0).
  path.moveTo({b.minX() + b.size.width / 2, b.maxY()});
  path.lineTo({b.minX(), b.minY()});
  path.lineTo({b.maxX(), b.minY()});
  path.close();
  context.fillPath(path, color);
}

}  // namespace orvane::GUI
