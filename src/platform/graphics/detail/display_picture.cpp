#include "platform/graphics/detail/display_picture.h"

#include <algorithm>
#include <atomic>

#include "platform/graphics/detail/window_server.h"
#include "platform/graphics/surface.h"
#include "platform/input/events.h"

namespace platform::graphics_detail {
namespace {

using Frame = DisplayPicture::Frame;

std::atomic<ScreenWindowSource> screenWindowSource{nullptr};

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

}  // namespace

bool operator==(const Frame& a, const Frame& b) {
  const bool samePicture = a.picture == b.picture || (a.picture && b.picture && *a.picture == *b.picture);
  return samePicture && a.position == b.position && a.size == b.size && a.anchorPoint == b.anchorPoint &&
         a.transform == b.transform && a.sourceRect == b.sourceRect;
}

void setScreenWindowSource(ScreenWindowSource source) { screenWindowSource = source; }

Frame shownFrame(Point position, Size size, Point anchorPoint, AffineTransform transform, const Surface* contents) {
  Frame frame;
  frame.position = position;
  frame.size = size;
  frame.anchorPoint = anchorPoint;
  frame.transform = transform;
  if (contents) {
    frame.sourceRect = contents->sourceRect();
    frame.picture = nestedAtMost(contents->picture(), kMaxNesting - 1);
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
  const auto source = screenWindowSource.load();
  for (auto& w : source ? source() : std::vector<ScreenWindow>()) {
    const Rect frame = global(w.shown.frame);
    if (w.ignoresMouseEvents) {
      // Only overlays over the whole display dim it.
      if (frame.minX() <= b.minX() && frame.minY() <= b.minY() && frame.maxX() >= b.maxX() &&
          frame.maxY() >= b.maxY())
        light *= 1 - w.shown.cover;
      continue;
    }
    if (!frame.intersects(b)) continue;
    DisplayPicture::WindowShown shown = std::move(w.shown);
    shown.frame = frame;
    shown.content = global(shown.content);
    for (const auto& f : shown.frames)
      if (f.picture) picture->nesting = std::max(picture->nesting, f.picture->nesting + 1);
    picture->windows.push_back(std::move(shown));
  }
  picture->light = std::clamp(light, 0.0, 1.0);
  return picture;
}

}  // namespace platform::graphics_detail
