/*
 * Counts requests to show the settings window without showing anything; the count only grows
 * during the process.
 */
#include "settings/stand_in/settings_window.h"

namespace orvane {
namespace {

int& showRequests() {
  static int count = 0;
  return count;
}

}  // namespace

void showSettingsWindow() { ++showRequests(); }
int settingsWindowShowRequests() { return showRequests(); }

}  // namespace orvane
