// Crash reports: the client of the crash-report library, started at launch
// and from the General pane's switch.
#pragma once

namespace orvane {

// Starts the crash-report client unless "disableCrashLogs" is set; a failing
// start leaves the app running without crash reports.
void startCrashReporting();

}  // namespace orvane
