/*
 * Symbol pictures drawn from embedded text data. The data is parsed once into named pictures, each
 * a list of shapes with a paint, a layer and a path in a 24-point box. Names ending ".circle" or
 * ".circle.fill" are derived from a listed base name. drawSymbolPicture fits a picture into a
 * rectangle, chooses the three layer colours from the image's symbol configuration, and paints
 * each shape in order inside one transparency layer.
 */
#include "platform/widgets/symbol_pictures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/core/log_sink.h"

namespace platform {
namespace {

// The text is compiled in from an included file and read once by pictures().
constexpr const char* kPictureData =
#include "symbol_pictures.inc"
    ;

// Pictures are drawn in a box of this side, y down, as the data gives them.
constexpr double kBox = 24;
// What a ring, a disc and a picture inside them measure when a ".circle" or
// ".circle.fill" name is made from the name before it.
constexpr double kRingRadius = 9.6, kRingWidth = 1.7, kDiscRadius = 10.4, kInnerScale = 0.6;

// Fill and stroke paint in the layer's colour; cut and cutStroke erase.
enum class Paint { fill, stroke, cut, cutStroke };

struct Shape {
  Paint paint = Paint::fill;
  int layer = 1;  // 1 primary, 2 secondary, 3 tertiary
  double width = 0;
  // readElement accepts a width only for the stroked paints, and requires one for them.
  BezierPath path;  // box coordinates
};
using Picture = std::vector<Shape>;

// A point at angle `degrees` (clockwise from twelve o'clock) on a circle.
Point onCircle(double cx, double cy, double r, double degrees) {
  // Centre (12, 12), r 10: 0° gives (12, 2) and 90° gives (22, 12), since y runs down.
  const double a = degrees * M_PI / 180;
  return {cx + r * std::sin(a), cy - r * std::cos(a)};
}

// Appends an arc from `from` to `to` degrees (clockwise when `to` is larger),
// in cubic pieces of at most a quarter turn; a line joins it to the path's
// current point, or it starts the path when `start` is set.
void appendArc(BezierPath& path, double cx, double cy, double r, double from, double to, bool start) {
  // 0 to 360 gives 4 pieces and 0 to 45 gives one; equal angles still give one, of zero length.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / 90.0)));
  const double step = (to - from) / pieces;
  const Point first = onCircle(cx, cy, r, from);
  if (start)
    path.moveTo(first);
  else
    path.lineTo(first);
  for (int i = 0; i < pieces; ++i) {
    const double a = (from + i * step) * M_PI / 180, b = (from + (i + 1) * step) * M_PI / 180;
    // Handle length 4/3·tan(θ/4)·r is the usual cubic fit to a circular arc, about 0.552 r for a
    // quarter turn; (cos, sin) is the tangent of onCircle.
    const double k = 4.0 / 3.0 * std::tan((b - a) / 4) * r;
    const Point p = onCircle(cx, cy, r, from + i * step), q = onCircle(cx, cy, r, from + (i + 1) * step);
    // curveTo takes the end point first, then the two control points.
    path.curveTo(q, {p.x + k * std::cos(a), p.y + k * std::sin(a)}, {q.x - k * std::cos(b), q.y - k * std::sin(b)});
  }
}

// Scales, then shifts; every element kind is kept.
BezierPath transformed(const BezierPath& path, double scale, double dx, double dy) {
  auto move = [&](Point p) { return Point{p.x * scale + dx, p.y * scale + dy}; };
  BezierPath out;
  for (const auto& e : path.elements()) {
    switch (e.type) {
      case PathElement::Type::moveTo: out.moveTo(move(e.point)); break;
      case PathElement::Type::lineTo: out.lineTo(move(e.point)); break;
      case PathElement::Type::curveTo: out.curveTo(move(e.point), move(e.control1), move(e.control2)); break;
      case PathElement::Type::close: out.close(); break;
    }
  }
  return out;
}

Picture placedPicture(const Picture& picture, double scale, double dx, double dy) {
  Picture out = picture;
  for (auto& s : out) {
    s.path = transformed(s.path, scale, dx, dy);
    // Stroke widths scale with the picture, so lines keep their proportion.
    s.width *= scale;
  }
  return out;
}

Picture cutOut(Picture picture) {
  for (auto& s : picture) {
    // Cut paints are left as they are.
    if (s.paint == Paint::fill) s.paint = Paint::cut;
    if (s.paint == Paint::stroke) s.paint = Paint::cutStroke;
  }
  return picture;
}

class PictureReader {
 public:
  // A line starting with a non-blank names a picture, and indented lines add shapes to the last
  // one named; '#' starts a comment. A bad line is logged and skipped, and reading goes on.
  std::map<std::string, Picture> read() {
    std::istringstream in(kPictureData);
    std::string current;
    // The for-increment also runs on continue, so number_ counts every line, starting at 0.
    for (std::string line; std::getline(in, line); ++number_) {
      if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      std::istringstream words(line);
      // The line has a non-blank character here, so line[0] exists.
      if (line[0] != ' ' && line[0] != '\t') {
        words >> current;
        // A name repeated later keeps its shapes, and new ones are appended; a name with no shapes
        // gives an empty picture.
        pictures_[current];
        continue;
      }
      if (current.empty()) {
        fail("a shape before the first name");
        continue;
      }
      if (!readElement(words, pictures_[current])) fail("\"" + line + "\"");
    }
    return std::move(pictures_);
  }

