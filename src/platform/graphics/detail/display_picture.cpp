#include "platform/graphics/detail/display_picture.h"

#include <algorithm>

#include "platform/graphics/detail/window_server.h"
#include "platform/input/events.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform::graphics_detail {
namespace {

using Frame = DisplayPicture::Frame;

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

// The picture kept nested at most `depth` deep: the picture itself when it
// goes no deeper, else a copy whose frames keep theirs `depth` - 1 deep (the
// frames of a picture kept 0 deep keep none).
std::shared_ptr<const DisplayPicture> nestedAtMost(const std::shared_ptr<const DisplayPicture>& picture, int depth) {
  if (!picture || picture->nesting <= depth) return picture;
  if (depth < 0) return nullptr;
  auto kept = std::make_shared<DisplayPicture>(*picture);
  kept->nesting = 0;
  for (auto& window : kept->windows)
    for (auto& frame : window.frames) {
      frame.picture = depth > 0 ? nestedAtMost(frame.picture, depth - 1) : nullptr;
      if (frame.picture) kept->nesting = std::max(kept->nesting, frame.picture->nesting + 1);
    }
  return kept;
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
    out.push_back(shownFrame(*layer, {origin.x - f.origin.x, origin.y - f.origin.y}));
  const Rect bounds = v.bounds();
  for (const auto& sub : v.subviews())
    collectFrames(*sub, {origin.x - bounds.origin.x, origin.y - bounds.origin.y}, &v, out);
}

// How bright the display itself looks: its native brightness (1 without
// one) times the peak of its gamma tables.
double ownLight(const SimDisplay& d) {
  double light = d.description.hasNativeBrightness ? d.brightness : 1.0;
  if (!d.red.empty()) {
    float peak = 0;
    for (const auto* channel : {&d.red, &d.green, &d.blue})
      for (float v : *channel) peak = std::max(peak, v);
    light *= std::clamp(static_cast<double>(peak), 0.0, 1.0);
  }
  return light;
}

// The height of the main display, from whose bottom AppKit's screen
// coordinates run up; without a main display, the first online one stands in.
double mainDisplayHeight(const WindowServer& s) {
  const SimDisplay* main = s.find(s.mainID);
  for (auto it = s.displays.begin(); !main && it != s.displays.end(); ++it)
    if (it->enabled) main = &*it;
  return main ? s.bounds(*main).size.height : 0;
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

bool operator==(const Frame& a, const Frame& b) {
  const bool samePicture = a.picture == b.picture || (a.picture && b.picture && *a.picture == *b.picture);
  return samePicture && a.position == b.position && a.size == b.size && a.anchorPoint == b.anchorPoint &&
         a.transform == b.transform && a.sourceRect == b.sourceRect;
}

Color windowFill(const Window& w, AppearanceName appearance) {
  Color fill = w.backgroundColor.value_or(resolveColor(NamedColor::windowBackground, appearance));
  if (w.isOpaque) fill.alpha = 1;
  return fill;
}

AppearanceName windowAppearance(const Window& w) {
  if (auto content = w.contentView()) return content->effectiveAppearance();
  return w.appearance.value_or(Application::shared()->effectiveAppearance());
}

Frame shownFrame(const Layer& layer, Point offset) {
  Frame frame;
  frame.position = {layer.position.x + offset.x, layer.position.y + offset.y};
  frame.size = layer.bounds.size;
  frame.anchorPoint = layer.anchorPoint;
  frame.transform = layer.transform.affine();
  if (layer.contents) {
    frame.sourceRect = layer.contents->sourceRect();
    frame.picture = nestedAtMost(layer.contents->picture(), kMaxNesting - 1);
  }
  return frame;
}

std::shared_ptr<const DisplayPicture> takeDisplayPicture(const WindowServer& s, const SimDisplay& d,
                                                         PointerShown pointer) {
  auto picture = std::make_shared<DisplayPicture>();
  picture->id = d.id;
  picture->name = d.description.name;
  picture->main = s.mainID == d.id;
  picture->bounds = s.bounds(d);
  const auto& mode = d.modes[d.currentMode];
  picture->width = static_cast<int>(mode.width);
  picture->height = static_cast<int>(mode.height);
  picture->hiDPI = mode.scale >= 2.0f;
  picture->refreshRate = mode.refresh;
  picture->mirrorOf = d.mirrorOf;

  double light = ownLight(d);
  // Window frames are in AppKit's screen coordinates (y up from the bottom of the main display).
  const double mainHeight = mainDisplayHeight(s);
  const auto global = [mainHeight](Rect r) {
    return makeRect(r.minX(), mainHeight - r.maxY(), r.size.width, r.size.height);
  };
  const Rect b = picture->bounds;
  if (pointer == PointerShown::yes) {
    const Point at = mouseLocation();
    if (const Point global{at.x, mainHeight - at.y}; b.contains(global)) picture->pointer = global;
  }
  for (const auto& w : stackedWindows()) {
    if (!w->isVisible()) continue;
    const Rect frame = global(w->frame());
    if (w->ignoresMouseEvents) {
      // Only overlays over the whole display dim it.
      if (frame.minX() <= b.minX() && frame.minY() <= b.minY() && frame.maxX() >= b.maxX() &&
          frame.maxY() >= b.maxY())
        light *= 1 - std::clamp(windowCover(*w), 0.0, 1.0);
      continue;
    }
    if (!frame.intersects(b)) continue;
    DisplayPicture::WindowShown shown;
    shown.frame = frame;
    shown.content = global(w->contentRect());
    shown.fill = windowFill(*w, windowAppearance(*w));
    shown.cover = std::clamp(windowCover(*w), 0.0, 1.0);
    shown.alpha = std::clamp(windowAlpha(*w), 0.0, 1.0);
    shown.title = w->title;
    if (const auto& content = w->contentView()) collectFrames(*content, {0, 0}, nullptr, shown.frames);
    for (const auto& f : shown.frames)
      if (f.picture) picture->nesting = std::max(picture->nesting, f.picture->nesting + 1);
    picture->windows.push_back(std::move(shown));
  }
  picture->light = std::clamp(light, 0.0, 1.0);
  return picture;
}

}  // namespace platform::graphics_detail
