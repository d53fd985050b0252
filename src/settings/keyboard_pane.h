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
// the video adjustments (rows 1-13, before the input shortcuts); audio and the
// resolution steps (14-20, before the note on how those steps work); the other
// display-mode shortcuts, favourites and rotation (21-37, before the rotation
// settings); connection, power, dummies, streams, night shift and quitting the
// application (38-75).
const std::vector<KeyboardRow>& videoShortcutRows();
const std::vector<KeyboardRow>& audioAndResolutionStepShortcutRows();
const std::vector<KeyboardRow>& modeAndRotationShortcutRows();
const std::vector<KeyboardRow>& connectionToApplicationShortcutRows();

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
