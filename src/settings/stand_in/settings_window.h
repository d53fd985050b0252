// Stand-in for the settings window until it is built: showing it is only
// counted, so that what asked for it can be seen.
#pragma once

namespace orvane {

// Lays the panes out when they never were, closes the settings window and
// shows it again (the pane shown last) in front of every application.
void showSettingsWindow();
// How many times the settings window was asked to show since the process started.
int settingsWindowShowRequests();

}  // namespace orvane
