#include "app/application.h"

#include "app/app_globals.h"
#include "base/prefs.h"
#include "platform/core/dispatch.h"
#include "platform/widgets/application.h"
#include "platform/widgets/reopen_event.h"
#include "resources/image_assets.h"
#include "resources/main_scenes.h"
#include "settings/panes.h"

namespace orvane {
namespace {

std::shared_ptr<AppDelegate>& heldDelegate() {
  static std::shared_ptr<AppDelegate> d;
  return d;
}

}  // namespace

void launchApplication() {
  registerMainScenes();
  mainStoryboard = platform::Storyboard::named("Main");
  loadImageAssets();
  (void)prefs();
  if (app) app->closedWindows.clear();
  app.reset();
  auto delegate = std::make_shared<AppDelegate>();
  heldDelegate() = delegate;
  platform::Application::shared()->setDelegate(delegate);
  // The application asks its delegate what to do when it is opened again.
  platform::setReopenHandler([](bool hasVisibleWindows) {
    auto d = heldDelegate();
    return d ? d->applicationShouldHandleReopen(hasVisibleWindows) : true;
  });
  platform::mainQueue().async([delegate] { delegate->applicationDidFinishLaunching(); });
}

void terminateApplication() {
  if (auto delegate = heldDelegate()) {
    if (delegate->applicationShouldTerminate()) delegate->applicationWillTerminate();
  }
  // The process ends after this: wait until the settings store has saved what
  // the termination pass and everything before it stored.
  prefs().synchronize();
  platform::stopMainLoop();
}

void tearDownApplication() {
  platform::setReopenHandler(nullptr);
  heldDelegate().reset();
  resetAppGlobals();
}

}  // namespace orvane
