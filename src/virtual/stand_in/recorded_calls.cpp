/*
 * Keeps every recorded call in one list per process, built on first use; recordVirtualCall appends
 * to it and virtualCalls reads it.
 */
#include "virtual/stand_in/recorded_calls.h"

#include <utility>

namespace orvane {
namespace {

std::vector<VirtualCall>& calls() {
  static std::vector<VirtualCall> list;
  return list;
}

}  // namespace

const std::vector<VirtualCall>& virtualCalls() { return calls(); }

void recordVirtualCall(std::string operation, std::string prefsId, std::string arguments) {
  calls().push_back({std::move(operation), std::move(prefsId), std::move(arguments)});
}

}  // namespace orvane
