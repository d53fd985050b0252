// The one keyboard object: the named shortcuts (registered with the shortcut
// library while the status menu is closed, matched by key code while it is
// open), the repeat loop of held repeatable shortcuts, and the media keys.
// The application core holds it for the life of the process; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/token.h"
#include "controls/controller.h"
#include "keyboard/carbon_local_event_monitor.h"
#include "keyboard/shortcut_name.h"
#include "keyboard/presslane.h"
#include "platform/input/events.h"
#include "platform/widgets/object.h"

namespace orvane {

// One unit of the system's "InitialKeyRepeat" and "KeyRepeat" as the repeat loop counts it.
inline constexpr double kKeyRepeatUnit = 0.014;
inline constexpr double kInitialKeyRepeatFloor = 15;  // units
inline constexpr double kKeyRepeatFloor = 2;          // units
// A hold performs at most this many steps after its first one.
inline constexpr std::int64_t kKeyRepeatStepLimit = 100;

// Who runs a step: the repeat loop of a held shortcut, or the menu-open matcher.
enum class StepSource { repeatLoop, localMatcher };

class Display;

// Whether a command acts on the built-in display alone, and on every external display.
enum class BuiltInOnly { no, yes };
enum class AllDisplays { no, yes };

// What a keyboard command aims at, as the settings and its modifiers choose:
// the display under the pointer or the main screen's (each with the displays
// that mirror it and the one its full-screen stream fills), the built-in
// display, every display but the built-in one and the app's own virtual
// displays (a virtual display another program made counts), every display,
// or (volume and mute) the displays named like the audio output device.
enum class KeyboardTarget { underPointer, mainScreen, builtIn, allButBuiltIn, all, audioDeviceName };
// Whether a target list leaves out the displays whose "Keyboard control
// affects this display" is off, as every command's does, or keeps them (to
// tell which displays the setting left out).
enum class DisabledDisplays { leftOut, kept };

// A step's direction and size, as the controllers take them.
using StepDirection = Controller::StepDirection;
using StepSize = Controller::StepSize;
// When a volume step's feedback sound plays: at once, or when the held key is released.
enum class FeedbackSound { atRelease, now };

// A stepping name's entry in the keyboard's step table.
struct StepCommand;

// An object of the kit as well: it is the sender of the terminate request it makes.
class Keyboard : public PresslaneDelegate, public platform::Object, public std::enable_shared_from_this<Keyboard> {
 public:
  Keyboard();
  ~Keyboard() override = default;
  std::string kind() const override { return "keyboard"; }

  double initialKeyRepeat = kInitialKeyRepeatFloor * kKeyRepeatUnit;
  double keyRepeat = kKeyRepeatFloor * kKeyRepeatUnit;
  std::int64_t keyRepeatCount = 0;
  ShortcutName currentCommand = ShortcutName::none;
  bool isFirstKeypress = false;
  std::int64_t currentEventId = 0;
  bool isHold = false;
  bool shouldPlayVolumeChangedSound = false;
  std::shared_ptr<CarbonLocalEventMonitor> carbonEventMonitor;
  std::shared_ptr<Presslane> presslane;
  std::int64_t resolutionChangeAmount = 0;
  Token resolutionToken;
  std::int64_t resolutionChangeStickCounter = 0;
  // A resolution step switches this long after its newest press.
  static constexpr double kResolutionSwitchDelay = 1.0;
  // When the switch the newest resolution step scheduled falls due (seconds
  // since the reference date); none once it has run.
  std::optional<double> resolutionSwitchDue;
  // The shortcuts whose press the app dropped because its keyboard commands
  // were suspended (asleep, or a display pass pending), counted, and the last
  // of them: a press that did nothing, as the person at the keys meets it.
  std::uint64_t droppedShortcuts = 0;
  ShortcutName lastDroppedShortcut = ShortcutName::none;

  // The keys the settings ask the media-key tap to take, read from them on every call.
  std::vector<MediaKey> mediaKeysToWatch() const;
  // Rebuilds the media-key tap for the keys the settings ask for.
  virtual void setupMediaKeys();
  // A media key the tap took (main thread): a pane, a step, mute, or the sound at release.
  void handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers) override;
  // Option alone on a press opens the Sound or Displays settings pane; whether one opened.
  bool openSystemPreferencePane(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers);
  // Toggles mute on every audio target display.
  virtual void toggleMute();

