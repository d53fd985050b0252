#include "menu/stream_actions.h"

#include <memory>

#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/status_menu.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/window.h"
#include "virtual/crop_area_dialog.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

std::shared_ptr<Display> streamDisplayOfField(std::int64_t tagNumber) {
  return tagNumber == 0 ? nullptr : displayWithTag(tagNumber, IncludeMementos::no);
}

// The display a menu item's whole tag names; none for any other sender.
std::shared_ptr<Display> streamDisplayOfMenuItem(platform::Object* sender) {
  return streamDisplayOfField(senderTag(sender, TaggedSender::menuItem));
}

// The target field names the display to stream onto (0: none, the stream
// ends), the value field the display whose picture is streamed.
void fullScreenStreamDisplay(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  if (auto source = streamDisplayOfField(tagValue(tag))) {
    if (auto target = streamDisplayOfField(tagDevice(tag)))
      streamWindows(*source).startFullScreenStream(target->identifier);
    else if (tagDevice(tag) == 0)
      streamWindows(*source).startFullScreenStream(0);
  }
  updateMenu();
}

// Stores the value field under `key` of the display-field display as `store`
// makes it, re-applies the window settings of a running stream and rebuilds.
template <class Store>
void setStreamPlacement(platform::Object* sender, PrefKey key, Store store) {
  const std::int64_t tag = senderTag(sender);
  auto display = streamDisplayOfField(tagDevice(tag));
  if (!display) return;
  prefs().set(display->prefsKey(key), store(tagValue(tag)));
  streamWindows(*display).applyFullScreenWindowSettings();
  updateMenu();
}

void fullScreenWindowRotateBy(platform::Object* sender) {
  setStreamPlacement(sender, PrefKey::fullScreenWindowRotateBy,
                     [](std::int64_t quarterTurns) { return platform::Value(static_cast<float>(quarterTurns * 90)); });
}

platform::Value asInteger(std::int64_t value) { return platform::Value(value); }

void fullScreenWindowHorizontalLocation(platform::Object* sender) {
  setStreamPlacement(sender, PrefKey::fullScreenWindowHorizontalLocation, asInteger);
}

void fullScreenWindowVerticalLocation(platform::Object* sender) {
  setStreamPlacement(sender, PrefKey::fullScreenWindowVerticalLocation, asInteger);
}

// What an option switch refreshes on the running stream: a restart with all
// settings, or only the window's layout.
enum class StreamRefresh { restart, layout };

void toggleStreamOption(platform::Object* sender, PrefKey key, StreamRefresh refresh) {
  auto display = streamDisplayOfMenuItem(sender);
  if (!display) return;
  prefsToggle(display->prefsKey(key));
  if (refresh == StreamRefresh::restart)
    streamWindows(*display).updateFullScreenStream();
  else
    streamWindows(*display).applyFullScreenWindowSettings();
  updateMenu();
}

platform::Responder::Handler toggle(PrefKey key, StreamRefresh refresh) {
  return [key, refresh](platform::Responder&, platform::Object* sender) { toggleStreamOption(sender, key, refresh); };
}

// Pause and hide act on a running stream only, and leave the menu alone without one.
void fullScreenWindowPause(platform::Object* sender) {
  auto display = streamDisplayOfMenuItem(sender);
  if (!display || !fullScreenWindowOf(*display)) return;
  // A window that shows no stream controller has no pause to set.
  if (auto controller = streamViewController(fullScreenWindowOf(*display)))
    controller->isPaused = !controller->isPaused;
  updateMenu();
}

void fullScreenWindowHide(platform::Object* sender) {
  auto display = streamDisplayOfMenuItem(sender);
  if (!display || !fullScreenWindowOf(*display)) return;
  auto window = fullScreenWindowOf(*display);
  if (window->isVisible())
    window->orderOut();
  else
    window->orderFront();
  updateMenu();
}

void setFullScreenWindowPartial(platform::Object* sender) {
  if (auto display = streamDisplayOfMenuItem(sender)) showCropAreaDialog(*display, CropAreaKind::fullScreen);
}

}  // namespace

void addFullScreenStreamActions(DelegateActionTable& table) {
  table["fullScreenStreamDisplay:"] = delegateAction(fullScreenStreamDisplay);
  table["fullScreenWindowRotateBy:"] = delegateAction(fullScreenWindowRotateBy);
  table["fullScreenWindowHorizontalLocation:"] = delegateAction(fullScreenWindowHorizontalLocation);
  table["fullScreenWindowVerticalLocation:"] = delegateAction(fullScreenWindowVerticalLocation);
  table["isFullScreenWindowFlipHorizontal:"] =
      toggle(PrefKey::isFullScreenWindowFlipHorizontal, StreamRefresh::restart);
  table["isFullScreenWindowFlipVertical:"] = toggle(PrefKey::isFullScreenWindowFlipVertical, StreamRefresh::restart);
  table["isFullScreenWindowCursorHidden:"] = toggle(PrefKey::isFullScreenWindowCursorHidden, StreamRefresh::restart);
  table["isFullScreenWindowPartial:"] = toggle(PrefKey::isFullScreenWindowPartial, StreamRefresh::restart);
  table["isFullScreenWindowFreeAspect:"] = toggle(PrefKey::isFullScreenWindowFreeAspect, StreamRefresh::layout);
  table["fullScreenWindowPause:"] = delegateAction(fullScreenWindowPause);
  table["fullScreenWindowHide:"] = delegateAction(fullScreenWindowHide);
  table["setFullScreenWindowPartial:"] = delegateAction(setFullScreenWindowPartial);
}

}  // namespace orvane
