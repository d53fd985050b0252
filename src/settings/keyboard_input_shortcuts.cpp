// The Keyboard pane's rows of the five shortcuts that switch a display's
// input over DDC: for each, the display it targets (or the keyboard's usual
// target displays), the input it selects and its recorder, and the two
// actions that store the choices under "ddcInput" + N + "Keyboard...".
#include <charconv>

#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/widgets/image_catalog.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/text_field.h"
#include "settings/keyboard_pane.h"
#include "settings/pane_bindings.h"
#include "ui/gui_constants.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// Shared by both pop-ups, the grid row and the height each row adds (21 plus the grid's row
// spacing).
constexpr double kShortcutRowHeight = 21;
// Each width sizes both a pop-up's frame and its grid column; the choices view is 180 + column
// spacing + 150 wide.
constexpr double kDisplayPopUpWidth = 180;
constexpr double kInputPopUpWidth = 150;
// The display pop-up's item for a chosen display that is not offered now.
constexpr std::int64_t kAbsentDisplayTag = -1;

using InputSource = DDC::InputSource;

// The five settings of input shortcut N; none outside 1...5.
struct InputShortcutKeys {
  // Complete settings keys, already passed through prefsKey.
  std::string displayPrefsId, displayName, value, valueText, valueIcon;

  static std::optional<InputShortcutKeys> of(std::int64_t n) {
    // Each suffix is joined to "ddcInput" and the number, e.g. n = 2 gives
    // "ddcInput2KeyboardValue", and the result must name a PrefKey.
    auto key = [n](const char* suffix) -> std::optional<std::string> {
      auto k = initRawValue<PrefKey>("ddcInput" + std::to_string(n) + suffix);
      return k ? std::optional(prefsKey(*k)) : std::nullopt;
    };
    auto prefsId = key("KeyboardDisplayPrefsId"), name = key("KeyboardDisplayName"), value = key("KeyboardValue"),
         text = key("KeyboardValueText"), icon = key("KeyboardValueIcon");
    // If any of the five names is no PrefKey, the whole shortcut has no keys, and its row and
    // actions are skipped.
    if (!prefsId || !name || !value || !text || !icon) return std::nullopt;
    return InputShortcutKeys{*prefsId, *name, *value, *text, *icon};
  }
};

// A missing setting reads as an empty string, and empty means "nothing chosen" throughout this
// file.
std::string storedText(const std::string& key) { return prefs().stringForKey(key).value_or(""); }

// The whole text must be one decimal integer: "12" and "-3" read, while "", "12a" and " 12" give
// none.
std::optional<std::int64_t> decimalNumber(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// A display the input shortcuts may target: present (no memento), with a DDC
// controller whose input-source control is not marked unavailable.
bool takesInputShortcuts(const Display& display) {
  // Mementos are rejected first; a display without a DDC controller is rejected too.
  if (display.isMemento) return false;
  auto ddc = ddcController(display);
  return ddc && !ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwareInputSource);
}

// The display chosen under `prefsId` when it may be targeted now.
std::shared_ptr<Display> chosenDisplay(const std::string& prefsId) {
  // An empty prefsId stands for the default display and gives no display without a lookup.
  if (prefsId.empty()) return nullptr;
  auto display = displayWithPrefsId(prefsId);
  return display && takesInputShortcuts(*display) ? display : nullptr;
}

std::optional<platform::Image> dashedCircle() {
  return GUI::symbolImage("circle.dashed", "", GUI::SymbolMode::pane, {}, platform::Font::systemFontSize);
}

const InputSource* defaultSource(std::int64_t value) {
  for (const auto& source : DDC::ddcInputSources())
    if (source.value == value) return &source;
  return nullptr;
}

std::shared_ptr<platform::PopUpButton> popUp(int n, const char* action, double width) {
  auto button = std::make_shared<platform::PopUpButton>(platform::makeRect(0, 0, width, kShortcutRowHeight));
  // The shortcut number travels in the identifier as decimal text and is read back by
  // shortcutNumber.
  button->identifier = std::to_string(n);
  // No target: the pane receives the choice through the responder chain.
  button->action = action;
  return button;
}

