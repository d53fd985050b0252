/*
 * The recorder button: its own action makes it the first responder and the one recording recorder,
 * and the next key event it takes is stored through GlobalShortcuts::setShortcut. A file-wide
 * Recording record holds that recorder and the key just recorded. The filter installed for the hot
 * keys reads this record to decide whether a key goes to the recorder instead of the hot keys.
 * Keys reach take() either as key equivalents or through keyDown. Taking one resigns first
 * responder and calls stopRecording, and refresh then rebuilds the title and the clear button from
 * what is stored.
 */
#include "platform/widgets/shortcut_recorder.h"

#include "platform/core/detail/reset_hooks.h"
#include "platform/input/detail/shortcut_keys.h"
#include "platform/input/events.h"
#include "platform/widgets/application.h"
#include "platform/widgets/window.h"

namespace platform {
namespace {

constexpr char kRecordAction[] = "recordShortcut:";
constexpr char kClearAction[] = "clearShortcut:";
constexpr std::uint16_t kEscapeKeyCode = 53;
constexpr double kClearButtonSide = 14;

// Declared ahead of Recording because Recording's constructor installs it as the hot-key filter.
bool recorderTakesKey(int carbonKeyCode, bool released);

// The recorder recording now (at most one records at a time), and the key
// last recorded while it is still down.
struct Recording {
  ShortcutRecorder* recorder = nullptr;
  // Set when a combination is recorded, so that the key's release is also kept from the hot keys;
  // cleared by the filter at that release.
  std::optional<int> heldKey;
  Recording() {
    // Until a recorder records, it takes no key from the hot keys.
    input_detail::setShortcutRecorderKeyFilter(&recorderTakesKey);
    // A reset leaves no recorder recording and no held key.
    core_detail::registerResetHook("widgets.shortcut_recorder", [this] {
      recorder = nullptr;
      heldKey.reset();
    });
  }
};

// Built on first use, and the filter is installed only then, once.
Recording& recording() {
  static Recording r;
  return r;
}

// The held key's release is checked before anything else, so it is taken even after recording has
// stopped: after ⌘B is recorded, B's key-up returns true once and clears heldKey. Otherwise a key
// is taken only while a recorder records and is the first responder of the key window.
bool recorderTakesKey(int carbonKeyCode, bool released) {
  if (released && recording().heldKey == carbonKeyCode) {
    recording().heldKey.reset();
    return true;
  }
  auto* recorder = recording().recorder;
  if (!recorder || !recorder->isRecording()) return false;
  auto* window = recorder->window();
  return window && window->isKeyWindow() && window->firstResponder() == recorder;
}

}  // namespace

ShortcutRecorder::ShortcutRecorder(std::string shortcutName) : name_(std::move(shortcutName)) {}

std::shared_ptr<ShortcutRecorder> ShortcutRecorder::make(const std::string& shortcutName) {
  // Plain new because the constructor is private, out of std::make_shared's reach.
  std::shared_ptr<ShortcutRecorder> recorder(new ShortcutRecorder(shortcutName));
  recorder->identifier = shortcutName;
  recorder->setFrame(makeRect(0, 0, kWidth, kHeight));
  recorder->action = kRecordAction;
  // With itself as target, a click's action resolves through actionTable to startRecording.
  recorder->setTarget(recorder);
  auto clear = Button::withImage(Image::symbol("xmark.circle.fill", "Clear"), kClearAction);
  clear->identifier = shortcutName + ".clear";
  clear->isBordered = false;
  // Right-aligned 4 points from the edge and centred across: with 160 by 21 and side 14 the button
  // sits at (142, 3.5).
  clear->setFrame(
      makeRect(kWidth - kClearButtonSide - 4, (kHeight - kClearButtonSide) / 2, kClearButtonSide, kClearButtonSide));
  clear->setTarget(recorder);
  recorder->clear_ = clear;
  recorder->addSubview(clear);
  // Shows the stored combination or the prompt, and hides the clear button when nothing is stored.
  recorder->refresh();
  return recorder;
}

ShortcutRecorder::~ShortcutRecorder() {
  // The filter reads this pointer, so it must not outlive the recorder.
  if (recording().recorder == this) recording().recorder = nullptr;
}

const Responder::ActionTable& ShortcutRecorder::actionTable() const {
  static const ActionTable table = {
      {kRecordAction, handler(&ShortcutRecorder::startRecording)},
      {kClearAction, handler(&ShortcutRecorder::clearShortcut)},
  };
  return table;
}

// Modifiers always come out in the order control, option, shift, command, whatever order the bits
// have; Control+Option+B gives "⌃⌥B".
std::string ShortcutRecorder::displayText(const Shortcut& shortcut) {
  std::string text;
  if (shortcut.carbonModifiers & CarbonModifier::control) text += "\u2303";
  if (shortcut.carbonModifiers & CarbonModifier::option) text += "\u2325";
  if (shortcut.carbonModifiers & CarbonModifier::shift) text += "\u21E7";
  if (shortcut.carbonModifiers & CarbonModifier::command) text += "\u2318";
  return text + input_detail::keyDisplayName(static_cast<std::uint16_t>(shortcut.carbonKeyCode));
}

void ShortcutRecorder::refresh() {
  auto recorded = GlobalShortcuts::shortcut(name_);
  // While recording, the prompt replaces the stored text, but the clear button still follows what
  // is stored.
  if (recording_)
    title = kRecordingPrompt;
  else
    title = recorded ? displayText(*recorded) : kPrompt;
  clear_->setHidden(!recorded);
  setNeedsDisplay();
}

void ShortcutRecorder::startRecording(Object*) {
  auto* w = window();
  // The window must grant first responder first; without a window, or on refusal, nothing changes.
  if (!w || !w->makeFirstResponder(this)) return;
  // Stopping any other recorder keeps at most one recording.
  if (auto* other = recording().recorder; other && other != this) other->stopRecording();
  recording().recorder = this;
  recording_ = true;
  refresh();
}

void ShortcutRecorder::stopRecording() {
  // The shared pointer is cleared even when not recording; redraw happens only if it was.
  if (recording().recorder == this) recording().recorder = nullptr;
  if (!recording_) return;
  recording_ = false;
  refresh();
}

bool ShortcutRecorder::resignFirstResponder() {
  // Losing first responder in any way ends the recording; resigning is never refused.
  stopRecording();
  return true;
}

void ShortcutRecorder::clearShortcut(Object*) {
  GlobalShortcuts::setShortcut(name_, std::nullopt);
  stopRecording();
  // Needed because stopRecording refreshes only a recorder that was recording.
  refresh();
}

// While recording, every key-down is swallowed (true); false only when not recording.
bool ShortcutRecorder::take(const WidgetEvent& event) {
  if (!recording_) return false;
  const int modifiers = input_detail::carbonModifiers(event.modifierFlags);
  if (event.keyCode == kEscapeKeyCode && modifiers == 0) {
    // Resigning first responder stops recording through resignFirstResponder; the stored shortcut
    // stays unchanged.
    if (auto* w = window()) w->makeFirstResponder(nullptr);
    stopRecording();
    return true;
  }
  // A plain key (Shift aside) would be taken from all typing: only the function keys go alone.
  const int needed = CarbonModifier::command | CarbonModifier::option | CarbonModifier::control;
  // Shift+A is swallowed and recording goes on; Option+A is recorded.
  if (!(modifiers & needed) && !input_detail::isFunctionKey(event.keyCode)) return true;
  GlobalShortcuts::setShortcut(name_, Shortcut{event.keyCode, modifiers});
  // Keeps the key's release from reaching the hot keys that now include it.
  recording().heldKey = event.keyCode;
  if (auto* w = window()) w->makeFirstResponder(nullptr);
  // Covers the case of no window, where resigning did not happen.
  stopRecording();
  return true;
}

bool ShortcutRecorder::performKeyEquivalent(const WidgetEvent& event) {
  // Only key-downs while this recorder is first responder are taken here; the rest get the
  // button's handling.
  if (recording_ && event.type == WidgetEventType::keyDown) {
    auto* w = window();
    if (w && w->firstResponder() == this) return take(event);
  }
  return Button::performKeyEquivalent(event);
}

void ShortcutRecorder::keyDown(const WidgetEvent& event) {
  // Keys not taken fall through to the button.
  if (event.type == WidgetEventType::keyDown && take(event)) return;
  Button::keyDown(event);
}

}  // namespace platform
