/*
 * Reports the accessibility zoom for this process's window-server connection. It returns the
 * stored parameters when a zoom is set, and otherwise a factor-1 view centred on the desktop.
 */
#include "platform/graphics/zoom.h"

#include "platform/graphics/detail/window_server.h"
#include "platform/graphics/geometry.h"

namespace platform {

using graphics_detail::WindowServer;

namespace {
constexpr ConnectionID kMainConnection = 0x5303;
}

ConnectionID mainConnectionID() { return kMainConnection; }

GraphicsStatus zoomParameters(ConnectionID connection, ZoomParameters& parameters) {
  if (connection != kMainConnection) return GraphicsStatus::invalidConnection;
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // The configured failure takes precedence over both the stored zoom and the fallback.
  if (s.zoomFails) return GraphicsStatus::failure;
  if (s.zoom) {
    parameters = *s.zoom;
    return GraphicsStatus::success;
  }
  // Zoom off: the zoom shows the whole desktop, factor 1 around its centre.
  parameters = ZoomParameters{};
  Rect desktop{};
  for (const auto& d : s.displays)
    if (d.enabled) desktop = rectUnion(desktop, s.bounds(d));
  // For displays of 1920×1080 at (0, 0) and at (1920, 0), the desktop is 3840×1080 and the centre
  // is (1920, 540).
  parameters.centre = Point{desktop.minX() + desktop.size.width / 2, desktop.minY() + desktop.size.height / 2};
  return GraphicsStatus::success;
}

}  // namespace platform
