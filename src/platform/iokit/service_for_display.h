// Window-server private call stand-in: the framebuffer service of a display
// number, answered directly for some displays without any registry matching.
#pragma once

#include <cstdint>

#include "platform/iokit/io_object.h"

namespace platform {

// The display's framebuffer service (with a reference the caller releases), or
// kIONullObject when the call does not know the display.
IOService serviceForDisplayNumber(std::uint32_t displayID);

}  // namespace platform
