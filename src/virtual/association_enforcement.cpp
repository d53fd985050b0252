// The association rules as the reconfiguration pass enforces them, after it
// has rebuilt the display list: a dummy follows the orientation of its
// associated display, is connected while one is present, is mirrored onto it
// and is streamed full screen onto it. Nothing is kept between passes: each
// pass works from the settings and the current display list, and the changes
// it makes bring a further pass that finds nothing more to do.
//
// A dummy's associations are walked in ascending prefsId order (the order of
// Dummy::associatedDisplays); with several present displays, the first one met
// decides.
#include <map>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

using Associations = std::map<std::string, std::string>;

// The present display of an association: the first display of the list that
// is not remembered and has that prefsId; null when there is none.
std::shared_ptr<Display> associatedDisplay(const std::string& prefsId) {
  return displayWithPrefsId(prefsId, IncludeMementos::no);
}

// The display of the first association that has one; null when none has.
std::shared_ptr<Display> firstPresentDisplay(const Associations& associations) {
  for (const auto& [prefsId, name] : associations)
    if (auto display = associatedDisplay(prefsId)) return display;
  return nullptr;
}

// The window server's ID of the dummy's virtual display; 0 while it has none.
std::uint32_t dummyDisplayID(const Dummy& dummy) {
  return dummy.virtualDisplay ? dummy.virtualDisplay->displayID() : 0;
}

// The display the list has for the dummy's virtual display; null while the
// dummy has none or the list does not know it yet.
std::shared_ptr<Display> dummyDisplay(const Dummy& dummy) {
  const std::uint32_t id = dummyDisplayID(dummy);
  return id != 0 ? displayWithID(id) : nullptr;
}

// A display of fewer points across than down is portrait; a display without a
// height is not.
bool isPortrait(const Display& display) {
  if (display.currentMode.height == 0) return false;
  return static_cast<float>(display.currentMode.width) / static_cast<float>(display.currentMode.height) < 1.0f;
}

// Connects the dummy again so that a changed orientation takes effect; an open
// picture-in-picture window of its display is opened again on the display
// found under the new ID.
void reconnectForFlip(Dummy& dummy) {
  log("also needs connect/disconnect to apply aspect flip");
  auto display = dummyDisplay(dummy);
  const bool hadPip = display && pipWindowOf(*display);
  dummy.disconnect();
  dummy.connect(Dummy::ConnectIf::always);
  if (!hadPip) return;
  if (auto reconnected = dummyDisplay(dummy)) streamWindows(*reconnected).showPipWindow();
}

}  // namespace

void followAssociatedOrientation() {
  for (const auto& dummy : allDummies()) {
    const auto associations = dummy->associatedDisplays();
    if (associations.empty() || !dummy->prefsBool(PrefKey::isFollowAssociatedOrientation)) continue;
    const bool wasFlipped = dummy->prefsBool(PrefKey::isAspectFlipped);
    if (auto display = firstPresentDisplay(associations)) {
      log("Following portrait/landscape mode for dummy " + dummy->name() + " to associated display " +
          std::to_string(display->identifier));
      const bool square = dummy->prefsInteger(PrefKey::aspectWidth) == dummy->prefsInteger(PrefKey::aspectHeight);
      prefs().set(dummy->prefsKey(PrefKey::isAspectFlipped), isPortrait(*display) && !square);
    }
    if (dummy->prefsBool(PrefKey::isConnected) && dummy->prefsBool(PrefKey::isAspectFlipped) != wasFlipped)
      reconnectForFlip(*dummy);
  }
}

void enforceAssociatedConnect() {
  for (const auto& dummy : allDummies()) {
    const auto associations = dummy->associatedDisplays();
    if (associations.empty() || dummy->prefsBool(PrefKey::isDisableEnforceAssociatedConnect)) continue;
    // A display the app has disconnected is known but offline: it does not count.
    bool online = false;
    for (const auto& [prefsId, name] : associations)
      if (auto display = associatedDisplay(prefsId); display && display->isOnline) online = true;
    const bool connected = dummy->prefsBool(PrefKey::isConnected);
    if (online && !connected) {
      log("Connecting associated dummy " + dummy->name() + " because of a connected associated display");
      dummy->connect(Dummy::ConnectIf::always);
    } else if (!online && connected) {
      log("Disconnecting associated dummy " + dummy->name() + " for lack of associated displays");
      dummy->disconnect();
    }
  }
}

void enforceAssociatedMirror() {
  for (const auto& dummy : allDummies()) {
    if (!dummy->prefsBool(PrefKey::isConnected)) continue;
    const auto associations = dummy->associatedDisplays();
    if (associations.empty() || !dummy->prefsBool(PrefKey::isEnforceAssociatedMirror)) continue;
    // Only the first association is looked at, present or not.
    auto display = associatedDisplay(associations.begin()->first);
    if (!display) continue;
    const std::uint32_t source = dummyDisplayID(*dummy);
    if (display->mirroring.effectiveDisplayId == source) continue;
    // A dummy meant to be connected but without a display at the moment (taken
    // away around a lock, or a failed reconnect) ends the display's mirroring
    // only when it mirrors something: switching off mirroring that is off would
    // be a new configuration, and so a new pass, at every pass.
    if (source == 0 && display->mirroring.effectiveDisplayId == display->identifier) continue;
    log("Auto setting mirror for " + dummy->name() + " to associated display " + std::to_string(display->identifier));
    configureMirror(source, display->identifier);
  }
}

void activateAssociatedFullScreenStreams() {
  for (const auto& dummy : allDummies()) {
    const auto associations = dummy->associatedDisplays();
    if (associations.empty() || !dummy->prefsBool(PrefKey::isActivateFullScreenStream)) continue;
    auto target = firstPresentDisplay(associations);
    if (!target) continue;
    // A dummy the list does not know yet is streamed in a later pass.
    auto display = dummyDisplay(*dummy);
    if (!display || fullScreenTargetOf(*display) == target->identifier) continue;
    streamWindows(*display).startFullScreenStream(target->identifier);
  }
}

}  // namespace orvane
