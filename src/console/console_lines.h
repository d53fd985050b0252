// The lines the console prints for an app device and for one I2C transaction.
#pragma once

#include <string>
#include <vector>

#include "app/device.h"
#include "platform/sim/monitor.h"

namespace orvane::console {

// `device TAG CLASS "NAME" id=ID prefsId=PREFSID [memento] [offline]`, then one
// `  control CONTROL BACKEND value=V` line per control of its controller map.
std::vector<std::string> deviceLines(const Device& device);

// `t=SECONDS queue=NAME write|read ADDR BYTES -> REPLY|ok|fail`, the time
// counted from `since` (seconds since the reference date).
std::string busLine(const platform::sim::I2CTraceEntry& entry, double since);

}  // namespace orvane::console
