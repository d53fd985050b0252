// Stand-in record of what the menus ask of the delegate's virtual-display
// actions until they are built: every call with its device and its arguments,
// in order, so that its effect can be inspected.
#pragma once

#include <string>
#include <vector>

namespace orvane {

struct VirtualCall {
  std::string operation;  // "createDummy:", "renameDummy:", ...
  std::string prefsId;    // the device's prefsId
  std::string arguments;  // the arguments as "name value" pairs separated by spaces; empty for none
};

// Every call recorded since the process started, oldest first.
const std::vector<VirtualCall>& virtualCalls();
void recordVirtualCall(std::string operation, std::string prefsId, std::string arguments = {});

}  // namespace orvane
