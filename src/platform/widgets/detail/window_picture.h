// Internal to the platform: the windows as the window server's pictures of the
// screens take them. The widget kit owns the windows; the window server asks
// for them through the source it owns (graphics/detail/display_picture.h),
// which the kit registers when its first window is made.
#pragma once

#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/detail/display_picture.h"
#include "platform/widgets/appearance.h"

namespace platform {
class Layer;
class Window;
}  // namespace platform

namespace platform::widgets_detail {

// The visible windows, back to front as the screen stacks them: by level, then
// by when each was last brought forward.
std::vector<graphics_detail::ScreenWindow> screenWindows();

// The frame `layer` shows, its position moved by `offset`.
graphics_detail::DisplayPicture::Frame layerFrame(const Layer& layer, Point offset);

// The colour a window fills with in its appearance: its background colour,
// the system's window background colour when it has none; an opaque window
// fills its whole frame, whatever the colour's alpha.
Color windowFill(const Window& w, AppearanceName appearance);
AppearanceName windowAppearance(const Window& w);
// Which of the window's title-bar buttons can be pressed (close, minimise, zoom).
graphics_detail::TitleBarButtons titleBarButtons(const Window& w);

}  // namespace platform::widgets_detail
