#include "platform/graphics/zoom.h"

#include "platform/graphics/detail/window_server.h"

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
  if (s.zoomFails) return GraphicsStatus::failure;
  if (s.zoom) {
    parameters = *s.zoom;
    return GraphicsStatus::success;
  }
  // Zoom off: factor 1 around the centre of the main display.
  parameters = ZoomParameters{};
  if (const auto* main = s.find(s.mainID)) {
    const Rect b = s.bounds(*main);
    parameters.centre = Point{b.minX() + b.size.width / 2, b.minY() + b.size.height / 2};
  }
  return GraphicsStatus::success;
}

}  // namespace platform
