// The one keyboard object: the named shortcuts (registered with the shortcut
// library while the status menu is closed, matched by key code while it is
// open), the repeat loop of held repeatable shortcuts, and the media keys.
// The application core holds it for the life of the process; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/token.h"
#include "keyboard/carbon_local_event_monitor.h"
#include "keyboard/shortcut_name.h"
#include "keyboard/presslane.h"
#include "platform/input/events.h"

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

class Keyboard : public PresslaneDelegate, public std::enable_shared_from_this<Keyboard> {
 public:
  Keyboard();
  ~Keyboard() override = default;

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

  // Rebuilds the media-key tap for the keys the settings ask for.
  virtual void setupMediaKeys();
  // A media key the tap took (main thread): a pane, a step, mute, or the sound at release.
  void handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers) override;
  // Option alone on a press opens the Sound or Displays settings pane; whether one opened.
  bool openSystemPreferencePane(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifiers);
  // Toggles mute on every audio target display.
  virtual void toggleMute();

  // The displays a command acts on, read from the settings on every call.
  std::vector<std::shared_ptr<Display>> targetDisplays(BuiltInOnly builtInOnly, AllDisplays all) const;
  std::vector<std::shared_ptr<Display>> audioTargetDisplays() const;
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
  virtual void changeBrightness(bool up, bool fine, bool builtInOnly, bool all);
  virtual void changeContrast(bool up, bool fine);
  virtual void changeGamma(bool up);
  virtual void changeTemperature(bool up);
  virtual void changeBlueLight(bool up);
  // Whether the volume feedback sound is due.
  virtual bool changeVolume(bool up, bool fine, bool playSoundNow);
  virtual void changeResolution(int direction);
  virtual void changeStreamPartial(const std::string& kind, const std::string& field, double direction);
  virtual void quitApp();

  // The local key matcher of the open menu: runs the step of the first name
  // (in matcher order) whose recorded key code is the event's; whether one ran.
  bool handleLocalKeyEvent(const platform::Event& event);

  // The one table from a name to its command: a repeatable name's step, or
  // what a one-shot name's key-down handler runs.
  void perform(ShortcutName name, StepSource source);

 protected:
  // One-shot commands not built yet log their name as their key-down does.
  virtual void oneShot(ShortcutName name, const std::string& arguments = "");
};

// Whether the app is asleep or a display reconfiguration is pending (keyboard
// commands do nothing then).
bool keyboardCommandsSuspended();

}  // namespace orvane
