// The Keyboard pane: how the app takes the Apple keyboard's brightness and
// audio keys, which displays keyboard commands reach, one recorder per named
// shortcut in a grid grouped by topic, and the five shortcuts that switch a
// display's input over DDC (each with its display and its input).
#pragma once

#include <string>
#include <vector>

#include "keyboard/shortcut_name.h"
#include "settings/pane_view_controller.h"

namespace orvane {

// One line of the shortcut grid.
struct KeyboardRow {
  // The group title, on the first row of a group only.
  std::string category;
  // What the shortcut does.
  std::string label;
  // The shortcut whose combination the row's recorder edits.
  ShortcutName name = ShortcutName::none;
  // A separator line follows the row.
  bool separatorAfter = false;
};

// The shortcut rows in pane order, in the four lists the pane places apart:
// video (1-13), audio and the first display-mode rows (14-20), the rest of
// display mode to rotation (21-37), connection to application (38-75).
const std::vector<KeyboardRow>& keyboardRowsA();
const std::vector<KeyboardRow>& keyboardRowsB();
const std::vector<KeyboardRow>& keyboardRowsC();
const std::vector<KeyboardRow>& keyboardRowsD();

class KeyboardViewController : public PaneViewController {
 public:
  // The input shortcuts ddcInput1 to ddcInput5.
  static constexpr int kInputShortcutCount = 5;

  KeyboardViewController() : PaneViewController("Keyboard", "Keyboard", "keyboard") {}
  std::string kind() const override { return "keyboardViewController"; }

  void rebuildPane() override;
  // Adds a row's category, label and recorder (and its separator); adds its height.
  void addShortcutRow(const KeyboardRow& row, platform::GridView& grid, double& height);
  void addShortcutRows(const std::vector<KeyboardRow>& rows, platform::GridView& grid, double& height);
  // The rows of the five input shortcuts, each with its display and input pop-ups.
  void addInputShortcutRows(platform::GridView& grid, double& height);

  // Actions.
  void radioButtonWithSetupMediaKeys(platform::Object* sender);
  void togglePreference(platform::Object* sender);
  void togglePreferenceWithSetupMediaKeys(platform::Object* sender);
  void ddcInputSetDisplay(platform::Object* sender);
  void ddcInputSetValue(platform::Object* sender);
  const ActionTable& actionTable() const override;
};

}  // namespace orvane
