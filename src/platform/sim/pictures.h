// Simulation side: pictures of the simulated Mac for people. The desktop
// (every online display at its global position, its light level, marks and
// windows, with the stream frames they show), a window's view tree (a layer
// showing a stream's frame draws what its display showed when the frame was
// made), and the open menu, written as PNG files through cairo. The drawing of view trees and menus goes through the
// graphics-context interface, so tests can record it instead.
#pragma once

#include <optional>
#include <string>

#include "platform/core/result.h"
#include "platform/graphics/display_types.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/appearance.h"
#include "platform/widgets/graphics_context.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform::sim {

// How bright a display looks, 0 to 1: its native brightness (1 without one),
// times the peak of its gamma tables, times what the windows covering it let
// through (an opaque overlay at alpha a lets 1 - a through).
double effectiveLightLevel(DisplayID display);

// Draws a view and its subviews (visible ones) in the context, in the view's
// superview coordinates: the kit's default look for its own views, then each
// view's own draw hook.
void drawViewTree(const View& view, GraphicsContext& context);
// Draws the menu's items top-down in a box of its size at the origin.
void drawMenu(const Menu& menu, GraphicsContext& context, AppearanceName appearance);

// The pictures: each gives back the picture's pixel size, or why the file
// was not written.
Result<Size> writeDesktopPicture(const std::string& path);
Result<Size> writeWindowPicture(const Window& window, const std::string& path);
Result<Size> writeMenuPicture(const Menu& menu, const std::string& path);
// An alert's panel: its message and informative text, its accessory view and
// its buttons (the first one, the default, in the accent colour).
Result<Size> writeAlertPicture(const Alert& alert, const std::string& path);

// The scale of the desktop picture: pixels per point, so the arrangement fits 1600 pixels.
double desktopPictureScale();
// Draws the desktop picture in the context (pixels, y up from its bottom
// edge): each online display in its box with its texts fitted inside it,
// and the legend.
void drawDesktop(GraphicsContext& context);
// The box a display takes in the desktop picture; none for a display that is not online.
std::optional<Rect> desktopPictureBox(DisplayID display);

}  // namespace platform::sim
