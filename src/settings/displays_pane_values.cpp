// The Displays pane's value handlers: fields, sliders and checkboxes whose
// value goes to a per-controller key (the identifier is the whole key) or to
// a per-display key (the identifier followed by the display's prefsId). Texts
// are read strictly: decimal integers with an optional sign, hexadecimal
// bytes, and decimal numbers without the user's locale.
#include <cmath>
#include <cstdio>

#include "base/app_state.h"
#include "base/audio.h"
#include "base/number_text.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "menu/status_menu.h"
#include "platform/widgets/slider.h"
#include "settings/displays_pane.h"

namespace orvane {
namespace {

// A text field with an identifier and the display of its tag (mementos excluded).
struct FieldTarget {
  platform::TextField* field = nullptr;
  std::string identifier;
  std::shared_ptr<Display> display;
};

std::optional<FieldTarget> fieldTarget(platform::Object* sender) {
  auto* field = dynamic_cast<platform::TextField*>(sender);
  if (!field || !field->identifier) return std::nullopt;
  auto display = displayWithTag(field->tag);
  if (!display) return std::nullopt;
  return FieldTarget{field, *field->identifier, display};
}

// The code list typed into a field: the pieces between commas, trimmed of
// spaces, that read as non-zero hexadecimal bytes, as two lower-case digits
// joined by ", " in the order typed.
std::string codeList(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string_view piece(text.data() + start, comma - start);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    if (auto code = hexadecimalByte(piece); code && *code != 0) {
      char digits[4];
      std::snprintf(digits, sizeof digits, "%02x", *code);
      out += (out.empty() ? "" : ", ") + std::string(digits);
    }
    start = comma + 1;
  }
  return out;
}

// The fraction a percentage text stores: the number / 100, not below 0; none
// when the text is no finite decimal number or when 100 times the fraction
// would not fit a 64-bit integer (the pane shows it as one).
std::optional<float> percentageFraction(const std::string& text) {
  auto number = finiteDecimal(text);
  if (!number) return std::nullopt;
  float fraction = static_cast<float>(*number / 100);
  if (!(fraction > 0)) return 0.0f;
  const float shown = fraction * 100;
  if (!std::isfinite(shown) || shown >= 9223372036854775808.0f) return std::nullopt;
  return fraction;
}

// The per-display integer of a field: removed for an empty text, else the
// number read (negative ones as 0); whether a number was stored.
bool storeDisplayInt(const FieldTarget& target) {
  const std::string key = deviceKey(target.identifier, *target.display);
  const std::string& text = target.field->stringValue;
  if (text.empty()) {
    prefs().remove(key);
    return false;
  }
  auto value = decimalInteger(text);
  if (!value) return false;
  prefs().set(key, std::max<std::int64_t>(*value, 0));
  return true;
}

// The per-display text of a field as typed; removed when empty.
void storeDisplayString(const FieldTarget& target) {
  const std::string key = deviceKey(target.identifier, *target.display);
  if (target.field->stringValue.empty())
    prefs().remove(key);
  else
    prefs().set(key, target.field->stringValue);
}

}  // namespace

void DisplaysViewController::controlTogglePreference(platform::Object* sender) {
  toggle(sender, Lookup::display, KeyForm::identifier, FollowUp::setupControllers);
}

void DisplaysViewController::controlTogglePreferenceWithoutSetup(platform::Object* sender) {
  toggle(sender, Lookup::none, KeyForm::identifier, FollowUp::menuUpdate);
}

void DisplaysViewController::controlSaveInt(platform::Object* sender) {
  if (auto target = fieldTarget(sender)) {
    const std::string& text = target->field->stringValue;
    if (text.empty())
      prefs().remove(target->identifier);
    else if (auto value = decimalInteger(text))
      prefs().set(target->identifier, *value);
    runFollowUp(FollowUp::setupControllers, target->display.get());
  }
  rebuildPane();
}

void DisplaysViewController::controlSavePercentageFloatWithDDCSetup(platform::Object* sender) {
  if (auto target = fieldTarget(sender)) {
    const std::string& text = target->field->stringValue;
    if (text.empty())
      prefs().remove(target->identifier);
    else if (auto value = decimalInteger(text))
      prefs().set(target->identifier, static_cast<double>(static_cast<float>(static_cast<double>(*value) / 100)));
    runFollowUp(FollowUp::ddcSetup, target->display.get());
  }
  rebuildPane();
}

void DisplaysViewController::controlSaveIntSlider(platform::Object* sender) {
  auto* slider = dynamic_cast<platform::Slider*>(sender);
  if (!slider || !slider->identifier) return;
  prefs().set(*slider->identifier, static_cast<std::int64_t>(slider->doubleValue()));
}

void DisplaysViewController::controlSaveCustomDDCCommands(platform::Object* sender) {
  auto* field = dynamic_cast<platform::TextField*>(sender);
  if (field && field->identifier) {
    const std::string codes = codeList(field->stringValue);
    if (codes.empty())
      prefs().remove(*field->identifier);
    else
      prefs().set(*field->identifier, codes);
  }
  rebuildPane();
}

void DisplaysViewController::displaySaveInt(platform::Object* sender) {
  if (auto target = fieldTarget(sender)) storeDisplayInt(*target);
  rebuildPane();
}

void DisplaysViewController::displaySaveIntWithMenuUpdate(platform::Object* sender) {
  if (auto target = fieldTarget(sender); target && storeDisplayInt(*target)) updateMenu();
  rebuildPane();
}

void DisplaysViewController::displaySavePercentageFloat(platform::Object* sender) {
  if (auto target = fieldTarget(sender)) {
    const std::string key = deviceKey(target->identifier, *target->display);
    const std::string& text = target->field->stringValue;
    if (text.empty())
      prefs().remove(key);
    else if (auto fraction = percentageFraction(text))
      prefs().set(key, static_cast<double>(*fraction));
  }
  rebuildPane();
}

void DisplaysViewController::displaySaveString(platform::Object* sender) {
  if (auto target = fieldTarget(sender)) storeDisplayString(*target);
  rebuildPane();
}

void DisplaysViewController::displaySaveStringWithMenuUpdate(platform::Object* sender) {
  if (auto target = fieldTarget(sender)) {
    storeDisplayString(*target);
    updateMenu();
  }
  rebuildPane();
}

void DisplaysViewController::audioDeviceNameOverrideCurrent(platform::Object* sender) {
  auto* button = dynamic_cast<platform::Button*>(sender);
  if (auto display = button ? displayWithTag(button->tag) : nullptr) {
    prefs().set(display->prefsKey(PrefKey::audioDeviceNameOverride), Audio::deviceName);
    Audio::refreshOutputDevice();
    if (app && app->keyboard) app->keyboard->setupMediaKeys();
  }
  rebuildPane();
}

}  // namespace orvane
