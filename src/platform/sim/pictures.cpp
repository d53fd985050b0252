#include "platform/sim/pictures.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/core/detail/held_folder.h"
#include "platform/graphics/detail/display_picture.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/sim/cairo_context.h"
#include "platform/sim/picture_drawing.h"
#include "platform/sim/view_kinds.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/detail/window_picture.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/text_layout.h"

namespace platform::sim {
namespace {

using graphics_detail::DisplayPicture;
using widgets_detail::windowAppearance;
using widgets_detail::windowFill;
using Picture = std::shared_ptr<const DisplayPicture>;

constexpr double kMargin = 20;
constexpr double kLegendHeight = 44;
constexpr double kMaxPictureWidth = 1600;

// What each online display shows now, in the order they were attached.
std::vector<Picture> shownDisplays() {
  auto& s = graphics_detail::WindowServer::shared();
  std::lock_guard lock(s.mutex);
  std::vector<Picture> out;
  for (const auto& d : s.displays)
    if (d.enabled) out.push_back(graphics_detail::takeDisplayPicture(s, d));
  return out;
}

Rect arrangement(const std::vector<Picture>& displays) {
  Rect all;
  bool first = true;
  for (auto& d : displays) {
    all = first ? d->bounds : rectUnion(all, d->bounds);
    first = false;
  }
  return all;
}

// Writes the surface as a PNG file at `path`: never through a symbolic link
// there, and never into anything but a regular file; a picture already there
// is replaced only by a whole new one (written beside it, then moved into its
// place), so a write that fails leaves it as it was and nothing beside it.
// Done, or why not.
Result<void> writeSurface(cairo_surface_t* surface, const std::string& path) {
  std::string png;
  const auto status = cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  if (status != CAIRO_STATUS_SUCCESS)
    return failure(path + ": cannot write the picture: " + cairo_status_to_string(status));
  // In the folder the path names, held open: the file itself never through a link.
  const std::filesystem::path file(path);
  const auto folder = platform::core_detail::Folder::openAsNamed(file.parent_path());
  const auto written = platform::core_detail::replaceWhole(folder, file.filename().string(), png);
  if (written) return {};
  return failure(path + ": cannot write the picture: " + written.error());
}

// Cairo's text keeps font caches for the process; they are released when it
// ends so that the leak checker sees a clean exit.
void releaseFontCachesAtExit() {
  static const bool registered = [] {
    std::atexit([] {
      cairo_debug_reset_static_data();
      FcFini();
    });
    return true;
  }();
  (void)registered;
}

// Draws into a new surface of `size` points at `scale` and writes it out: the
// picture's pixel size, or why it was not written.
Result<Size> paint(Size size, double scale, const std::string& path,
                   const std::function<void(GraphicsContext&)>& draw) {
  const int w = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
  const int h = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
  releaseFontCachesAtExit();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  {
    CairoContext context(cr, h, scale);
    draw(context);
  }
  cairo_destroy(cr);
  const auto written = writeSurface(surface, path);
  cairo_surface_destroy(surface);
  if (!written) return failure(written.error());
  return Size{static_cast<double>(w), static_cast<double>(h)};
}

// Draws the frame a view's layer shows (its position is in the view's
// superview coordinates; the context is at the view's origin).
void drawLayerContents(const View& v, GraphicsContext& cx) {
  const auto& layer = v.layer();
  if (!layer || !layer->contents || layer->isHidden) return;
  drawFrame(cx, widgets_detail::layerFrame(*layer, {-v.frame().origin.x, -v.frame().origin.y}));
}

// A view's background (its layer's colour), then the look of its kind.
void drawDefaultLook(const View& v, GraphicsContext& cx) {
  if (v.layer() && v.layer()->backgroundColor) cx.fillRect({{0, 0}, v.frame().size}, *v.layer()->backgroundColor);
  viewKindOf(v).drawLook(v, cx);
}

// A scroll view drawn with its whole document: `extra` points taller than it
// is, its document from the top and unscrolled.
struct WholeDocument {
  const ScrollView* scroll = nullptr;
  double extra = 0;
};

void drawTree(const View& v, GraphicsContext& cx, const WholeDocument& whole = {}, const View* superview = nullptr) {
  if (v.isHidden() || v.alphaValue() <= 0) return;
  cx.saveState();
  // A translucent view and its subviews are composited at its alpha.
  const bool translucent = v.alphaValue() < 1;
  if (translucent) cx.beginTransparencyLayer(v.alphaValue());
  // In a flipped superview the frame's y runs down from its top edge.
  double y = v.frame().origin.y;
  if (superview && superview->isFlipped()) y = superview->bounds().size.height - y - v.frame().size.height;
  cx.translate(v.frame().origin.x, y);
  const_cast<View&>(v).viewWillDraw();
  if (&v == whole.scroll) {
    cx.translate(0, -whole.extra);
    if (whole.scroll->drawsBackground && whole.scroll->backgroundColor)
      cx.fillRect(makeRect(0, 0, v.frame().size.width, v.frame().size.height + whole.extra), *whole.scroll->backgroundColor);
    if (auto document = whole.scroll->documentView()) drawTree(*document, cx, whole, &v);
  } else {
    drawDefaultLook(v, cx);
    drawLayerContents(v, cx);
    // Drawing may update what a view keeps for its next drawing (as AppKit views do).
    const_cast<View&>(v).draw({{0, 0}, v.frame().size}, cx);
    const Rect bounds = v.bounds();
    cx.translate(-bounds.origin.x, -bounds.origin.y);
    for (auto& sub : v.subviews()) drawTree(*sub, cx, whole, &v);
  }
  if (translucent) cx.endTransparencyLayer();
  cx.restoreState();
}

// The first visible scroll view of the tree whose document is taller than what it shows.
WholeDocument tallestDocument(const View& root) {
  if (root.isHidden()) return {};
  if (auto* scroll = dynamic_cast<const ScrollView*>(&root))
    if (auto document = scroll->documentView()) {
      const double extra = document->frame().size.height - scroll->contentView()->frame().size.height;
      if (extra > 0) return {scroll, extra};
    }
  for (auto& sub : root.subviews())
    if (auto found = tallestDocument(*sub); found.scroll) return found;
  return {};
}

}  // namespace

double effectiveLightLevel(DisplayID display) {
  auto& s = graphics_detail::WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const graphics_detail::SimDisplay* d = s.find(display);
  return d ? graphics_detail::takeDisplayPicture(s, *d)->light : 0;
}

void drawViewTree(const View& view, GraphicsContext& context) { drawTree(view, context); }

void drawMenu(const Menu& menu, GraphicsContext& cx, AppearanceName appearance) {
  const Size size = menu.size();
  cx.fillRoundedRect({{0, 0}, size}, 6, isDarkAppearance(appearance) ? Color{0.17, 0.17, 0.18, 0.97} : Color{0.95, 0.95, 0.95, 0.97});
  const Font font = menu.font.value_or(Font::systemFont());
  double top = size.height - 5;
  for (auto& item : menu.items()) {
    if (item->isHidden) continue;
    if (item->isSeparatorItem()) {
      top -= Menu::kSeparatorHeight;
      cx.fillRect(makeRect(10, top + 5, size.width - 20, 1), resolveColor(NamedColor::separator, appearance));
    } else if (auto view = item->view()) {
      // A Mac shows an item's view at the item's left edge, whatever
      // origin the view's frame had.
      top -= view->frame().size.height;
      cx.saveState();
      cx.translate(-view->frame().origin.x, top - view->frame().origin.y);
      drawTree(*view, cx);
      cx.restoreState();
    } else {
      top -= Menu::kItemHeight;
      const Color text = item->effectiveEnabled() || item->hasSubmenu() ? resolveColor(NamedColor::label, appearance)
                                                                        : resolveColor(NamedColor::secondaryLabel, appearance);
      double x = 20;
      if (item->image) {
        drawImage(cx, *item->image, makeRect(20, top + 3, 16, 16), text, appearance);
        x = 42;
      }
      if (item->state == ControlState::on && item->onStateImage) cx.drawText("\u2713", {6, top + 3}, font, text);
      cx.drawText(item->displayedTitle(), {x, top + 3}, item->attributedTitle && item->attributedTitle->font ? *item->attributedTitle->font : font,
                  item->attributedTitle && item->attributedTitle->color ? *item->attributedTitle->color : text);
      if (item->hasSubmenu()) cx.drawText("\u25B8", {size.width - 16, top + 3}, font, text);
    }
  }
}

double desktopPictureScale() {
  const Rect all = arrangement(shownDisplays());
  return all.size.width > kMaxPictureWidth ? kMaxPictureWidth / all.size.width : 1.0;
}

namespace {

// Where the desktop picture puts things: the arrangement of the online
// displays at its scale, a margin around it and the legend below.
struct DesktopLayout {
  std::vector<Picture> displays = shownDisplays();
  Rect all = arrangement(displays);
  double scale = desktopPictureScale();
  // The picture in pixels.
  Size picture{all.size.width * scale + 2 * kMargin, all.size.height * scale + 2 * kMargin + kLegendHeight};
  // Global bounds (y down) to picture coordinates (y up, pixels).
  Rect place(Rect g) const {
    return makeRect(kMargin + (g.minX() - all.minX()) * scale, kLegendHeight + kMargin + (all.maxY() - g.maxY()) * scale,
                    g.size.width * scale, g.size.height * scale);
  }
};

void drawDesktopPicture(GraphicsContext& cx, const DesktopLayout& layout) {
  cx.fillRect({{0, 0}, layout.picture}, Color{0.16, 0.17, 0.2, 1});
  const Font small = Font::systemFont(11);
  const auto place = [&](Rect g) { return layout.place(g); };
  for (auto& d : layout.displays) drawDisplay(cx, *d, layout.place(d->bounds), place, WindowLook::outlined);
  // The legend.
  const Color legend{0.85, 0.85, 0.88, 1};
  cx.strokeRect(makeRect(kMargin, 14, 14, 10), Color{0.25, 0.6, 1, 1}, 3);
  cx.drawText("main display", {kMargin + 20, 12}, small, legend);
  cx.fillRect(makeRect(kMargin + 120, 14, 14, 10), Color{0.46, 0.46, 0.47, 1});
  cx.drawText("grey level = light (brightness x gamma x overlay)", {kMargin + 140, 12}, small, legend);
  cx.strokeRect(makeRect(kMargin + 460, 14, 14, 10), Color{0.1, 0.3, 0.7, 1}, 1);
  cx.drawText("window", {kMargin + 480, 12}, small, legend);
  cx.drawText("scale " + numberText(std::round(layout.scale * 1000) / 1000) + " px/pt", {kMargin + 560, 12}, small, legend);
}

}  // namespace

void drawDesktop(GraphicsContext& context) { drawDesktopPicture(context, DesktopLayout{}); }

std::optional<Rect> desktopPictureBox(DisplayID display) {
  const DesktopLayout layout;
  for (const auto& d : layout.displays)
    if (d->id == display) return layout.place(d->bounds);
  return std::nullopt;
}

Result<Size> writeDesktopPicture(const std::string& path) {
  const DesktopLayout layout;
  if (layout.displays.empty()) return failure("no display is online");
  return paint(layout.picture, 1.0, path, [&](GraphicsContext& cx) { drawDesktopPicture(cx, layout); });
}

Result<Size> writeWindowPicture(const Window& window, const std::string& path) {
  auto content = window.contentView();
  // Laid out before it is drawn, as the window server's display pass does.
  if (content) content->layoutSubtreeIfNeeded();
  // A pane in a scroll view shows whole: the picture grows by what its document holds beyond the visible part.
  const WholeDocument whole = content ? tallestDocument(*content) : WholeDocument{};
  const Size s{window.frame().size.width, window.frame().size.height + whole.extra};
  const double titleBar = window.frame().size.height - window.contentRect().size.height;
  const AppearanceName appearance = windowAppearance(window);
  return paint(s, 1.0, path, [&](GraphicsContext& cx) {
    cx.fillRect({{0, 0}, s}, withAlpha(windowFill(window, appearance), window.alphaValue()));
    if (titleBar > 0)
      drawTitleBar(cx, makeRect(0, s.height - titleBar, s.width, titleBar), window.title,
                   widgets_detail::titleBarButtons(window));
    if (content) {
      cx.saveState();
      cx.translate(0, whole.extra);
      drawTree(*content, cx, whole);
      cx.restoreState();
    }
  });
}

Result<Size> writeMenuPicture(const Menu& menu, const std::string& path) {
  const AppearanceName appearance = Application::shared()->effectiveAppearance();
  return paint(menu.size(), 1.0, path, [&](GraphicsContext& cx) { drawMenu(menu, cx, appearance); });
}

Result<Size> writeAlertPicture(const Alert& alert, const std::string& path) {
  constexpr double kPad = 20, kGap = 12, kButtonHeight = 24, kMinWidth = 260;
  const AppearanceName appearance = Application::shared()->effectiveAppearance();
  const Color label = resolveColor(NamedColor::label, appearance);
  const Color accent = resolveColor(NamedColor::controlAccent, appearance);
  const Font message = Font::boldSystemFont(13);
  const Font informative = Font::systemFont(Font::smallSystemFontSize);
  const Font buttonFont = Font::systemFont(13);
  const Size accessory = alert.accessoryView ? alert.accessoryView->frame().size : Size{};
  std::vector<std::string> titles;
  for (auto& b : alert.buttons()) titles.push_back(b->title);
  if (titles.empty()) titles.push_back("OK");
  double buttonsWidth = 0;
  std::vector<double> widths;
  for (auto& t : titles) {
    widths.push_back(std::max(80.0, std::ceil(buttonFont.sizeOf(t).width) + 24));
    buttonsWidth += widths.back() + (widths.size() > 1 ? 8 : 0);
  }
  const double width = std::max({kMinWidth, accessory.width + 2 * kPad, buttonsWidth + 2 * kPad,
                                 std::ceil(message.sizeOf(alert.messageText).width) + 2 * kPad});
  const double messageHeight = message.lineHeight();
  // The informative text wraps at the alert's width, as a Mac's alert sets it.
  const std::vector<std::string> informativeLines =
      alert.informativeText.empty()
          ? std::vector<std::string>{}
          : layoutLines(alert.informativeText, width - 2 * kPad, LineBreakMode::byWordWrapping,
                        [&](std::string_view piece) { return informative.sizeOf(piece).width; });
  const double informativeHeight =
      informativeLines.empty() ? 0 : static_cast<double>(informativeLines.size()) * informative.lineHeight() + 4;
  const double accessoryHeight = accessory.height > 0 ? accessory.height + kGap : 0;
  const Size s{width, kPad + messageHeight + informativeHeight + kGap + accessoryHeight + kButtonHeight + kPad};
  return paint(s, 1.0, path, [&](GraphicsContext& cx) {
    cx.fillRoundedRect({{0, 0}, s}, 10, resolveColor(NamedColor::windowBackground, appearance));
    cx.strokeRoundedRect({{0, 0}, s}, 10, Color{0, 0, 0, 0.25}, 0.5);
    double y = s.height - kPad - messageHeight;
    cx.drawText(alert.messageText, {(width - message.sizeOf(alert.messageText).width) / 2, y}, message, label);
    if (!alert.informativeText.empty()) {
      double line = y - 4;
      y -= informativeHeight;
      for (auto& text : informativeLines) {
        line -= informative.lineHeight();
        cx.drawText(text, {(width - informative.sizeOf(text).width) / 2, line}, informative, label);
      }
    }
    y -= kGap;
    if (alert.accessoryView && accessory.height > 0) {
      y -= accessory.height;
      const Rect f = alert.accessoryView->frame();
      cx.saveState();
      cx.translate((width - accessory.width) / 2 - f.origin.x, y - f.origin.y);
      drawTree(*alert.accessoryView, cx);
      cx.restoreState();
      y -= kGap;
    }
    // The buttons right-aligned in their order, the default one on the right.
    double x = width - kPad;
    for (std::size_t i = 0; i < titles.size(); ++i) {
      x -= widths[i];
      const Rect r = makeRect(x, kPad, widths[i], kButtonHeight);
      cx.fillRoundedRect(r, 5, i == 0 ? accent : resolveColor(NamedColor::controlBackground, appearance));
      cx.strokeRoundedRect(r, 5, Color{0, 0, 0, 0.25}, 0.5);
      cx.drawText(titles[i], {x + (widths[i] - buttonFont.sizeOf(titles[i]).width) / 2,
                              kPad + (kButtonHeight - buttonFont.lineHeight()) / 2},
                  buttonFont, i == 0 ? Color::white() : label);
      x -= 8;
    }
  });
}

}  // namespace platform::sim
