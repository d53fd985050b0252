// A display's colour reset and its monitor's DDC/CI commands from the status
// menu: factory reset, forgetting the stored values, power and backlight,
// input selection and the quick configuration of the DDC scales and neutral
// values. The dangerous commands ask first.
#include <algorithm>
#include <charconv>

#include "base/app_state.h"
#include "base/log.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/color_ddc_actions.h"
#include "menu/status_menu.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/button.h"
#include "platform/widgets/font.h"
#include "platform/widgets/menu.h"
#include "ui/gui_confirm.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// Appended to both the backlight and the power-off warnings below, so both end with the same
// caution.
constexpr const char* kDDCPowerWarning =
    "Not all displays support DDC power operations. DDC power operations can cause (even serious) issues with some "
    "displays!";
// Built by string concatenation, so it is a std::string and not a constexpr. Both backlight
// actions share it and the same dismissal key, so silencing it for one also silences it for the
// other.
const std::string kBacklightWarning =
    std::string("If your display is not fully compatible with this feature, the app may not be able to turn the "
                "backlight off or turn it back on again!\n\n") +
    kDDCPowerWarning;
const std::string kPowerOffWarning =
    std::string("If you power off your display, you will have to power it back on manually!\n\n") + kDDCPowerWarning;

// The input-source items' identifiers that ddcInputMoreClicked: never shows.
constexpr std::int64_t kNeverShownPriority = 999;

// A warning alert with two buttons; whether the first one ended it.
bool askFirst(const std::string& message, const std::string& information, const std::string& first,
              const std::string& second) {
  // Unlike GUI::confirm, this alert has no dismissal preference, so questions asked this way
  // always appear.
  platform::Alert alert;
  alert.alertStyle = platform::AlertStyle::warning;
  alert.messageText = message;
  alert.informativeText = information;
  alert.addButton(first);
  alert.addButton(second);
  // Only the first button counts as consent; the second button, or any other way the modal ends,
  // reads as false.
  return alert.runModal() == platform::kAlertFirstButtonReturn;
}

// The display whose tag number the whole tag is; none for a memento.
std::shared_ptr<Display> displayOfSender(platform::Object* sender) {
  // The whole tag is taken as the tag number. This only fits items whose tag is a bare device tag
  // number, not the packed tags that ddcInput and ddcQuickConfig unpack with tagDevice.
  return displayWithTag(senderTag(sender), IncludeMementos::no);
}

// The sender's display once the person confirmed the warning (or silenced it
// for good before); none otherwise.
std::shared_ptr<Display> confirmedDisplay(platform::Object* sender, const char* message, const std::string& warning,
                                          PrefKey dismissal) {
  auto display = displayOfSender(sender);
  // Either no display or a declined warning yields nullptr, so callers need only one null check
  // before acting.
  if (!display || !GUI::confirm(message, warning, platform::AlertStyle::warning, dismissal, false)) return nullptr;
  return display;
}

// Before a display goes dark: when it is the main display, or the only one,
// the person is asked once more ("... turn it off" / "... turn the backlight
// off"). Whether to go on.
bool confirmDarkening(const Display& display, const std::string& message, const std::string& what) {
  // The count covers non-memento displays. With two or more displays and a display that is not the
  // main one, no second question is asked.
  const std::size_t count = allDisplays(IncludeMementos::no).size();
  if (!isMainDisplay(display.identifier) && count >= 2) return true;
  // Example: the main display with nothing else connected reads "This display is the main display
  // and there is only one display connected. Are you sure you want to turn it off?"; with two
  // displays the middle clause is dropped.
  const std::string information = std::string("This display is the main display") +
                                  (count < 2 ? " and there is only one display connected" : "") +
                                  ". Are you sure you want to " + what + "?";
  return askFirst(message, information, "Turn Off", "Cancel");
}

// Forgets the monitor's stored DDC values and builds the display's DDC and
// combined controllers again from neutral values.
void resetStoredValues(Display& display) {
  // The stored values go first, so the controllers built below start from neutral values rather
  // than the forgotten ones.
  if (auto ddc = ddcController(display)) ddc->removeStoredValues();
  // A copy of the controller map; both removals get this same snapshot, so the second works from
  // the controllers as they were before the first ran.
  const auto snapshot = display.controller;
  removeDDCControllers(snapshot, display);
  removeCombinedControllers(snapshot, display);
  // Builds the DDC and combined controllers anew; updateMenu then shows the new controllers'
  // values.
  display.setupControllers();
  updateMenu();
}

