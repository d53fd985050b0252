/*
 * Returns the application core's globals to their starting state: the delegate and storyboard are
 * released here, and every other subsystem is handed to its own reset function, one after another
 * in this fixed sequence.
 */
#include "app/app_globals.h"

#include "app/app_delegate.h"
#include "app/display_registry.h"
#include "app/screen_parameters.h"
#include "base/audio.h"
#include "base/device.h"
#include "controls/color.h"
#include "controls/overlay.h"
#include "controls/pass_services.h"
#include "menu/status_menu.h"
#include "settings/panes.h"
#include "ui/native_osd.h"

namespace orvane {

void resetAppGlobals() {
  // The delegate's closed windows are emptied before the global lets go of it, the same step
  // launchApplication takes before it creates a new delegate.
  if (app) app->closedWindows.clear();
  app.reset();
  temporarySleepDisplay.reset();
  resetScreenParameterGlobals();
  mainStoryboard.reset();
  resetStatusMenu();
  resetSettingsPanes();
  colorInterferenceCount = 0;
  closeColorEnforcerWindow();
  resetOverlayWindows();
  NativeOSD::resetWindows();
  resetDisplayRegistry();
  resetDeviceGlobals();
  resetAudioGlobals();
}

}  // namespace orvane
