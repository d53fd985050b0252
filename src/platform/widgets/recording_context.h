// A drawing context that records every drawing operation with its geometry
// and colour, in the coordinates of the outermost context (translations and
// transforms applied; a turned rectangle is recorded as its enclosing one),
// so tests assert what a view drew. Clipping is not recorded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/graphics_context.h"

namespace platform {

struct DrawOp {
  enum class Kind {
    fillRect, strokeRect, fillRoundedRect, strokeRoundedRect, fillPath, strokePath, text, image, erasePath, eraseStroke
  };
  Kind kind = Kind::fillRect;
  Rect rect;              // the rectangle (a path's bounds, a text's measured box)
  double radius = 0;      // rounded rectangles
  BezierPath path;        // paths, translated
  Color color;
  double lineWidth = 0;   // strokes
  std::string text;       // text, or an image's name
  std::optional<Font> font;
  bool operator==(const DrawOp&) const = default;
};

class RecordingContext : public GraphicsContext {
 public:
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
  void saveState() override { saved_.push_back(ctm_); }
  void restoreState() override;
  void translate(double dx, double dy) override { concatTransform(AffineTransform::translation(dx, dy)); }
  void concatTransform(const AffineTransform& t) override { ctm_ = AffineTransform::concat(t, ctm_); }
  void clipToRect(Rect) override {}

  const std::vector<DrawOp>& ops() const { return ops_; }
  void clear() { ops_.clear(); }

 private:
  Rect moved(Rect r) const { return ctm_.apply(r); }
  BezierPath moved(const BezierPath& path) const;
  std::vector<DrawOp> ops_;
  AffineTransform ctm_;
  std::vector<AffineTransform> saved_;
};

}  // namespace platform
