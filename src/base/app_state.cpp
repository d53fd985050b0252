/*
 * Holds the running application and keeps its closed windows referenced.
 */
#include "base/app_state.h"

namespace orvane {

std::shared_ptr<AppState> app;

void keepClosedWindow(const std::shared_ptr<platform::Window>& window) {
  if (app && window) app->closedWindows.push_back(window);
}

}  // namespace orvane