void addItem(platform::PopUpButton& button, const std::string& title, std::int64_t tag,
             std::optional<platform::Image> image = std::nullopt) {
  button.addItem(title);
  // The item's tag is what the actions read back through selectedTag.
  button.lastItem()->tag = tag;
  button.lastItem()->image = std::move(image);
}

std::shared_ptr<platform::PopUpButton> displayPopUp(int n, const InputShortcutKeys& keys) {
  auto button = popUp(n, "ddcInputSetDisplay:", kDisplayPopUpWidth);
  // Tag 0 is the default choice, which ddcInputSetDisplay answers by clearing the chosen display.
  addItem(*button, "Default affected display", 0);
  const std::string chosen = storedText(keys.displayPrefsId);
  std::shared_ptr<platform::MenuItem> match;
  for (const auto& display : allDisplays()) {
    if (!takesInputShortcuts(*display)) continue;
    addItem(*button, display->displayedName(), display->tagNumber);
    if (display->prefsId() == chosen) match = button->lastItem();
  }
  // A stored display that is not offered now gets an extra item showing its stored name with tag
  // -1, so the choice stays visible; with nothing stored, the default item is selected.
  if (!match && !chosen.empty()) {
    addItem(*button, storedText(keys.displayName), kAbsentDisplayTag);
    match = button->lastItem();
  }
  button->selectItem(match ? match : button->itemAt(0));
  return button;
}

// An enabled list of "Select input" and the sources, the stored value selected.
void listSources(platform::PopUpButton& button, const std::vector<InputSource>& sources, const std::string& value) {
  addItem(button, "Select input", 0);
  std::shared_ptr<platform::MenuItem> match;
  for (const auto& source : sources) {
    addItem(button, source.description, source.value,
            source.iconName.empty() ? dashedCircle() : platform::imageNamed(source.iconName));
    // Only the first source whose value matches the stored value in decimal text is selected;
    // without a match, "Select input" stays selected.
    if (!match && std::to_string(source.value) == value) match = button.lastItem();
  }
  button.selectItem(match ? match : button.itemAt(0));
}

std::shared_ptr<platform::PopUpButton> inputPopUp(int n, const InputShortcutKeys& keys) {
  auto button = popUp(n, "ddcInputSetValue:", kInputPopUpWidth);
  const std::string chosen = storedText(keys.displayPrefsId);
  const std::string value = storedText(keys.value);
  // A display that can be targeted lists its own sources; a stored but unavailable display shows
  // its stored choice disabled; with no display stored, the general DDC list is offered.
  if (auto display = chosenDisplay(chosen)) {
    listSources(*button, ddcController(*display)->inputSources(), value);
  } else if (!chosen.empty()) {
    // The chosen display cannot be targeted now: what was chosen for it, unchangeable.
    button->isEnabled = false;
    auto number = decimalNumber(value);
    // A stored value that is no number leaves one disabled "Input not selected" item with tag 0.
    if (!number) {
      addItem(*button, "Input not selected", 0);
      return button;
    }
    const InputSource* known = defaultSource(*number);
    std::string title = storedText(keys.valueText);
    // The title prefers the stored text, then the known source's description, then "Input not
    // selected"; the icon likewise falls back to the known source's icon and finally the dashed
    // circle.
    if (title.empty()) title = known ? known->description : "Input not selected";
    std::string icon = storedText(keys.valueIcon);
    if (icon.empty() && known) icon = known->iconName;
    auto image = icon.empty() ? std::nullopt : platform::imageNamed(icon);
    addItem(*button, title, *number, image ? image : dashedCircle());
  } else {
    listSources(*button, DDC::ddcInputSources(), value);
  }
  return button;
}

// The input shortcut number a pop-up names by its identifier; none when it names none.
std::optional<std::int64_t> shortcutNumber(const platform::Object* sender) {
  auto identifier = senderIdentifier(sender);
  return identifier ? decimalNumber(*identifier) : std::nullopt;
}

