/*
 * Routes the status menu's checkForUpdates: action to the app's updater controller through one
 * shared responder whose action table is built once.
 */
#include "menu/updater_target.h"

#include "base/app_state.h"

namespace orvane {

const platform::Responder::ActionTable& UpdaterTarget::actionTable() const {
  static const ActionTable table = {
      {"checkForUpdates:",
       [](platform::Responder&, platform::Object*) {
         if (app && app->updaterController) app->updaterController->checkForUpdates();
       }},
  };
  return table;
}

std::shared_ptr<UpdaterTarget> updaterTarget() {
  // Created on the first call; later calls return the same instance.
  static const auto target = std::make_shared<UpdaterTarget>();
  return target;
}

}  // namespace orvane
