/*
 * Formats a colour's four components, red through alpha, as text.
 */
#include "platform/graphics/color.h"

#include <cstdio>

namespace platform {

std::string Color::description() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.3g %.3g %.3g %.3g", red, green, blue, alpha);
  return buf;
}

}  // namespace platform