 private:
  void fail(const std::string& what) {
    // Reports the line number counting from 1.
    logInfo("Symbol pictures: line " + std::to_string(number_ + 1) + ": cannot read " + what);
  }

  // On failure, out may already hold some of the numbers.
  static bool numbers(std::istringstream& in, std::vector<double>& out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      double v = 0;
      if (!(in >> v)) return false;
      out.push_back(v);
    }
    return true;
  }

  bool readElement(std::istringstream& in, Picture& picture) {
    std::string word;
    if (!(in >> word)) return false;
    // Copies a picture already read, even the current one as it stands. The optional tail is scale
    // dx dy [layer], so "use NAME 0.5 6 6 2" gives half size, shifted by 6 and 6, all in layer 2.
    // A scale without both shifts fails.
    if (word == "use" || word == "cutout") {
      std::string name;
      if (!(in >> name)) return false;
      auto it = pictures_.find(name);
      if (it == pictures_.end()) return false;
      double scale = 1, dx = 0, dy = 0;
      int layer = 0;
      if (in >> scale) {
        if (!(in >> dx >> dy)) return false;
        in >> layer;
      }
      Picture part = placedPicture(it->second, scale, dx, dy);
      if (layer > 0)
        for (auto& s : part) s.layer = layer;
      if (word == "cutout") part = cutOut(std::move(part));
      picture.insert(picture.end(), part.begin(), part.end());
      return true;
    }
    Shape shape;
    // An optional layer digit from 1 to 3 comes before the paint.
    if (word.size() == 1 && word[0] >= '1' && word[0] <= '3') {
      shape.layer = word[0] - '0';
      if (!(in >> word)) return false;
    }
    const auto colon = word.find(':');
    const std::string paint = word.substr(0, colon);
    // "stroke:1.5" gives width 1.5; an unreadable width becomes 0 and then fails the check below.
    if (colon != std::string::npos) shape.width = std::atof(word.c_str() + colon + 1);
    if (paint == "fill")
      shape.paint = Paint::fill;
    else if (paint == "stroke")
      shape.paint = Paint::stroke;
    else if (paint == "cut")
      shape.paint = Paint::cut;
    else if (paint == "cutstroke")
      shape.paint = Paint::cutStroke;
    else
      return false;
    const bool stroked = shape.paint == Paint::stroke || shape.paint == Paint::cutStroke;
    if (stroked != (shape.width > 0)) return false;
    if (!readShape(in, shape.path)) return false;
    picture.push_back(std::move(shape));
    return true;
  }