  // The displays a command acts on, read from the settings on every call.
  std::vector<std::shared_ptr<Display>> targetDisplays(BuiltInOnly builtInOnly, AllDisplays all,
                                                       DisabledDisplays disabled = DisabledDisplays::leftOut) const;
  std::vector<std::shared_ptr<Display>> audioTargetDisplays(DisabledDisplays disabled = DisabledDisplays::leftOut) const;
  // What those lists aim at.
  KeyboardTarget videoTarget(BuiltInOnly builtInOnly, AllDisplays all) const;
  KeyboardTarget audioTarget() const;
  // What a media key pressed with these modifiers aims at, and its displays:
  // a brightness key the video target (Control picks the built-in display,
  // Control and Command every external one), a volume key or mute the audio
  // target; none for another key.
  std::optional<KeyboardTarget> mediaKeyTarget(MediaKey key, std::optional<std::uint64_t> modifiers) const;
  std::vector<std::shared_ptr<Display>> mediaKeyTargetDisplays(MediaKey key, std::optional<std::uint64_t> modifiers,
                                                               DisabledDisplays disabled) const;
  // What a shortcut's command aims at, and its displays: a brightness,
  // contrast, gamma or colour-temperature step, a display controller's reset
  // and an input with no display stored for it the video target, a volume
  // step and mute the audio target, and the commands that act on the display
  // under the pointer alone (a resolution, a rotation, the main screen,
  // power, backlight, HDR) that display; none for a command that aims at no
  // display of these (night shift, streams, virtual displays, the swap of
  // identical displays), nor for an input stored for a display, whose
  // displays are that one alone.
  std::optional<KeyboardTarget> shortcutTarget(ShortcutName name) const;
  std::vector<std::shared_ptr<Display>> shortcutTargetDisplays(ShortcutName name, DisabledDisplays disabled) const;
  // The prefsId of the display stored for the input shortcut ddcInput<n>
  // (n is 1 ... 5); empty when none is stored.
  static std::string inputShortcutPrefsId(int n);
  // The displays ddcInput<n> switches: the display stored for it, else the
  // keyboard target displays.
  std::vector<std::shared_ptr<Display>> inputShortcutDisplays(int n, DisabledDisplays disabled) const;
  // Whether the media-key tap takes the volume keys and mute.
  bool audioKeysNeeded() const;
  // Registers a key-down handler for every name and a key-up handler for every
  // repeatable one (116 in all), after removing every handler the library
  // holds, so that passes and menu closings never register a name twice.
  virtual void registerShortcuts();
  // The repeat loop: a repeatable name's key went down or up.
  virtual void keyDown(ShortcutName name);
  virtual void keyUp();
  virtual void repeatCommand(ShortcutName name, std::int64_t eventId);

  // The step commands.
  virtual void changeBrightness(StepDirection direction, StepSize size, BuiltInOnly builtInOnly, AllDisplays all);
  virtual void changeContrast(StepDirection direction, StepSize size);
  virtual void changeGamma(StepDirection direction);
  virtual void changeTemperature(StepDirection direction);
  virtual void changeBlueLight(StepDirection direction);
  // Whether the volume feedback sound is due.
  virtual bool changeVolume(StepDirection direction, StepSize size, FeedbackSound sound);
  // One resolution step of the display under the pointer (applyToken 0), or
  // the debounced switch that the step with that token scheduled.
  virtual void changeResolution(int direction, std::int64_t applyToken = 0);
  // Stream crops: kind "fullScreen" or "pip", field "Width", "Height",
  // "OriginX" or "OriginY"; the crop toggle.
  virtual void changeStreamPartial(const std::string& kind, const std::string& field, double direction);
  void togglePartial(const std::string& kind);
  virtual void quitApp();

  // One-shot display shortcuts.
  void resetDisplayController();
  void selectDDCInput(int n);
  void powerOff();
  void setBacklight(bool on);
  void setMainScreen();
  void swapIdenticalDisplays();
  void rotate(std::uint32_t degrees);
  void toggleHDR();
  void resolutionDefault();
  void resolutionNative();
  void resolutionNativeHiDPI();
  void resolutionPrevious();
  void resolutionFavorite(int n);
  void toggleLowResolution();

  // One-shot virtual-display, streaming and colour shortcuts.
  void disconnectDummyWithMouse();
  void reconnectDummyWithMouse();
  void connectAllDummies();
  void disconnectAllDummies();
  void reconnectConnectedDummies();
  void logDisplayConnectionShortcut(const std::string& message);
  void stopAllStreaming();
  void toggleHideAllStreaming();
  void togglePauseStreaming();
  void startStopPIPWindow();
  void toggleBlueLight();
  void toggleTrueTone();

  // The local key matcher of the open menu: runs the step of the first name
  // (in matcher order) whose recorded key code is the event's; whether one ran.
  bool handleLocalKeyEvent(const platform::Event& event);

  // From a name to its command: a stepping name's entry of the step table
  // (what it changes, which way, by how much), or what a one-shot name's
  // key-down handler runs.
  void perform(ShortcutName name, StepSource source);

 protected:
  // Whether keyboard commands are suspended now (see keyboardCommandsSuspended);
  // when they are, the press of the shortcut being performed is counted as dropped.
  bool dropsCommandNow();

 private:
  void performCommand(ShortcutName name, StepSource source);
  void performStep(const StepCommand& step, StepSource source);
  // The shortcut whose press is being performed; none outside a press.
  ShortcutName performing_ = ShortcutName::none;
  // Switches the display under the pointer to a resolution command's mode and
  // runs the aftermath of a keyboard mode switch.
  void switchToMode(Display& display, std::int64_t modeNumber);
};

// Whether the app is asleep or a display reconfiguration is pending (keyboard
// commands do nothing then).
bool keyboardCommandsSuspended();

}  // namespace orvane
