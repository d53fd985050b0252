// Simulation side, for the pictures of the simulated Mac (sim/pictures.h):
// how what a display showed is drawn, in the desktop picture and in the
// frames stream windows show, through the graphics-context interface.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/detail/display_picture.h"
#include "platform/graphics/geometry.h"
#include "platform/widgets/appearance.h"
#include "platform/widgets/graphics_context.h"
#include "platform/widgets/image.h"

namespace platform::sim {

// How drawDisplay draws the windows over a display: as the desktop picture's
// outlines (see through, under the display's texts), or as a captured picture
// shows them, as they are on the screen (over the display's texts, which lie
// on its desktop).
enum class WindowLook { outlined, asShown };

// Draws a display's picture into `r` (picture coordinates, y up): its desktop
// at its light level, its name, mode, light and number, and the windows on it
// (with the frames they show). `place` turns global bounds (y down) into
// picture coordinates.
void drawDisplay(GraphicsContext& cx, const graphics_detail::DisplayPicture& d, Rect r,
                 const std::function<Rect(Rect)>& place, WindowLook look);
// Draws a frame a layer shows: the source rectangle of what its display
// showed then, stretched over the layer's bounds, turned by the layer's
// transform about its anchor point and placed at its position (the context is
// at the origin of the coordinates the position is in); its windows as the
// screen showed them.
void drawFrame(GraphicsContext& cx, const graphics_detail::DisplayPicture::Frame& frame);
// A window's title bar over `bar` (y up): its title in the middle and its
// three buttons at the left, in their colours, or grey where one cannot be
// pressed.
void drawTitleBar(GraphicsContext& cx, Rect bar, const std::string& title,
                  const graphics_detail::TitleBarButtons& enabled = graphics_detail::kAllTitleBarButtons);
// An image as the system draws it: a symbol as its picture in the tint (else
// the label colour of the appearance), an asset of the app as a labelled box.
void drawImage(GraphicsContext& cx, const Image& image, Rect r, std::optional<Color> tint, AppearanceName appearance);
// A number as short as it prints ("60", "23.976").
std::string numberText(double v);

}  // namespace platform::sim
