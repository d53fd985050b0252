// The one-shot shortcuts of virtual displays, stream windows, night shift,
// true tone and quitting.
#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/blue_light.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/widgets/application.h"
#include "ui/native_osd.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// The dummy whose virtual display is the display under the pointer.
std::shared_ptr<Dummy> dummyUnderPointer() {
  auto display = activeDisplay(UseMainScreen::no);
  // Only a display that is a dummy's virtual display can match; with no display under the pointer,
  // or a non-dummy one, the dummies are not searched.
  if (!display || !display->isDummy) return nullptr;
  for (const auto& dummy : allDummies()) {
    // A dummy without a virtual display gets id 0, so it can match only a display whose identifier
    // is 0.
    const std::uint32_t id = dummy->virtualDisplay ? dummy->virtualDisplay->displayID() : 0;
    if (id == display->identifier) return dummy;
  }
  return nullptr;
}

// The status is read fresh on each call; toggleBlueLight reads it both before and after switching.
bool nightShiftEnabled() {
  platform::BlueLightStatus status;
  blueLightClient().getBlueLightStatus(status);
  return status.enabled();
}

// Flips the pause of the stream the window shows; a window without a stream
// controller counts as not paused and has nothing to pause.
void togglePause(const std::shared_ptr<platform::Window>& window) {
  if (auto stream = streamViewController(window)) stream->isPaused = !stream->isPaused;
}

}  // namespace

void Keyboard::disconnectDummyWithMouse() {
  // The check comes before the log line, so a dropped press is not logged.
  if (dropsCommandNow()) return;
  log("disconnectDummyWithMouse keyboard event registered");
  auto dummy = dummyUnderPointer();
  // A dummy held by association stays connected.
  if (dummy && !isHeldByAssociation(*dummy)) dummy->disconnect();
}

void Keyboard::reconnectDummyWithMouse() {
  if (dropsCommandNow()) return;
  log("reconnectDummyWithMouse keyboard event registered");
  auto dummy = dummyUnderPointer();
  // Only a dummy whose stored isConnected is set is cycled: it is disconnected first, then
  // connected with ConnectIf::always.
  if (!dummy || !dummy->prefsBool(PrefKey::isConnected)) return;
  dummy->disconnect();
  dummy->connect(Dummy::ConnectIf::always);
}

void Keyboard::connectAllDummies() {
  log("connectAllDummies keyboard event registered");
  connectDisconnectedDummies();
}

void Keyboard::disconnectAllDummies() {
  log("disconnectAllDummies keyboard event registered");
  disconnectConnectedDummies();
}

void Keyboard::reconnectConnectedDummies() {
  log("reconnectConnectedDummies keyboard event registered");
  // Qualified so that the free function is called; unqualified, the name would find this member
  // and recurse.
  orvane::reconnectConnectedDummies();
}

// The display-connection shortcuts exist as names only: the press is logged.
void Keyboard::logDisplayConnectionShortcut(const std::string& message) { log(message); }

void Keyboard::stopAllStreaming() {
  log("stopAllStreaming keyboard event registered");
  // Only full-screen stream windows are destroyed; picture-in-picture windows stay.
  for (const auto& display : allDisplays()) streamWindows(*display).destroyFullScreenStreamWindow();
}

void Keyboard::toggleHideAllStreaming() {
  log("toggleHideAllStreaming keyboard event registered");
  for (const auto& display : allDisplays()) {
    const auto& window = fullScreenWindowOf(*display);
    if (!window) continue;
    // Each window flips on its own, so a mix of shown and hidden windows ends up as the inverse
    // mix.
    if (window->isVisible())
      window->orderOut();
    else
      window->orderFront();
  }
  if (app) app->updateMenu();
}

void Keyboard::togglePauseStreaming() {
  log("togglePauseStreaming keyboard event registered");
  for (const auto& display : allDisplays()) {
    // The picture-in-picture and full-screen streams of each display flip their pauses
    // independently.
    togglePause(pipWindowOf(*display));
    togglePause(fullScreenWindowOf(*display));
  }
}

void Keyboard::startStopPIPWindow() {
  log("startStopPIPWindow keyboard event registered");
  const auto displays = allDisplays();
  // The remembered display comes first; an empty or unmatched prefs id falls through to the
  // searches below.
  const std::string remembered = prefs().stringForKey(prefsKey(PrefKey::lastStartStopPIPDisplayPrefsId)).value_or("");
  std::shared_ptr<Display> chosen = remembered.empty() ? nullptr : displayWithPrefsId(remembered);
  auto first = [&](auto condition) -> std::shared_ptr<Display> {
    for (const auto& d : displays)
      if (condition(*d)) return d;
    return nullptr;
  };
  // The searches prefer a PiP window on a dummy, then on a non-main display, then on any display,
  // and then a display with no window in the same dummy, non-main, any order. Example: with no
  // remembered display and no PiP anywhere, the first dummy is chosen.
  if (!chosen) chosen = first([](const Display& d) { return pipWindowOf(d) && d.isDummy; });
  if (!chosen) chosen = first([](const Display& d) { return pipWindowOf(d) && !d.isMainDisplay(); });
  if (!chosen) chosen = first([](const Display& d) { return pipWindowOf(d) != nullptr; });
  if (!chosen) chosen = first([](const Display& d) { return d.isDummy; });
  if (!chosen) chosen = first([](const Display& d) { return !d.isMainDisplay(); });
  if (!chosen) chosen = first([](const Display&) { return true; });
  if (!chosen) return;
  // The press toggles the chosen display's PiP window: an existing one is destroyed, a missing one
  // is shown.
  if (pipWindowOf(*chosen))
    streamWindows(*chosen).destroyPipWindow();
  else
    streamWindows(*chosen).showPipWindow();
  // The choice is stored even after destroying the window, so the next press acts on the same
  // display.
  prefs().set(prefsKey(PrefKey::lastStartStopPIPDisplayPrefsId), chosen->prefsId());
  if (app) app->updateMenu();
}

void Keyboard::toggleBlueLight() {
  // Without blue-light reduction support, nothing switches and no bezel is shown.
  if (!platform::BlueLightClient::supportsBlueLightReduction()) return;
  BlueLight::nightShift(nightShiftEnabled() ? 0 : 1);
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  // Night shift is read again after the switch, so the image reflects the new state.
  NativeOSD::showImage(display->identifier, Control::none, nightShiftEnabled() ? "moon.circle.fill" : "slash.circle.fill");
}

void Keyboard::toggleTrueTone() {
  auto& client = trueToneClient();
  // True tone must be both supported and available; otherwise nothing switches and no bezel is
  // shown.
  if (!client.supported() || !client.available()) return;
  client.setEnabled(!client.enabled());
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  NativeOSD::showImage(display->identifier, Control::none,
                       client.supported() && client.enabled() ? "sun.haze.fill" : "slash.circle.fill");
}

void Keyboard::quitApp() {
  log("quitApp keyboard event registered");
  // Termination is requested with this keyboard object as the sender.
  platform::Application::shared()->terminate(this);
}

}  // namespace orvane
