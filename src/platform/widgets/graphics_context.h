// Core Graphics drawing-context stand-in (CGContext / NSGraphicsContext): what
// a view draws. Fill and stroke rectangles, rounded rectangles and paths in an
// RGBA colour, text in a font and colour, images by name, knock-outs. Coordinates are the
// drawing view's own, y up; translate moves the origin (the renderer uses it
// to place views). Implemented by a recording context (tests) and a cairo
// context (pictures, sim/picture_renderer.h).
#pragma once

#include <string>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/widgets/bezier_path.h"
#include "platform/widgets/font.h"

namespace platform {

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;

  virtual void fillRect(Rect r, Color c) = 0;
  virtual void strokeRect(Rect r, Color c, double lineWidth) = 0;
  virtual void fillRoundedRect(Rect r, double radius, Color c) = 0;
  virtual void strokeRoundedRect(Rect r, double radius, Color c, double lineWidth) = 0;
  virtual void fillPath(const BezierPath& path, Color c) = 0;
  virtual void strokePath(const BezierPath& path, Color c, double lineWidth) = 0;
  // Text with its baseline-free box starting at `origin` (the lower-left
  // corner of its line), each character where the font's measure puts it:
  // the text takes font.sizeOf(text), the box a layout gave it.
  virtual void drawText(const std::string& text, Point origin, const Font& font, Color c) = 0;
  // An image (a symbol or an asset) by name, fitted into `r`.
  virtual void drawImage(const std::string& name, Rect r) = 0;

  // What is drawn until the matching end is composited at `alpha` over what
  // lies below (a view's alpha value). The recording context records
  // colours as given and ignores layers.
  virtual void beginTransparencyLayer(double alpha) {}
  virtual void endTransparencyLayer() {}
  // Knock-outs: what the current transparency layer holds inside the path, or
  // under a stroke of that width along it, becomes clear again.
  virtual void erasePath(const BezierPath& path) = 0;
  virtual void eraseStroke(const BezierPath& path, double lineWidth) = 0;

  // The origin moves by (dx, dy) until the matching restore.
  virtual void saveState() = 0;
  virtual void restoreState() = 0;
  virtual void translate(double dx, double dy) = 0;
  // Coordinates are transformed by `t` (then by what was in effect) until
  // the matching restore: the renderer turns a layer's contents with it.
  virtual void concatTransform(const AffineTransform& t) = 0;
  // Drawing outside `r` is cut off until the matching restore.
  virtual void clipToRect(Rect r) = 0;
};

}  // namespace platform
