/*
 * Handles the picture-in-picture menu commands of a display. Each action finds the display from
 * the menu item's tag and works on its window or settings through streamWindows, and most then
 * rebuild the menu. Plain commands carry the display in the whole tag. The priority and rotation
 * items carry it in the tag's device field and their choice in its value field. The option
 * switches all share togglePipPreference, and differ only in the key and in whether an open window
 * is shown again or its capture restarted.
 */
#include "virtual/pip_actions.h"

#include <memory>
#include <string>

#include "base/app_state.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/widgets/menu_item.h"
#include "virtual/crop_area_dialog.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// The quarter turns a rotation item may carry (0 to 270 degrees).
constexpr std::int64_t kMaxQuarterTurns = 3;

// Whether the tag's device field alone names the display, or the whole tag.
enum class TagHasValue : bool { no, yes };

// The display a menu item names; null for another sender, a negative tag or
// a tag of no (present) display.
std::shared_ptr<Display> senderDisplay(platform::Object* sender, TagHasValue hasValue) {
  const std::int64_t tag = senderTag(sender, TaggedSender::menuItem);
  // A tag of zero or below names no display and is turned away before any lookup.
  if (tag <= 0) return nullptr;
  // With TagHasValue::yes the tag also carries a value, so only its device field is used to look
  // up the display.
  return displayWithTag(hasValue == TagHasValue::yes ? tagDevice(tag) : tag);
}

// Reads the value field of the same tag, such as the chosen priority or the number of quarter
// turns.
std::int64_t senderValue(platform::Object* sender) { return tagValue(senderTag(sender, TaggedSender::menuItem)); }

void rememberStartStop(const Display& display) {
  // Records which display was last started or stopped, keyed by its prefsId rather than by its
  // tag.
  prefs().set(prefsKey(PrefKey::lastStartStopPIPDisplayPrefsId), display.prefsId());
}

void showDisplayPipWindow(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  streamWindows(*display).showPipWindow();
  rememberStartStop(*display);
  if (app) app->updateMenu();
}

void destroyDisplayPipWindow(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  streamWindows(*display).destroyPipWindow();
  rememberStartStop(*display);
  if (app) app->updateMenu();
}

// The window commands act on an open window only and leave the menu as it is.
void minimizePipWindow(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  // Without an open window nothing happens, so these commands never create one.
  if (!display || !pipWindowOf(*display)) return;
  auto window = pipWindowOf(*display);
  // A hidden window is shown first and then minimised, because it is no longer minimised by the
  // next test. A minimised window is shown again. A visible one is minimised.
  if (!window->isVisible() && !window->isMiniaturized()) streamWindows(*display).showPipWindow();
  if (window->isMiniaturized())
    streamWindows(*display).showPipWindow();
  else
    window->miniaturize();
}

void zoomPipWindow(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display || !pipWindowOf(*display)) return;
  auto window = pipWindowOf(*display);
  if (!window->isVisible() && !window->isMiniaturized()) streamWindows(*display).showPipWindow();
  window->zoom();
}

void fullscreenPipWindow(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display || !pipWindowOf(*display)) return;
  auto window = pipWindowOf(*display);
  // Unlike minimize and zoom, this also shows a minimised window before full screen is toggled.
  if (!window->isVisible() || window->isMiniaturized()) streamWindows(*display).showPipWindow();
  window->toggleFullScreen();
}

void hidePipWindow(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display || !pipWindowOf(*display)) return;
  auto window = pipWindowOf(*display);
  // A minimised window is restored first, so after orderOut it is neither minimised nor on screen.
  if (window->isMiniaturized()) window->deminiaturize();
  // The capture keeps running; showing the window again brings it back as it was.
  window->orderOut();
}

void pipWindowPriority(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::yes);
  if (!display) return;
  // The chosen priority is stored as it comes. An open window is shown again so that it takes the
  // new value.
  prefs().set(display->prefsKey(PrefKey::pipWindowPriority), platform::Value(senderValue(sender)));
  if (pipWindowOf(*display)) streamWindows(*display).showPipWindow();
  if (app) app->updateMenu();
}