  // Forms: circle cx cy r; rect x y w h [radius]; arc cx cy r from to; spokes cx cy r1 r2 count
  // [start]; dashes cx cy r from to count; dashrect x y w h dash gap; path followed by M, L, C, A
  // and Z operations.
  static bool readShape(std::istringstream& in, BezierPath& path) {
    std::string kind;
    std::vector<double> n;
    if (!(in >> kind)) return false;
    if (kind == "circle") {
      if (!numbers(in, n, 3)) return false;
      // A full circle: four quarter arcs, closed.
      appendArc(path, n[0], n[1], n[2], 0, 360, true);
      path.close();
    } else if (kind == "rect") {
      if (!numbers(in, n, 4)) return false;
      double radius = 0;
      in >> radius;
      // Sharp corners when no radius follows.
      path = BezierPath::roundedRect(makeRect(n[0], n[1], n[2], n[3]), radius, radius);
    } else if (kind == "arc") {
      if (!numbers(in, n, 5)) return false;
      appendArc(path, n[0], n[1], n[2], n[3], n[4], true);
    } else if (kind == "spokes") {
      if (!numbers(in, n, 5)) return false;
      double start = 0;
      in >> start;
      const int count = static_cast<int>(n[4]);
      for (int i = 0; i < count; ++i) {
        // Count 8 from 0 gives a spoke every 45°, from radius r1 out to r2.
        const double a = start + i * 360.0 / count;
        path.moveTo(onCircle(n[0], n[1], n[2], a));
        path.lineTo(onCircle(n[0], n[1], n[3], a));
      }
    } else if (kind == "dashes") {
      if (!numbers(in, n, 6)) return false;
      const int count = static_cast<int>(n[5]);
      // Each dash covers the middle 60% of its share. From 0 to 360 with count 4: shares of 90°,
      // dashes 18–72°, 108–162°, and so on. A count of 0 draws nothing, and the empty path then
      // fails.
      const double share = (n[4] - n[3]) / std::max(1, count);
      for (int i = 0; i < count; ++i)
        appendArc(path, n[0], n[1], n[2], n[3] + (i + 0.2) * share, n[3] + (i + 0.8) * share, true);
    } else if (kind == "dashrect") {
      if (!numbers(in, n, 6)) return false;
      // Dashes along the four sides, each side on its own.
      const Point corners[] = {{n[0], n[1]}, {n[0] + n[2], n[1]}, {n[0] + n[2], n[1] + n[3]}, {n[0], n[1] + n[3]}};
      for (int side = 0; side < 4; ++side) {
        const Point a = corners[side], b = corners[(side + 1) % 4];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= 0 || n[4] <= 0) continue;
        // Side 10, dash 3, gap 2: dashes 0–3 and 5–8. A dash running past the corner is cut at the
        // side's end.
        for (double t = 0; t < length; t += n[4] + n[5]) {
          const double e = std::min(length, t + n[4]);
          path.moveTo({a.x + (b.x - a.x) * t / length, a.y + (b.y - a.y) * t / length});
          path.lineTo({a.x + (b.x - a.x) * e / length, a.y + (b.y - a.y) * e / length});
        }
      }
    } else if (kind == "path") {
      std::string op;
      bool any = false;
      while (in >> op) {
        n.clear();
        // C lists control1, control2, then the end point.
        if (op == "M" && numbers(in, n, 2))
          path.moveTo({n[0], n[1]});
        else if (op == "L" && numbers(in, n, 2))
          path.lineTo({n[0], n[1]});
        else if (op == "C" && numbers(in, n, 6))
          path.curveTo({n[4], n[5]}, {n[0], n[1]}, {n[2], n[3]});
        else if (op == "A" && numbers(in, n, 5))
          appendArc(path, n[0], n[1], n[2], n[3], n[4], !any);
        else if (op == "Z")
          path.close();
        else
          return false;
        any = true;
      }
      // A path with no operations is rejected; the other forms are rejected when they yield an
      // empty path.
      return any;
    } else {
      return false;
    }
    return !path.isEmpty();
  }

  std::map<std::string, Picture> pictures_;
  int number_ = 0;
};

const std::map<std::string, Picture>& pictures() {
  // Parsed once, on first use.
  static const std::map<std::string, Picture> all = PictureReader().read();
  return all;
}

// The picture of a name: listed, or made from the name before ".circle" or ".circle.fill".
std::optional<Picture> pictureFor(const std::string& name) {
  // A listed name wins over a derived one. A suffix alone, with no base before it, matches
  // nothing.
  const auto& all = pictures();
  if (auto it = all.find(name); it != all.end()) return it->second;
  auto baseOf = [&](std::string_view suffix) -> const Picture* {
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) return nullptr;
    auto it = all.find(name.substr(0, name.size() - suffix.size()));
    return it == all.end() ? nullptr : &it->second;
  };
  // 12 × (1 − 0.6) = 4.8, so the inner picture spans 4.8 to 19.2 and sits centred in the box.
  const double offset = kBox / 2 * (1 - kInnerScale);
  if (const Picture* base = baseOf(".circle.fill")) {
    Shape disc;
    appendArc(disc.path, kBox / 2, kBox / 2, kDiscRadius, 0, 360, true);
    disc.path.close();
    Picture out{disc};
    // The inner picture is cut out of the disc, so it shows as a hole.
    const Picture inner = cutOut(placedPicture(*base, kInnerScale, offset, offset));
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
  }
  if (const Picture* base = baseOf(".circle")) {
    Shape ring;
    ring.paint = Paint::stroke;
    ring.width = kRingWidth;
    appendArc(ring.path, kBox / 2, kBox / 2, kRingRadius, 0, 360, true);
    ring.path.close();
    Picture out{ring};
    // Inside a ring, the inner picture keeps its own paints.
    const Picture inner = placedPicture(*base, kInnerScale, offset, offset);
    out.insert(out.end(), inner.begin(), inner.end());
    return out;
  }
  return std::nullopt;
}

