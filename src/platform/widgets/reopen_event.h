// AppKit stand-in for the reopen event: when the person opens an application
// that already runs (from the Finder, the Dock or a second launch), the system
// sends it a reopen event and the application asks its delegate
// (applicationShouldHandleReopen:hasVisibleWindows:) whether to do its usual
// reopen work. The simulation sends the event (sim/widgets.h). Main thread only.
#pragma once

#include <functional>

namespace platform {

// The delegate's answer to a reopen event; true lets the application do its
// usual work (bring a window forward), false means the delegate handled it.
using ReopenHandler = std::function<bool(bool hasVisibleWindows)>;

// Sets the one handler (the application delegate's); an empty one removes it.
void setReopenHandler(ReopenHandler handler);

}  // namespace platform