void pipRotateBy(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::yes);
  if (!display) return;
  const std::int64_t quarterTurns = senderValue(sender);
  // Values above three are ignored. For example, a value of 2 stores 180 degrees.
  if (quarterTurns > kMaxQuarterTurns) return;
  prefs().set(display->prefsKey(PrefKey::pipRotateBy), platform::Value(static_cast<float>(quarterTurns * 90)));
  if (pipWindowOf(*display)) streamWindows(*display).showPipWindow();
  if (app) app->updateMenu();
}

void pipPause(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  // A window showing no stream controller has no pause to flip.
  if (auto controller = streamViewController(pipWindowOf(*display))) controller->isPaused = !controller->isPaused;
  if (app) app->updateMenu();
}

void isPipAutoStart(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  // Only the setting flips. No window is opened or closed now.
  prefsToggle(display->prefsKey(PrefKey::isPipAutoStart));
  if (app) app->updateMenu();
}

void isPipWindowPartial(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  prefsToggle(display->prefsKey(PrefKey::isPipWindowPartial));
  // The capture is restarted and the window settings are applied again, in that order, even when
  // no window is open.
  streamWindows(*display).restartPipStream();
  streamWindows(*display).applyPipWindowSettings({});
  if (app) app->updateMenu();
}

void setPipWindowPartial(platform::Object* sender) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  // Only opens the crop area dialog for the display. The partial switch itself is not changed
  // here.
  showCropAreaDialog(*display, CropAreaKind::pip);
}

// What an option switch refreshes on an open window: its look, or its capture.
enum class PipRefresh { window, stream };

// The option switches: invert the display's key, refresh an open window, rebuild.
void togglePipPreference(platform::Object* sender, PrefKey key, PipRefresh refresh) {
  auto display = senderDisplay(sender, TagHasValue::no);
  if (!display) return;
  prefsToggle(display->prefsKey(key));
  // A switch never opens a closed window. It refreshes only a window that already exists.
  if (pipWindowOf(*display)) {
    if (refresh == PipRefresh::window)
      streamWindows(*display).showPipWindow();
    else
      streamWindows(*display).restartPipStream();
  }
  if (app) app->updateMenu();
}

platform::Responder::Handler togglePip(PrefKey key, PipRefresh refresh) {
  // Captures key and refresh by value, so each table entry keeps its own pair.
  return [key, refresh](platform::Responder&, platform::Object* sender) { togglePipPreference(sender, key, refresh); };
}

}  // namespace

void addPipWindowActions(DelegateActionTable& table) {
  table["showDisplayPipWindow:"] = delegateAction(showDisplayPipWindow);
  table["destroyDisplayPipWindow:"] = delegateAction(destroyDisplayPipWindow);
  table["minimizePipWindow:"] = delegateAction(minimizePipWindow);
  table["zoomPipWindow:"] = delegateAction(zoomPipWindow);
  table["fullscreenPipWindow:"] = delegateAction(fullscreenPipWindow);
  table["hidePipWindow:"] = delegateAction(hidePipWindow);
  table["pipWindowPriority:"] = delegateAction(pipWindowPriority);
  table["pipRotateBy:"] = delegateAction(pipRotateBy);
  table["pipPause:"] = delegateAction(pipPause);
  table["isPipAutoStart:"] = delegateAction(isPipAutoStart);
  table["isPipWindowPartial:"] = delegateAction(isPipWindowPartial);
  table["setPipWindowPartial:"] = delegateAction(setPipWindowPartial);
  // Look options show the window again, while the flip and cursor options restart its capture.
  table["isPipWindowHideTitlebar:"] = togglePip(PrefKey::isPipWindowHideTitlebar, PipRefresh::window);
  table["isPipWindowFreeAspect:"] = togglePip(PrefKey::isPipWindowFreeAspect, PipRefresh::window);
  table["isPipWindowHideShadow:"] = togglePip(PrefKey::isPipWindowHideShadow, PipRefresh::window);
  table["isPipFlipHorizontal:"] = togglePip(PrefKey::isPipFlipHorizontal, PipRefresh::stream);
  table["isPipFlipVertical:"] = togglePip(PrefKey::isPipFlipVertical, PipRefresh::stream);
  table["isPipWindowCursorHidden:"] = togglePip(PrefKey::isPipWindowCursorHidden, PipRefresh::stream);
}

}  // namespace orvane
