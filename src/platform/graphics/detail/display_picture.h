// Internal to the platform: what one display showed at one moment, in the
// terms pictures of the simulated Mac draw it from (its desktop at its light
// level, its texts, the windows over it and the frames those windows show).
// A display stream's frame carries one (in its surface), so a frame keeps
// showing what its display showed when it was made, whatever the display
// shows later. A picture never changes once made and is shared: the picture
// of a frame shown in a window is held, not copied, by the pictures taken of
// that window's display. Two pictures are equal when they show the same
// (their frames' pictures compared by what they show, not by identity).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {
class Surface;
}

namespace platform::graphics_detail {

class WindowServer;
struct SimDisplay;

// Which of a window's title-bar buttons can be pressed: close, minimise, zoom.
using TitleBarButtons = std::array<bool, 3>;
inline constexpr TitleBarButtons kAllTitleBarButtons{true, true, true};

struct DisplayPicture {
  // A frame a layer showed: the layer's geometry (its position in the
  // coordinates given where it is taken, bounds size, anchor point and
  // transform, as layer.h has them), the rectangle of the display that fills
  // it and what that display showed. No picture: none was kept (a hand-made
  // surface, or a picture nested deeper than kMaxNesting), and the frame
  // shows dark.
  struct Frame {
    Point position;
    Size size;
    Point anchorPoint;
    AffineTransform transform;
    Rect sourceRect;
    std::shared_ptr<const DisplayPicture> picture;
    friend bool operator==(const Frame& a, const Frame& b);
  };
  // A window over the display: its frame and content rectangle in global
  // coordinates (y down, as the displays' bounds), the colour it fills with,
  // how much it covers, how opaque its content is (its alpha and its content
  // view's), its title and which of its title bar's buttons (close, minimise,
  // zoom) can be pressed, and the frames its views' layers showed (positions
  // in its content coordinates: y up from the content's bottom).
  struct WindowShown {
    Rect frame;
    Rect content;
    Color fill;
    double cover = 1;
    double alpha = 1;
    std::string title;
    TitleBarButtons buttons = kAllTitleBarButtons;
    std::vector<Frame> frames;
    bool operator==(const WindowShown&) const = default;
  };

  DisplayID id = kNoDisplay;
  std::string name;  // the description's own name
  bool main = false;
  Rect bounds;       // global coordinates
  int width = 0, height = 0;
  bool hiDPI = false;
  double refreshRate = 0;
  std::optional<DisplayID> mirrorOf;
  // How bright it looks, 0 to 1: its native brightness (1 without one), times
  // the peak of its gamma tables, times what the overlays covering it whole
  // let through (an overlay at alpha a lets 1 - a through).
  double light = 1;
  // The visible windows over it that take the mouse (overlays show in the
  // light level), back to front.
  std::vector<WindowShown> windows;
  // Where the pointer was on it (global coordinates), for a capture that
  // shows the cursor; none when it was on another display.
  std::optional<Point> pointer;
  // How many pictures deep its windows' frames go (0: they show none).
  int nesting = 0;
  bool operator==(const DisplayPicture&) const = default;
};

// Whether a picture records the pointer (a capture that shows the cursor).
enum class PointerShown { no, yes };

// Pictures inside pictures (a stream window seen in another stream, or in
// its own display's stream) go this deep at most; deeper frames are kept
// without their picture. Each frame's picture so holds a bounded chain of
// earlier ones, however long streams feed each other.
inline constexpr int kMaxNesting = 4;

// The picture of `d` now. Expects the window server's mutex held. It reads
// the windows, which are the main thread's: the window server makes frames
// where a stream is started and on the stream's queue, both the main thread
// for the app's streams.
std::shared_ptr<const DisplayPicture> takeDisplayPicture(const WindowServer& s, const SimDisplay& d,
                                                         PointerShown pointer = PointerShown::no);

// A frame a layer shows: its geometry (as layer.h has it) and what fills it
// (none: a layer without contents shows no picture).
DisplayPicture::Frame shownFrame(Point position, Size size, Point anchorPoint, AffineTransform transform,
                                 const Surface* contents);

// A visible window on the screens as a picture takes it: what the picture
// shows of it (its frame and content rectangle here in AppKit's screen
// coordinates, y up from the bottom of the main display), and whether it is
// an overlay that takes no mouse, which shows only by dimming a display it
// covers whole.
struct ScreenWindow {
  DisplayPicture::WindowShown shown;
  bool ignoresMouseEvents = false;
};
// The visible windows, back to front as the screen stacks them. The widget kit
// owns the windows and registers the source when its first window is made;
// without one the pictures show no windows. Called with the window server's
// mutex held, on the thread that takes the picture.
using ScreenWindowSource = std::vector<ScreenWindow> (*)();
void setScreenWindowSource(ScreenWindowSource source);

}  // namespace platform::graphics_detail
