/*
 * Formats a filter as its name with its parameters in brackets, in key order, each number in %g
 * form and separated by commas.
 */
#include "platform/widgets/image_filter.h"

#include <cstdio>

namespace platform {

std::string ImageFilter::description() const {
  std::string out = name + "(";
  bool first = true;
  for (const auto& [key, value] : parameters) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", value);
    out += (first ? "" : ", ") + key + "=" + number;
    first = false;
  }
  return out + ")";
}

}  // namespace platform