// A whole decimal number, optionally signed; nothing else.
std::optional<std::int64_t> decimal(const std::string& text) {
  std::string_view digits = text;
  // std::from_chars accepts a leading '-' but not a '+', so one '+' is stripped by hand. The check
  // below rejects a lone "+" and "++5".
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The end check rejects trailing text, so "3a" and "3 " give nothing; an out-of-range number
  // sets an error and also gives nothing. Examples: "+3" gives 3, "-2" gives -2.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

}  // namespace

void resetColorTableAdjustments(platform::Object* sender) {
  auto display = displayOfSender(sender);
  if (!display) return;
  std::vector<std::shared_ptr<Color>> done;
  // The map can hold the same Color controller under several controls; `done` makes each one reset
  // once.
  for (const auto& [control, controller] : display->controller) {
    auto color = std::dynamic_pointer_cast<Color>(controller);
    if (!color || std::find(done.begin(), done.end(), color) != done.end()) continue;
    done.push_back(color);
    for (Control tableControl : Color::controlList()) {
      const auto neutral = color->recordOf(tableControl).neutralValue;
      // A table control whose record has no neutral value is set to nullopt instead.
      color->setValue(tableControl, neutral ? std::optional<ControlInput>(*neutral) : std::nullopt);
    }
    color->resetColorTable(true);
  }
}

void ddcFactoryReset(platform::Object* sender) {
  auto display = displayOfSender(sender);
  if (!display) return;
  if (!askFirst("Display Factory Reset",
                "The DDC reset command might not work properly for all displays. You can also try using the built-in "
                "factory reset functionality of the display (usually accessible via the device's OSD).",
                "Reset", "Cancel"))
    return;
  // Without a DDC controller no reset command is sent, but the follow-up question below is still
  // asked.
  if (auto ddc = ddcController(*display)) ddc->trigger(Control::hardwareFactoryReset);
  // "Skip", or closing the alert, keeps the stored values as they are.
  if (!askFirst("Reset stored DDC values as well?",
                "If the display factory reset was performed properly, you should also reset all stored app DDC values "
                "to defaults.",
                "Reset Values", "Skip"))
    return;
  resetStoredValues(*display);
}

void ddcValuesReset(platform::Object* sender) {
  auto display = displayOfSender(sender);
  if (!display) return;
  if (askFirst("Reset All Stored Values",
               "The app will forget all stored DDC values and treat all controls and untouched. Sliders will revert "
               "to default neutral values.\n\nThis operation doesn't send any DDC command to the display and does not "
               "reset the display itself.",
               "Reset Values", "Cancel"))
    resetStoredValues(*display);
}

void ddcPowerOff(platform::Object* sender) {
  auto display = confirmedDisplay(sender, "DDC Power Off", kPowerOffWarning, PrefKey::warningDismissedDdcPowerOff);
  // The dismissible warning comes first; the main-or-only-display question comes second and has no
  // dismissal key, so it cannot be silenced.
  if (!display || !confirmDarkening(*display, "Turn Display Off?", "turn it off")) return;
  if (auto ddc = ddcController(*display)) ddc->powerOff();
}

void ddcBacklightOn(platform::Object* sender) {
  auto display = confirmedDisplay(sender, "DDC Backlight Control", kBacklightWarning,
                                  PrefKey::warningDismissedDdcBacklight);
  if (!display) return;
  // Unlike ddcBacklightOff, switching the backlight on skips confirmDarkening. The menu refreshes
  // even when there is no DDC controller.
  if (auto ddc = ddcController(*display)) ddc->setBacklight(true, DDC::BacklightForce::yes, DDC::BacklightWait::no);
  updateMenu();
}

void ddcBacklightOff(platform::Object* sender) {
  auto display = confirmedDisplay(sender, "DDC Backlight Control", kBacklightWarning,
                                  PrefKey::warningDismissedDdcBacklight);
  if (!display || !confirmDarkening(*display, "Turn Display Backlight Off?", "turn the backlight off")) return;
  if (auto ddc = ddcController(*display)) ddc->setBacklight(false, DDC::BacklightForce::yes, DDC::BacklightWait::no);
  updateMenu();
}

