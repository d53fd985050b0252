// Window-server basics shared by the display calls: the display ID and the
// status codes the window server, SkyLight and DisplayServices answer with.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A display's 32-bit ID as the window server hands it out; 0 is "no display".
using DisplayID = std::uint32_t;
inline constexpr DisplayID kNoDisplay = 0;

// The result of a window-server call.
enum class GraphicsStatus {
  success,
  failure,           // the call was refused or could not be carried out
  illegalArgument,   // an unknown display, mode or handle, or a value out of range
  invalidConnection, // not the caller's window-server connection
  cannotComplete,    // the state changed under the call (the display vanished)
  notImplemented,    // the display has no such capability
  rangeCheck,
  typeCheck,
  noneAvailable,
};

// "success", "failure", "illegalArgument", ... for logs and the console.
std::string graphicsStatusName(GraphicsStatus status);

}  // namespace platform
