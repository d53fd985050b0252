// The process side of the app: the globals of the entry point, the delegate
// held by the application, launching and termination.
#pragma once

#include <memory>

#include "app/app_delegate.h"

namespace orvane {

// Sets the entry point's globals, creates the delegate and queues the end of
// launching on the main queue; the caller then runs the main run loop.
void launchApplication();
// Asks the delegate whether to terminate, tells it that it will, and stops the
// main run loop. Safe to call more than once.
void terminateApplication();
// Lets go of every object of the app (the delegate the application holds and
// the app's globals) while the simulated Mac they stop (run loops, windows,
// queues) still exists. A program that boots the app (the console, a
// benchmark) calls it before it ends: left to the end of the process, the
// objects would reach into a platform already destroyed.
void tearDownApplication();

}  // namespace orvane
