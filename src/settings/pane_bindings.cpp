/*
 * Turns a settings control that sent an action into stored preferences. The control's view
 * identifier names the preference, or a per-device one when joined with a device's prefs id. Its
 * integer tag packs a device number, a value and a height into bit fields. The helpers store a
 * flip, the tag, the chosen pop-up item's tag, the tag's value field or a text field's string, and
 * report whether anything was stored. followUpOf reads the selector's suffix to choose what to
 * refresh afterwards, and runFollowUp does it, ending in a menu update for most choices.
 */
#include "settings/pane_bindings.h"

#include <array>
#include <utility>

#include "base/app_state.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "keyboard/keyboard.h"
#include "menu/status_menu.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/view.h"
#include "virtual/dummy_services.h"

namespace orvane {
namespace {

// The height field of a pane control tag: 15 bits starting at bit 48, next to the device and value
// fields that paneControlTag also packs.
constexpr int kTagHeightShift = 48;
constexpr int kTagHeightWidth = 15;

// dynamic_cast yields null for a sender that is not a View, which each accessor below turns into
// nullopt, nullptr or false.
const platform::View* senderView(const platform::Object* sender) {
  return dynamic_cast<const platform::View*>(sender);
}

// The key and the new value of a flip; nothing stored without a key.
std::optional<bool> flip(const std::optional<std::string>& key) {
  if (!key) return std::nullopt;
  return prefsToggle(*key);
}

// Needs both the identifier and a device found from the tag; the identifier joined with that
// device's prefsId gives the per-device key.
std::optional<std::string> senderDeviceKey(const platform::Object* sender) {
  auto identifier = senderIdentifier(sender);
  auto device = senderDevice(sender);
  if (!identifier || !device) return std::nullopt;
  return deviceKey(*identifier, *device);
}

}  // namespace

std::optional<std::string> senderIdentifier(const platform::Object* sender) {
  const auto* view = senderView(sender);
  if (!view) return std::nullopt;
  return view->identifier;
}

std::shared_ptr<Device> senderDevice(const platform::Object* sender) {
  const auto* view = senderView(sender);
  if (!view) return nullptr;
  return deviceWithTagNumber(tagDevice(view->tag));
}

std::string deviceKey(std::string_view identifier, const Device& device) {
  return std::string(identifier) + device.prefsId();
}

std::optional<std::string> overrideKey(std::string_view identifier, std::string_view overrideId) {
  // An identifier that is not the raw value of a PrefKey gives no key.
  auto key = initRawValue<PrefKey>(identifier);
  if (!key) return std::nullopt;
  return prefsKey(*key, overrideId);
}

std::optional<bool> togglePreferenceOf(const platform::Object* sender) { return flip(senderIdentifier(sender)); }

std::optional<bool> toggleDevicePreferenceOf(const platform::Object* sender) { return flip(senderDeviceKey(sender)); }

bool storeRadioTagOf(const platform::Object* sender) {
  auto identifier = senderIdentifier(sender);
  if (!identifier) return false;
  // Stores the whole tag, unlike storeDeviceRadioValueOf, which keeps only the tag's value field.
  prefs().set(*identifier, senderView(sender)->tag);
  return true;
}

bool storeSelectedTagOf(const platform::Object* sender) {
  auto identifier = senderIdentifier(sender);
  const auto* popUp = dynamic_cast<const platform::PopUpButton*>(sender);
  // A pop-up with no selected item stores nothing.
  if (!identifier || !popUp || !popUp->selectedItem()) return false;
  prefs().set(*identifier, popUp->selectedItem()->tag);
  return true;
}

bool storeDeviceRadioValueOf(const platform::Object* sender) {
  auto key = senderDeviceKey(sender);
  if (!key) return false;
  prefs().set(*key, tagValue(senderView(sender)->tag));
  return true;
}

bool storeTextOf(const platform::Object* sender) {
  auto identifier = senderIdentifier(sender);
  const auto* field = dynamic_cast<const platform::TextField*>(sender);
  if (!identifier || !field) return false;
  prefs().set(*identifier, field->stringValue);
  return true;
}

FollowUp followUpOf(std::string_view selector) {
  static constexpr std::array<std::pair<std::string_view, FollowUp>, 7> kSuffixes{{
      {"WithMenuUpdate:", FollowUp::menuUpdate},
      {"WithMenuImageUpdate:", FollowUp::menuImageUpdate},
      {"WithSetupControllers:", FollowUp::setupControllers},
      {"WithSetupMediaKeys:", FollowUp::setupMediaKeys},
      {"WithDDCSetup:", FollowUp::ddcSetup},
      {"WithFullReconfiguration:", FollowUp::fullReconfiguration},
      {"WithDummyReconnect:", FollowUp::dummyReconnect},
  }};
  // Suffixes are checked in order and the first match wins; e.g.
  // togglePreferenceWithSetupMediaKeys: gives setupMediaKeys, and a selector ending in none of
  // them gives none.
  for (auto [suffix, followUp] : kSuffixes)
    if (selector.ends_with(suffix)) return followUp;
  return FollowUp::none;
}

void runFollowUp(FollowUp followUp, Display* display, const std::function<void()>& beforeMenuUpdate) {
  switch (followUp) {
    // none and menuImageUpdate return early: they run beforeMenuUpdate but never updateMenu, which
    // every other case reaches after its own work.
    case FollowUp::none:
      if (beforeMenuUpdate) beforeMenuUpdate();
      return;
    case FollowUp::menuImageUpdate:
      if (beforeMenuUpdate) beforeMenuUpdate();
      updateStatusItemIcon();
      return;
    case FollowUp::menuUpdate:
      break;
    case FollowUp::setupControllers:
      if (display) display->setupControllers();
      break;
    case FollowUp::setupMediaKeys:
      if (app && app->keyboard) app->keyboard->setupMediaKeys();
      break;
    case FollowUp::ddcSetup:
      if (display) {
        // Both removals get the same copy, taken before either one runs.
        const auto snapshot = display->controller;
        removeDDCControllers(snapshot, *display);
        removeCombinedControllers(snapshot, *display);
        display->setupControllers();
      }
      break;
    case FollowUp::fullReconfiguration:
      closeColorEnforcerWindow();
      if (app) app->configureWithToken(0, AppState::ForcePass::yes, AppState::FullPass::yes);
      break;
    case FollowUp::dummyReconnect:
      reconnectConnectedDummies();
      break;
  }
  if (beforeMenuUpdate) beforeMenuUpdate();
  updateMenu();
}

std::optional<std::int64_t> paneControlTag(std::int64_t deviceTag, std::int64_t value, std::int64_t height) {
  return packTag({{deviceTag, kTagDeviceShift, kTagDeviceWidth},
                  {value, kTagValueShift, kTagValueWidth},
                  {height, kTagHeightShift, kTagHeightWidth}});
}

std::int64_t paneControlTagHeight(std::int64_t tag) { return tagField(tag, kTagHeightShift, kTagHeightWidth); }

}  // namespace orvane
