#include "platform/sim/picture_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/widgets/font.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/symbol_pictures.h"
#include "platform/widgets/text_layout.h"

namespace platform::sim {

using graphics_detail::DisplayPicture;

std::string numberText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

namespace {

// `text` cut at its end to fit `width` in `font`, an ellipsis marking the cut
// (nothing when not even the ellipsis fits).
std::string ellipsized(const std::string& text, const Font& font, double width) {
  if (font.sizeOf(text).width <= width) return text;
  const std::string ellipsis = "\u2026";
  const double room = width - font.sizeOf(ellipsis).width;
  if (room < 0) return "";
  std::string kept;
  for (const auto& character : font.setLine(text)) {
    if (character.x + font.sizeOf(character.text).width > room) break;
    kept += character.text;
  }
  return kept + ellipsis;
}

// The texts a display's box shows, fitted inside it: its name at the top, its
// mode, light and mirroring under it, its number at the bottom right. All
// shrink together (to a floor of 6 points) until they fit; at the floor a
// line still too wide is cut with an ellipsis, except the number, which
// wraps onto more lines and is never cut; the lines that then find no room
// below the name are left out, the light first.
struct TextLine {
  std::string text;
  Point origin;
  Font font;
};

std::vector<TextLine> fitDisplayTexts(const DisplayPicture& d, Rect r, double light) {
  constexpr double kFloor = 6, kGap = 2;
  const double pad = std::clamp(std::min(r.size.width, r.size.height) / 16, 2.0, 8.0);
  const double width = std::max(0.0, r.size.width - 2 * pad), height = std::max(0.0, r.size.height - 2 * pad);
  const std::string name = d.name + (d.main ? "  (main)" : "");
  std::vector<std::string> details = {std::to_string(d.width) + " x " + std::to_string(d.height) +
                                          (d.hiDPI ? " HiDPI" : "") + " @" + numberText(d.refreshRate) + " Hz",
                                      "light " + std::to_string(static_cast<int>(std::lround(light * 100))) + "%"};
  if (d.mirrorOf) details.push_back("mirrors display " + std::to_string(*d.mirrorOf));
  const std::string number = "#" + std::to_string(d.id);

  const auto fonts = [](double scale) {
    return std::make_pair(Font::boldSystemFont(13 * scale), Font::systemFont(11 * scale));
  };
  const auto linesHigh = [&](const Font& title, const Font& small, std::size_t detailCount, std::size_t numberLines) {
    return title.lineHeight() + static_cast<double>(detailCount) * (small.lineHeight() + kGap) +
           static_cast<double>(numberLines) * small.lineHeight() + kGap;
  };
  // The largest scale, in twentieths, at which everything fits whole.
  double scale = 1;
  for (; 11 * scale > kFloor; scale -= 0.05) {
    const auto [title, small] = fonts(scale);
    bool fits = title.sizeOf(name).width <= width && small.sizeOf(number).width <= width &&
                linesHigh(title, small, details.size(), 1) <= height;
    for (const auto& detail : details) fits = fits && small.sizeOf(detail).width <= width;
    if (fits) break;
  }
  if (11 * scale < kFloor) scale = kFloor / 11;
  const auto [title, small] = fonts(scale);

  // The number whole, on as many lines as its digits need.
  std::vector<std::string> numberLines =
      small.sizeOf(number).width <= width
          ? std::vector<std::string>{number}
          : layoutLines(number, width, LineBreakMode::byCharWrapping,
                        [&small = small](std::string_view piece) { return small.sizeOf(piece).width; });
  // The details that fit under the name and above the number, the light
  // given up first, then the mode.
  while (!details.empty() && linesHigh(title, small, details.size(), numberLines.size()) > height) {
    if (details.size() > 1)
      details.erase(details.begin() + 1);
    else
      details.pop_back();
  }

  std::vector<TextLine> out;
  double y = r.maxY() - pad - title.lineHeight();
  out.push_back({ellipsized(name, title, width), {r.minX() + pad, y}, title});
  for (const auto& detail : details) {
    y -= small.lineHeight() + kGap;
    out.push_back({ellipsized(detail, small, width), {r.minX() + pad, y}, small});
  }
  // The number's lines from the top down, the last on the box's bottom margin.
  double bottom = r.minY() + pad + static_cast<double>(numberLines.size()) * small.lineHeight();
  for (const auto& line : numberLines) {
    bottom -= small.lineHeight();
    out.push_back({line, {r.maxX() - pad - small.sizeOf(line).width, bottom}, small});
  }
  return out;
}

// The frames a window's layers show, in its content area as the window's own picture places them.
void drawWindowFrames(GraphicsContext& cx, const DisplayPicture::WindowShown& w, Rect r,
                      const std::function<Rect(Rect)>& place) {
  const Rect content = place(w.content);
  if (w.frames.empty() || w.content.size.width <= 0 || w.content.size.height <= 0) return;
  cx.saveState();
  cx.clipToRect(rectIntersection(content, r));
  cx.translate(content.minX(), content.minY());
  cx.concatTransform(AffineTransform::scaling(content.size.width / w.content.size.width,
                                              content.size.height / w.content.size.height));
  for (const auto& frame : w.frames) drawFrame(cx, frame);
  cx.restoreState();
}

// A window as the desktop picture shows it, over the display's desktop: see
// through, outlined, with its title at its top-left corner.
void drawWindowOutline(GraphicsContext& cx, const DisplayPicture::WindowShown& w, Rect r,
                       const std::function<Rect(Rect)>& place) {
  const Rect f = rectIntersection(place(w.frame), r);
  if (f.isEmpty()) return;
  const Font small = Font::systemFont(11);
  cx.fillRect(f, Color{w.fill.red, w.fill.green, w.fill.blue, 0.5 * w.cover + 0.2});
  drawWindowFrames(cx, w, r, place);
  cx.strokeRect(f, Color{0.1, 0.3, 0.7, 1}, 1);
  if (!w.title.empty())
    cx.drawText(ellipsized(w.title, small, f.size.width - 6), {f.minX() + 3, f.maxY() - small.lineHeight() - 2}, small,
                Color::black());
}

// A window as the screen shows it: its fill as opaque as it covers, its
// title bar (a titled window's) and the frames its layers show, at its alpha.
void drawWindowAsShown(GraphicsContext& cx, const DisplayPicture::WindowShown& w, Rect r,
                       const std::function<Rect(Rect)>& place) {
  const Rect f = place(w.frame), content = place(w.content);
  if (rectIntersection(f, r).isEmpty()) return;
  cx.saveState();
  cx.clipToRect(r);
  cx.fillRect(f, withAlpha(w.fill, w.cover));
  const bool translucent = w.alpha < 1;
  if (translucent) cx.beginTransparencyLayer(w.alpha);
  if (f.maxY() > content.maxY())
    drawTitleBar(cx, makeRect(f.minX(), content.maxY(), f.size.width, f.maxY() - content.maxY()), w.title,
                 w.buttons);
  drawWindowFrames(cx, w, r, place);
  if (translucent) cx.endTransparencyLayer();
  cx.restoreState();
}

}  // namespace

void drawTitleBar(GraphicsContext& cx, Rect bar, const std::string& title,
                  const graphics_detail::TitleBarButtons& enabled) {
  static constexpr Color kButtonColours[] = {{1, 0.37, 0.34, 1}, {1, 0.74, 0.18, 1}, {0.16, 0.79, 0.25, 1}};
  static constexpr Color kDisabled{0.76, 0.76, 0.77, 1};
  cx.fillRect(bar, Color{0.85, 0.85, 0.86, 1});
  const Font titleFont = Font::boldSystemFont(13);
  cx.drawText(title, {bar.minX() + std::max(70.0, (bar.size.width - titleFont.sizeOf(title).width) / 2), bar.minY() + 6},
              titleFont, Color{0.2, 0.2, 0.2, 1});
  for (std::size_t i = 0; i < 3; ++i)
    cx.fillRoundedRect(makeRect(bar.minX() + 8 + 20.0 * static_cast<double>(i), bar.minY() + bar.size.height / 2 - 6,
                                12, 12),
                       6, enabled[i] ? kButtonColours[i] : kDisabled);
}

void drawImage(GraphicsContext& cx, const Image& image, Rect r, std::optional<Color> tint, AppearanceName appearance) {
  if (image.isSymbol && drawSymbolPicture(cx, image, r, tint.value_or(resolveColor(NamedColor::label, appearance))))
    return;
  cx.drawImage(image.name, r);
}

void drawDisplay(GraphicsContext& cx, const DisplayPicture& d, Rect r, const std::function<Rect(Rect)>& place,
                 WindowLook look) {
  // The screen shows a light grey desktop at its light level.
  const double grey = 0.92 * d.light;
  cx.fillRect(r, Color{grey, grey, grey * 1.02 > 1 ? 1 : grey * 1.02, 1});
  cx.strokeRect(r, d.main ? Color{0.25, 0.6, 1, 1} : Color{0.6, 0.6, 0.6, 1}, d.main ? 3 : 1.5);
  const Color ink = d.light > 0.45 ? Color{0.05, 0.05, 0.1, 1} : Color{0.95, 0.95, 0.95, 1};
  const auto texts = [&] {
    for (const auto& line : fitDisplayTexts(d, r, d.light)) cx.drawText(line.text, line.origin, line.font, ink);
  };
  if (look == WindowLook::asShown) texts();
  for (const auto& w : d.windows)
    look == WindowLook::asShown ? drawWindowAsShown(cx, w, r, place) : drawWindowOutline(cx, w, r, place);
  if (look == WindowLook::outlined) texts();
}

void drawFrame(GraphicsContext& cx, const DisplayPicture::Frame& frame) {
  const Size size = frame.size;
  if (size.width <= 0 || size.height <= 0) return;
  cx.saveState();
  cx.translate(frame.position.x, frame.position.y);
  cx.concatTransform(frame.transform);
  cx.translate(-frame.anchorPoint.x * size.width, -frame.anchorPoint.y * size.height);
  const Rect bounds{{0, 0}, size};
  cx.clipToRect(bounds);
  const Rect cut = frame.sourceRect;
  if (!frame.picture || cut.size.width <= 0 || cut.size.height <= 0) {
    // The surface keeps no picture (nobody filled it, or it lies too deep in pictures of pictures).
    cx.fillRect(bounds, Color{0.1, 0.1, 0.12, 1});
  } else {
    const Rect b = frame.picture->bounds;
    // Display points (y down from its top edge) onto the layer (y up).
    cx.concatTransform(AffineTransform::scaling(size.width / cut.size.width, size.height / cut.size.height));
    cx.translate(-cut.origin.x, -(b.size.height - cut.maxY()));
    const auto place = [&](Rect g) {
      return makeRect(g.minX() - b.minX(), b.maxY() - g.maxY(), g.size.width, g.size.height);
    };
    drawDisplay(cx, *frame.picture, makeRect(0, 0, b.size.width, b.size.height), place, WindowLook::asShown);
  }
  cx.restoreState();
}

}  // namespace platform::sim