// Multiplies stroke widths only; fills are unchanged.
double weightFactor(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return 0.45;
    case FontWeight::thin: return 0.6;
    case FontWeight::light: return 0.8;
    case FontWeight::regular: return 1.0;
    case FontWeight::medium: return 1.12;
    case FontWeight::semibold: return 1.25;
    case FontWeight::bold: return 1.4;
    case FontWeight::heavy: return 1.55;
    case FontWeight::black: return 1.7;
  }
  // Reached only for values outside the listed enumerators.
  return 1.0;
}

}  // namespace

bool hasSymbolPicture(const std::string& name) { return pictureFor(name).has_value(); }

bool drawSymbolPicture(GraphicsContext& context, const Image& image, Rect r, Color base) {
  const auto picture = pictureFor(image.name);
  // False only for a name with no picture.
  if (!picture) return false;
  const SymbolConfiguration configuration = image.symbolConfiguration.value_or(SymbolConfiguration{});
  const SymbolRenderingMode mode = configuration.mode.value_or(SymbolRenderingMode::monochrome);
  const double side = std::min(r.size.width, r.size.height);
  // An empty or NaN-sized rectangle counts as drawn, with nothing painted.
  if (!(side > 0)) return true;
  const double scale = side / kBox;
  // A 48 by 32 rectangle gives side 32, scale 4/3, and x0 eight points in.
  const double x0 = r.origin.x + (r.size.width - side) / 2, y0 = r.origin.y + (r.size.height - side) / 2;
  const double weight = weightFactor(configuration.weight.value_or(FontWeight::regular));

  // The colour of each layer, and the opacity the whole picture is laid down
  // with (so that overlapping shapes of one colour do not darken each other).
  Color layers[3];
  double groupAlpha = 1;
  const auto& palette = configuration.paletteColors;
  if (mode == SymbolRenderingMode::palette && !palette.empty()) {
    // Fewer than three palette colours repeat the last: two colours give c0, c1, c1.
    for (std::size_t i = 0; i < 3; ++i) layers[i] = palette[std::min(i, palette.size() - 1)];
  } else {
    Color ink = base;
    double fade[3] = {1, 1, 1};
    // Secondary shapes at half opacity, tertiary at a quarter.
    if (mode == SymbolRenderingMode::hierarchical) {
      ink = configuration.hierarchicalColor.value_or(base);
      fade[1] = 0.5;
      fade[2] = 0.25;
    }
    // The ink's alpha goes on the whole group and each layer's alpha is its fade. In palette mode
    // the group is opaque and the palette colours keep their own alpha.
    groupAlpha = ink.alpha;
    for (int i = 0; i < 3; ++i) layers[i] = Color{ink.red, ink.green, ink.blue, fade[i]};
  }

  // Box coordinates (y down) to the context's (y up), fitted and centred in r.
  auto toContext = [&](const BezierPath& path) {
    BezierPath out;
    // Flips y: box y 0 maps to y0 + 24 × scale, the top of the fitted square.
    auto map = [&](Point p) { return Point{x0 + p.x * scale, y0 + (kBox - p.y) * scale}; };
    for (const auto& e : path.elements()) {
      switch (e.type) {
        case PathElement::Type::moveTo: out.moveTo(map(e.point)); break;
        case PathElement::Type::lineTo: out.lineTo(map(e.point)); break;
        case PathElement::Type::curveTo: out.curveTo(map(e.point), map(e.control1), map(e.control2)); break;
        case PathElement::Type::close: out.close(); break;
      }
    }
    return out;
  };

  context.beginTransparencyLayer(groupAlpha);
  // Shapes are painted in their listed order, so a cut erases what earlier shapes laid down, not
  // later ones.
  for (const Shape& s : *picture) {
    const BezierPath path = toContext(s.path);
    // Layers above 3, which use with a layer number can set, are drawn as layer 3.
    const Color& colour = layers[std::clamp(s.layer, 1, 3) - 1];
    // A 1.7 ring at scale 2 in bold (1.4) strokes 4.76 wide.
    const double width = s.width * scale * weight;
    switch (s.paint) {
      case Paint::fill: context.fillPath(path, colour); break;
      case Paint::stroke: context.strokePath(path, colour, width); break;
      case Paint::cut: context.erasePath(path); break;
      case Paint::cutStroke: context.eraseStroke(path, width); break;
    }
  }
  context.endTransparencyLayer();
  return true;
}

}  // namespace platform
