/*
 * Records each drawing call as a DrawOp after mapping its geometry through the current transform.
 * saveState and restoreState push and pop only that transform. Paths are rebuilt point by point in
 * the outer coordinates, and their bounds are stored as the op's rect, so every op carries a
 * rectangle to compare.
 */
#include "platform/widgets/recording_context.h"

namespace platform {

namespace {
// Fields not set here keep their defaults (radius 0, lineWidth 0, empty text, no font), so ops
// compare equal only on what each call set.
DrawOp op(DrawOp::Kind kind, Rect r, Color c) {
  DrawOp o;
  o.kind = kind;
  o.rect = r;
  o.color = c;
  return o;
}
}  // namespace

// Every point, both curve control points included, goes through the transform; close has no point.
// After translate(10, 20), lineTo(5, 5) is recorded as lineTo(15, 25).
BezierPath RecordingContext::moved(const BezierPath& path) const {
  BezierPath out;
  auto shift = [&](Point p) { return ctm_.apply(p); };
  for (auto& e : path.elements()) {
    switch (e.type) {
      case PathElement::Type::moveTo: out.moveTo(shift(e.point)); break;
      case PathElement::Type::lineTo: out.lineTo(shift(e.point)); break;
      case PathElement::Type::curveTo: out.curveTo(shift(e.point), shift(e.control1), shift(e.control2)); break;
      case PathElement::Type::close: out.close(); break;
    }
  }
  return out;
}

void RecordingContext::fillRect(Rect r, Color c) { ops_.push_back(op(DrawOp::Kind::fillRect, moved(r), c)); }

void RecordingContext::strokeRect(Rect r, Color c, double lineWidth) {
  auto o = op(DrawOp::Kind::strokeRect, moved(r), c);
  o.lineWidth = lineWidth;
  ops_.push_back(o);
}

void RecordingContext::fillRoundedRect(Rect r, double radius, Color c) {
  auto o = op(DrawOp::Kind::fillRoundedRect, moved(r), c);
  o.radius = radius;
  ops_.push_back(o);
}

void RecordingContext::strokeRoundedRect(Rect r, double radius, Color c, double lineWidth) {
  auto o = op(DrawOp::Kind::strokeRoundedRect, moved(r), c);
  o.radius = radius;
  o.lineWidth = lineWidth;
  ops_.push_back(o);
}

void RecordingContext::fillPath(const BezierPath& path, Color c) {
  // The rect is taken from the path after it has been transformed, not from the caller's
  // coordinates.
  auto o = op(DrawOp::Kind::fillPath, {}, c);
  o.path = moved(path);
  o.rect = o.path.bounds();
  ops_.push_back(o);
}

void RecordingContext::strokePath(const BezierPath& path, Color c, double lineWidth) {
  auto o = op(DrawOp::Kind::strokePath, {}, c);
  o.path = moved(path);
  o.rect = o.path.bounds();
  o.lineWidth = lineWidth;
  ops_.push_back(o);
}

void RecordingContext::drawText(const std::string& text, Point origin, const Font& font, Color c) {
  // The box is the origin with the font's measured size, then transformed; after translate(10, 0),
  // an origin of (2, 3) is recorded at (12, 3).
  auto o = op(DrawOp::Kind::text, moved({origin, font.sizeOf(text)}), c);
  o.text = text;
  o.font = font;
  ops_.push_back(o);
}

void RecordingContext::drawImage(const std::string& name, Rect r) {
  // Images record black as their colour and their name in the text field.
  auto o = op(DrawOp::Kind::image, moved(r), Color::black());
  o.text = name;
  ops_.push_back(o);
}

void RecordingContext::erasePath(const BezierPath& path) {
  // Erase ops carry the clear colour.
  auto o = op(DrawOp::Kind::erasePath, {}, Color::clear());
  o.path = moved(path);
  o.rect = o.path.bounds();
  ops_.push_back(o);
}

void RecordingContext::eraseStroke(const BezierPath& path, double lineWidth) {
  auto o = op(DrawOp::Kind::eraseStroke, {}, Color::clear());
  o.path = moved(path);
  o.rect = o.path.bounds();
  o.lineWidth = lineWidth;
  ops_.push_back(o);
}

void RecordingContext::restoreState() {
  // An unmatched restore is ignored, and the transform stays as it is.
  if (saved_.empty()) return;
  ctm_ = saved_.back();
  saved_.pop_back();
}

}  // namespace platform
