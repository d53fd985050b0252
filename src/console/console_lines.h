// The lines the console prints for an app device.
#pragma once

#include <string>
#include <vector>

#include "base/device.h"

namespace orvane::console {

// `device TAG CLASS "NAME" id=ID prefsId=PREFSID [memento] [offline]`, then one
// `  control CONTROL BACKEND value=V` line per control of its controller map.
std::vector<std::string> deviceLines(const Device& device);

}  // namespace orvane::console
