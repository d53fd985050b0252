// Internal to the platform: how the simulated system hands work to the run loop
// that serves a source, and how an executor shuts its run loops down.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/run_loop.h"

namespace platform::core_detail {

// Hands `work` to the loop the source was added to, if that loop is running:
// on the real executor the loop's thread runs it, on the virtual executor it
// becomes a task of the loop's queue. False when no running loop serves the source.
bool performOnSource(const RunLoopSource& source, std::function<void()> work);
// The label of the running loop that serves the source; none when there is none.
std::optional<std::string> runningLoopLabel(const RunLoopSource& source);
// Stops every run loop for good and forgets them (the executor is going away).
void shutDownRunLoops();
// The queue a run loop was bound to is gone: its loop stops for good and is forgotten.
void forgetRunLoop(std::uint64_t queueId);

}  // namespace platform::core_detail
