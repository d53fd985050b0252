// Window-server connection and accessibility-zoom stand-in: the connection ID
// of this process and the zoom's centre, factor and state.
#pragma once

#include <cstdint>

#include "platform/graphics/display_types.h"
#include "platform/input/events.h"

namespace platform {

using ConnectionID = std::int32_t;

// This process's connection to the window server.
ConnectionID mainConnectionID();

struct ZoomParameters {
  Point centre;         // global display coordinates; the desktop's centre when zoom is off
  double factor = 1.0;  // 1 when zoom is off
  bool on = false;
};

// The accessibility zoom's parameters; invalidConnection for a foreign connection.
GraphicsStatus zoomParameters(ConnectionID connection, ZoomParameters& parameters);

}  // namespace platform
