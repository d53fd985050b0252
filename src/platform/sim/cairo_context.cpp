#include "platform/sim/cairo_context.h"

#include <algorithm>
#include <string_view>

namespace platform::sim {

CairoContext::CairoContext(cairo_t* cr, double height, double scale) : cr_(cr) {
  // Flip once: everything below draws y up from the bottom edge.
  cairo_translate(cr_, 0, height);
  cairo_scale(cr_, scale, -scale);
  // Line ends and corners are round, as the system's symbols draw them.
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  // Glyph metrics are not rounded to whole pixels, so that a glyph's shape
  // keeps its place in the advance the kit measures for it at any size.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

void CairoContext::selectFont(const Font& font) {
  cairo_select_font_face(cr_, font.fixedPitch ? "monospace" : "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         font.isBold() ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  double width = font.pointSize * Font::faceWidthScale;
  if (font.fixedPitch) {
    // The monospaced face's glyphs are set as wide as the kit's fixed advance.
    if (!monospacedAdvance_) {
      cairo_set_font_size(cr_, 100);
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, "0", &extents);
      monospacedAdvance_ = extents.x_advance > 0 ? extents.x_advance / 100 : Font::fixedPitchAdvance;
    }
    width = font.pointSize * Font::fixedPitchAdvance / *monospacedAdvance_;
  }
  cairo_matrix_t size;
  cairo_matrix_init_scale(&size, width, font.pointSize);
  cairo_set_font_matrix(cr_, &size);
}

void CairoContext::setColor(Color c) { cairo_set_source_rgba(cr_, c.red, c.green, c.blue, c.alpha); }

void CairoContext::addPath(const BezierPath& path) {
  cairo_new_path(cr_);
  for (auto& e : path.elements()) {
    switch (e.type) {
      case PathElement::Type::moveTo: cairo_move_to(cr_, e.point.x, e.point.y); break;
      case PathElement::Type::lineTo: cairo_line_to(cr_, e.point.x, e.point.y); break;
      case PathElement::Type::curveTo:
        cairo_curve_to(cr_, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
        break;
      case PathElement::Type::close: cairo_close_path(cr_); break;
    }
  }
}

void CairoContext::fillRect(Rect r, Color c) { fillPath(BezierPath::rect(r), c); }
void CairoContext::strokeRect(Rect r, Color c, double w) { strokePath(BezierPath::rect(r), c, w); }
void CairoContext::fillRoundedRect(Rect r, double radius, Color c) {
  fillPath(BezierPath::roundedRect(r, radius, radius), c);
}
void CairoContext::strokeRoundedRect(Rect r, double radius, Color c, double w) {
  strokePath(BezierPath::roundedRect(r, radius, radius), c, w);
}

void CairoContext::fillPath(const BezierPath& path, Color c) {
  addPath(path);
  setColor(c);
  cairo_fill(cr_);
}

void CairoContext::strokePath(const BezierPath& path, Color c, double lineWidth) {
  addPath(path);
  setColor(c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

void CairoContext::drawText(const std::string& text, Point origin, const Font& font, Color c) {
  cairo_save(cr_);
  // Text must not come out mirrored: unflip around the line's origin.
  cairo_translate(cr_, origin.x, origin.y);
  cairo_scale(cr_, 1, -1);
  selectFont(font);
  setColor(c);
  // One line after another, each a line height lower, the first baseline a
  // descent above the origin; each character where the kit's measure puts it.
  const double lineHeight = font.lineHeight();
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  std::size_t start = 0, index = 0;
  while (true) {
    auto end = text.find('\n', start);
    const std::string_view line =
        std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    const double baseline = -(static_cast<double>(lines - 1 - index) * lineHeight) - font.pointSize * 0.25;
    for (const auto& character : font.setLine(line)) {
      cairo_move_to(cr_, character.x, baseline);
      cairo_show_text(cr_, character.text.c_str());
    }
    if (end == std::string::npos) break;
    start = end + 1;
    ++index;
  }
  cairo_restore(cr_);
}

void CairoContext::drawImage(const std::string& name, Rect r) {
  const double radius = std::min(r.size.width, r.size.height) / 5;
  fillRoundedRect(r, radius, Color{0.55, 0.55, 0.6, 0.35});
  strokeRoundedRect(r, radius, Color{0.3, 0.3, 0.35, 0.8}, 0.75);
  // The name's first letters, as large as fit.
  std::string label = name.substr(0, std::max<std::size_t>(1, static_cast<std::size_t>(r.size.width / 5)));
  Font f = Font::systemFont(std::clamp(r.size.height * 0.45, 4.0, 12.0));
  drawText(label, {r.origin.x + 1, r.origin.y + (r.size.height - f.lineHeight()) / 2}, f, Color{0.1, 0.1, 0.15, 1});
}

void CairoContext::erasePath(const BezierPath& path) {
  cairo_save(cr_);
  addPath(path);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void CairoContext::eraseStroke(const BezierPath& path, double lineWidth) {
  cairo_save(cr_);
  addPath(path);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void CairoContext::beginTransparencyLayer(double alpha) {
  layerAlphas_.push_back(alpha);
  cairo_push_group(cr_);
}

void CairoContext::endTransparencyLayer() {
  if (layerAlphas_.empty()) return;
  cairo_pop_group_to_source(cr_);
  cairo_paint_with_alpha(cr_, layerAlphas_.back());
  layerAlphas_.pop_back();
}

void CairoContext::saveState() { cairo_save(cr_); }
void CairoContext::restoreState() { cairo_restore(cr_); }
void CairoContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

void CairoContext::concatTransform(const AffineTransform& t) {
  // cairo's matrix has the same layout: x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void CairoContext::clipToRect(Rect r) {
  cairo_new_path(cr_);
  cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(cr_);
}

}  // namespace platform::sim
