// Global-shortcut library stand-in, its recorder control: one view per
// shortcut name (its identifier is the name) showing the combination recorded
// under the name ("⌃⌥B") or the prompt "Record Shortcut". A click makes it the
// first responder of its window and it records the next key combination typed
// there through GlobalShortcuts::setShortcut, so the handlers registered
// under the name run for it at once; while it records, the library's hot keys
// are paused (in its key window) so that a combination already in use is
// recorded rather than run. Escape ends the recording and keeps what was
// recorded before; a key without Command, Option or Control is not taken
// unless it is a function key. The clear button inside it (identifier: the
// name followed by ".clear", shown while something is recorded) removes the
// recording. It tells nobody of a change. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/input/shortcuts.h"
#include "platform/widgets/button.h"

namespace platform {

class ShortcutRecorder : public Button {
 public:
  static constexpr double kWidth = 160;
  static constexpr double kHeight = 21;
  static constexpr char kPrompt[] = "Record Shortcut";
  static constexpr char kRecordingPrompt[] = "Type Shortcut";

  // A recorder of the name, showing what is recorded under it now.
  static std::shared_ptr<ShortcutRecorder> make(const std::string& shortcutName);
  std::string kind() const override { return "shortcutRecorder"; }

  const std::string& shortcutName() const { return name_; }
  bool isRecording() const { return recording_; }
  const std::shared_ptr<Button>& clearButton() const { return clear_; }
  // Shows the recording stored under the name now.
  void refresh();

  // The text of a combination as the recorder shows it: the modifiers as
  // ⌃⌥⇧⌘, then the key ("⌃⌥B", "⌘F1").
  static std::string displayText(const Shortcut& shortcut);

  bool acceptsFirstResponder() const override { return true; }
  bool resignFirstResponder() override;
  // While recording, a Command or Control combination is taken here before
  // any other view sees it as a key equivalent.
  bool performKeyEquivalent(const WidgetEvent& event) override;
  void keyDown(const WidgetEvent& event) override;
  const ActionTable& actionTable() const override;
  ~ShortcutRecorder() override;

 private:
  explicit ShortcutRecorder(std::string shortcutName);
  void startRecording(Object* sender);
  void clearShortcut(Object* sender);
  // Records the event's combination; false when the recorder does not take it.
  bool take(const WidgetEvent& event);
  void stopRecording();

  std::string name_;
  bool recording_ = false;
  std::shared_ptr<Button> clear_;
};

}  // namespace platform