void ddcInput(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  // This item's tag is packed, so the display comes from the device field and the code from the
  // value field, as inputSourceTag laid them out.
  auto display = displayWithTag(tagDevice(tag), IncludeMementos::no);
  auto ddc = display ? ddcController(*display) : nullptr;
  if (!ddc) return;
  // The mask keeps the low 16 bits, which restores the code's pattern: a code of -1 was packed as
  // 0xFFFF and is sent as 0xFFFF.
  ddc->sendCommand(Control::hardwareInputSource, static_cast<std::uint16_t>(tagValue(tag) & 0xFFFF));
}

void ddcInputMoreClicked(platform::Object* sender) {
  // The more-options row carries the device's bare tag number, so the device is matched on
  // tagNumber over every device, not through displayWithTag.
  const std::int64_t tag = senderTag(sender);
  std::shared_ptr<Device> device;
  for (const auto& candidate : devices())
    if (candidate->tagNumber == tag) {
      device = candidate;
      break;
    }
  if (!device) return;
  const std::string key = device->prefsKey(PrefKey::ddcInputSourcePriorityShown);
  const std::int64_t shown = prefs().integerForKey(key);
  // A stored value of 4 or more (the last priority, or one written by hand)
  // starts again at 1.
  const std::int64_t unfolded = shown >= 4 ? 1 : std::max<std::int64_t>(shown, 1) + 1;
  prefs().set(key, unfolded);

  auto* view = platform::objectAs<platform::View>(sender);
  auto row = view ? view->enclosingMenuItem() : nullptr;
  // The open menu is changed in place, without updateMenu, so the submenu stays open while it
  // unfolds.
  if (auto menu = row ? row->menu() : nullptr) {
    // Only the numbered input items fold; the row and any other item without
    // an identifier stay as they are.
    for (const auto& item : menu->items()) {
      if (!item->identifier) continue;
      const auto priority = decimal(*item->identifier);
      // An identifier that is not a whole number is hidden too. Any item with priority 999 stays
      // hidden whatever is unfolded.
      item->isHidden = !priority || *priority == kNeverShownPriority || *priority > unfolded;
    }
  }
  if (auto* button = platform::objectAs<platform::Button>(sender)) {
    // "minus" appears once all four priorities are shown, meaning the next click folds back to 1.
    // This is the same choice makeDDCInputSubmenu makes for the row it builds.
    auto image = GUI::symbolImage(unfolded == 4 ? "minus" : "chevron.compact.down", "", GUI::SymbolMode::monochrome, {},
                                  platform::Font::systemFontSize);
    button->image = image;
    button->alternateImage = image;
  }
}

void ddcQuickConfig(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  const std::int64_t field = tagDevice(tag);
  const std::int64_t code = tagValue(tag);
  // The value field holds the kind in its low nibble and the group in the next one, as
  // quickConfigTag packed them. The quick-configuration value sits above them at bit 48.
  const std::int64_t mode = code & 0xF;
  const std::int64_t group = (code & 0xF0) >> 4;
  const std::int64_t value = tag >> 48;
  log("DDC quick configuration - display:", field, "code:", code, "value:", value);
  auto display = displayWithTag(field, IncludeMementos::no);
  auto ddc = display ? ddcController(*display) : nullptr;
  if (!ddc) return;
  const auto& controls = quickConfigControls(group);
  // Scale mode sets each control's stored range to run from 0 to the value. The controllers are
  // not removed; they are only set up again below.
  if (mode == static_cast<std::int64_t>(QuickConfigKind::scale)) {
    for (Control control : controls) {
      ddc->setPrefsInteger(0, PrefKey::ddcControlLowValue, control);
      ddc->setPrefsInteger(value, PrefKey::ddcControlHighValue, control);
    }
  } else if (mode == static_cast<std::int64_t>(QuickConfigKind::neutralValue)) {
    for (Control control : controls)
      prefs().set(prefsKey(PrefKey::scaleNeutralValue, ddc->prefsKey(control)),
                  platform::Value(static_cast<float>(value) / 100.0f));
    const auto snapshot = display->controller;
    removeDDCControllers(snapshot, *display);
    removeCombinedControllers(snapshot, *display);
  }
  // Any other mode nibble (2 to 15) changes no preference, but the controllers are still set up
  // and the panes and menu still refresh.
  display->setupControllers();
  if (app) app->refreshSettingsPanes();
  updateMenu();
}

}  // namespace orvane