std::optional<std::int64_t> selectedTag(const platform::Object* sender) {
  const auto* button = dynamic_cast<const platform::PopUpButton*>(sender);
  auto item = button ? button->selectedItem() : nullptr;
  return item ? std::optional(item->tag) : std::nullopt;
}

}  // namespace

void KeyboardViewController::addInputShortcutRows(platform::GridView& grid, double& height) {
  // Each row has its own recorder named "ddcInput" plus the number, and only the first row carries
  // the label.
  for (int n = 1; n <= kInputShortcutCount; ++n) {
    const auto keys = InputShortcutKeys::of(n);
    if (!keys) continue;
    auto choices = platform::GridView::withViews({{displayPopUp(n, *keys), inputPopUp(n, *keys)}});
    choices->rowSpacing = GUI::gridRowSpacing;
    choices->columnSpacing = GUI::gridColumnSpacing;
    choices->column(0)->width = kDisplayPopUpWidth;
    choices->column(1)->width = kInputPopUpWidth;
    choices->column(0)->xPlacement = platform::GridCellPlacement::fill;
    choices->column(1)->xPlacement = platform::GridCellPlacement::fill;
    choices->setFrameSize({kDisplayPopUpWidth + GUI::gridColumnSpacing + kInputPopUpWidth, kShortcutRowHeight});
    auto label = platform::TextField::labelWithString(n == 1 ? "DDC display input:" : "");
    auto recorder = platform::ShortcutRecorder::make("ddcInput" + std::to_string(n));
    grid.addRow({label, choices, recorder})->height = kShortcutRowHeight;
    // Adds the row and its spacing to the height, matching the 21-point row set just above.
    height += kShortcutRowHeight + GUI::gridRowSpacing;
  }
}

void KeyboardViewController::ddcInputSetDisplay(platform::Object* sender) {
  auto n = shortcutNumber(sender);
  auto tag = selectedTag(sender);
  // Number 0 and the absent display's item (tag -1) change nothing and do not rebuild the pane.
  if (!n || !tag || *n == 0 || *tag == kAbsentDisplayTag) return;
  auto keys = InputShortcutKeys::of(*n);
  if (!keys) return;
  // Tag 0 clears the display and its name, going back to the default; any other tag stores the
  // display's prefsId and its shown name, and an unknown tag stores nothing.
  if (*tag == 0) {
    prefs().remove(keys->displayPrefsId);
    prefs().remove(keys->displayName);
  } else if (auto display = displayWithTag(*tag)) {
    prefs().set(keys->displayPrefsId, display->prefsId());
    prefs().set(keys->displayName, display->displayedName());
  }
  rebuildPane();
}

void KeyboardViewController::ddcInputSetValue(platform::Object* sender) {
  auto n = shortcutNumber(sender);
  auto tag = selectedTag(sender);
  if (!n || !tag || *n == 0) return;
  auto keys = InputShortcutKeys::of(*n);
  if (!keys) return;
  // Choosing "Select input" clears the value with its text and icon.
  if (*tag == 0) {
    prefs().remove(keys->value);
    prefs().remove(keys->valueText);
    prefs().remove(keys->valueIcon);
    rebuildPane();
    return;
  }
  const std::string chosen = storedText(keys->displayPrefsId);
  std::vector<InputSource> sources;
  // The sources are picked the same way inputPopUp picks them; when the chosen display cannot be
  // targeted now, nothing is stored.
  if (chosen.empty()) {
    sources = DDC::ddcInputSources();
  } else if (auto display = chosenDisplay(chosen)) {
    sources = ddcController(*display)->inputSources();
  } else {
    rebuildPane();
    return;
  }
  const InputSource* match = nullptr;
  for (const auto& source : sources)
    if (source.value == *tag) {
      match = &source;
      break;
    }
  // The value is stored even when no source matches it, with empty text and icon, so inputPopUp
  // later falls back to the known source or the dashed circle.
  prefs().set(keys->value, *tag);
  prefs().set(keys->valueText, match ? match->description : std::string());
  prefs().set(keys->valueIcon, match ? match->iconName : std::string());
  rebuildPane();
}

}  // namespace orvane
