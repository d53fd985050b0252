// A drawing context that paints into a cairo image surface (ARGB, y down on
// the surface; the context's own coordinates are y up from the surface's
// bottom edge, as AppKit's are). Text is set at the font's size in cairo's
// sans-serif face narrowed as the kit's system face is (Font::faceWidthScale),
// or, for the fixed-pitch font, in the monospaced face; either way each
// character is placed at the advance the kit measures for it (Font::setLine),
// so text takes the width it was laid out with. An image without a picture of
// its own (an app asset) is drawn as a labelled box.
#pragma once

#include <cairo.h>

#include <optional>
#include <vector>

#include "platform/widgets/graphics_context.h"

namespace platform::sim {

class CairoContext : public GraphicsContext {
 public:
  // Draws on `cr`, whose surface is `height` pixels high; `scale` pixels per point.
  CairoContext(cairo_t* cr, double height, double scale = 1.0);

  void fillRect(Rect r, Color c) override;
  void strokeRect(Rect r, Color c, double lineWidth) override;
  void fillRoundedRect(Rect r, double radius, Color c) override;
  void strokeRoundedRect(Rect r, double radius, Color c, double lineWidth) override;
  void fillPath(const BezierPath& path, Color c) override;
  void strokePath(const BezierPath& path, Color c, double lineWidth) override;
  void drawText(const std::string& text, Point origin, const Font& font, Color c) override;
  void drawImage(const std::string& name, Rect r) override;
  void erasePath(const BezierPath& path) override;
  void eraseStroke(const BezierPath& path, double lineWidth) override;
  void beginTransparencyLayer(double alpha) override;
  void endTransparencyLayer() override;
  void saveState() override;
  void restoreState() override;
  void translate(double dx, double dy) override;
  void concatTransform(const AffineTransform& t) override;
  void clipToRect(Rect r) override;

 private:
  void addPath(const BezierPath& path);
  void setColor(Color c);
  // Selects the face and size of `font` on the context.
  void selectFont(const Font& font);
  cairo_t* cr_;
  std::optional<double> monospacedAdvance_;  // the monospaced face's advance per point of size
  std::vector<double> layerAlphas_;
};

}  // namespace platform::sim
