// The windows as pictures of the screens show them: each visible window's
// frame, fill, opacity and title, and the frames its views' layers show.
#include "platform/widgets/detail/window_picture.h"

#include <algorithm>

#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform::widgets_detail {
namespace {

using Frame = graphics_detail::DisplayPicture::Frame;

// How opaque the window's content shows: its own alpha and its content view's.
double windowAlpha(const Window& w) {
  const auto& c = w.contentView();
  return w.alphaValue() * (c ? c->alphaValue() : 1.0);
}

// How much of the window covers its screen: its alpha, the colour it fills
// with (its content layer's or its background's).
double windowCover(const Window& w) {
  if (const auto& c = w.contentView(); c && c->layer() && c->layer()->backgroundColor)
    return windowAlpha(w) * c->layer()->backgroundColor->alpha;
  return windowAlpha(w) * windowFill(w, windowAppearance(w)).alpha;
}

// Adds the frames the layers of `v` and its subviews show, as the renderer
// places them: `at` is the origin of v's superview's coordinates (content
// coordinates of the window), `superview` the view it is in (none for the
// content view).
void collectFrames(const View& v, Point at, const View* superview, std::vector<Frame>& out) {
  if (v.isHidden() || v.alphaValue() <= 0) return;
  const Rect f = v.frame();
  // In a flipped superview the frame's y runs down from its top edge.
  const double y = superview && superview->isFlipped() ? superview->bounds().size.height - f.origin.y - f.size.height
                                                       : f.origin.y;
  const Point origin{at.x + f.origin.x, at.y + y};
  if (const auto& layer = v.layer(); layer && layer->contents && !layer->isHidden)
    out.push_back(layerFrame(*layer, {origin.x - f.origin.x, origin.y - f.origin.y}));
  const Rect bounds = v.bounds();
  for (const auto& sub : v.subviews())
    collectFrames(*sub, {origin.x - bounds.origin.x, origin.y - bounds.origin.y}, &v, out);
}

// The open windows back to front, as the screen stacks them: by level, then
// by when each was last brought forward.
std::vector<std::shared_ptr<Window>> stackedWindows() {
  auto windows = sim::openWindows();
  std::stable_sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) {
    return a->level != b->level ? a->level < b->level : a->orderStamp() < b->orderStamp();
  });
  return windows;
}

}  // namespace

std::vector<graphics_detail::ScreenWindow> screenWindows() {
  std::vector<graphics_detail::ScreenWindow> out;
  for (const auto& w : stackedWindows()) {
    if (!w->isVisible()) continue;
    graphics_detail::ScreenWindow& on = out.emplace_back();
    on.ignoresMouseEvents = w->ignoresMouseEvents;
    auto& shown = on.shown;
    shown.frame = w->frame();
    shown.cover = std::clamp(windowCover(*w), 0.0, 1.0);
    // An overlay only dims: what it covers is all a picture takes of it.
    if (on.ignoresMouseEvents) continue;
    shown.content = w->contentRect();
    shown.fill = windowFill(*w, windowAppearance(*w));
    shown.alpha = std::clamp(windowAlpha(*w), 0.0, 1.0);
    shown.title = w->title;
    shown.buttons = titleBarButtons(*w);
    if (const auto& content = w->contentView()) collectFrames(*content, {0, 0}, nullptr, shown.frames);
  }
  return out;
}

Frame layerFrame(const Layer& layer, Point offset) {
  return graphics_detail::shownFrame({layer.position.x + offset.x, layer.position.y + offset.y}, layer.bounds.size,
                                     layer.anchorPoint, layer.transform.affine(), layer.contents.get());
}

Color windowFill(const Window& w, AppearanceName appearance) {
  Color fill = w.backgroundColor.value_or(resolveColor(NamedColor::windowBackground, appearance));
  if (w.isOpaque) fill.alpha = 1;
  return fill;
}

graphics_detail::TitleBarButtons titleBarButtons(const Window& w) {
  graphics_detail::TitleBarButtons enabled{};
  for (auto which : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom}) {
    const auto button = w.standardWindowButton(which);
    enabled[static_cast<std::size_t>(which)] = button && button->isEnabled;
  }
  return enabled;
}

AppearanceName windowAppearance(const Window& w) {
  if (auto content = w.contentView()) return content->effectiveAppearance();
  return w.appearance.value_or(Application::shared()->effectiveAppearance());
}

}  // namespace platform::widgets_detail
