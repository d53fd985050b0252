// The base class of every control back end of a device: per-control values and
// ranges, the keys the values are stored under, restoring them at start,
// smoothing a change over time, the keyboard step and the neutral test. A back
// end names its controls and overrides the hooks that reach its output.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/control.h"
#include "base/device.h"
#include "base/pref_key.h"
#include "base/token.h"

namespace orvane {

class ControllerSlider;

// What setValue may be handed: a switch state, a number, or something else
// (a text), which a toggle control refuses.
using ControlInput = std::variant<bool, float, std::string>;
// What getValue answers: a switch state for a toggle control, else a number.
using ControlValue = std::variant<bool, float>;
enum class ControlValueType { boolean, number };

// What a controller holds for one of its controls. Each number is empty until
// the back end or a change sets it.
struct ControlRecord {
  std::optional<float> value{};         // the target of every change
  std::optional<float> seekerValue{};   // what is on the output while smoothing moves it
  std::optional<float> minValue{};
  std::optional<float> maxValue{};
  std::optional<float> neutralValue{};  // leaves the picture unchanged; the target without a value
  std::optional<float> startingValue{};
  // The symbols of the control's slider icon, plain and pressed.
  std::optional<std::string> icon{};
  std::optional<std::string> iconPressed{};
  std::shared_ptr<ControllerSlider> slider{};
};

class Controller : public std::enable_shared_from_this<Controller> {
 public:
  // The fixed class name of the base; each back end gives its own.
  static constexpr std::string_view kClassName = "Controller";

  Controller();
  virtual ~Controller();
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // The device that owns this controller through its map.
  std::weak_ptr<Device> device;
  // One record for each control that has one.
  std::map<Control, ControlRecord> records;
  // The control's record, made (empty) when it has none.
  ControlRecord& record(Control control) { return records[control]; }
  // The control's record; an empty one when it has none (nothing is made).
  const ControlRecord& recordOf(Control control) const;
  // Numbers the running smoothing sequence; empty when none runs.
  const std::shared_ptr<Token> seekerToken;
  bool smoothingEnabled = true;
  bool disregardMinMaxValues = false;

  // The class name in this controller's settings keys ("Apple", "DDC", ...).
  virtual std::string_view className() const { return kClassName; }
  // The controls this back end handles; the ones it smooths; the on/off switches.
  virtual const std::vector<Control>& supportedControls() const;
  virtual const std::vector<Control>& smoothedControls() const;
  virtual const std::vector<Control>& toggleControls() const;
  virtual bool isAvailable() const { return true; }

  // The value (or seeker value) clamped to the control's range unless the range
  // is disregarded; else the neutral value; else 0.
  virtual float effectiveValue(Control control) const;
  virtual float effectiveSeekerValue(Control control) const;

  // The control's value key: control + "-" + class text + the device's prefsId.
  virtual std::string prefsKey(Control control) const;
  // Settings scoped to a control: key + "@2:" + prefsKey(control) + "-".
  virtual bool prefExists(PrefKey key, Control control) const;
  virtual float prefsFloat(PrefKey key, Control control) const;
  virtual bool prefsBool(PrefKey key, Control control) const;
  virtual void setPrefsInteger(std::int64_t integer, PrefKey key, Control control);
  virtual bool hasStoredValue(Control control) const;
  // The stored number; empty when nothing (or something that is not a number) is stored.
  virtual std::optional<float> storedValue(Control control) const;
  virtual void removeStoredValues();

  // Applies the stored value (or, when settings are not restored, stores the
  // current one); whether a stored value was applied.
  virtual bool restoreValue(Control control);
  virtual void restoreValues();

  // How a change reaches the output: smoothed over time (where smoothing is
  // on), or at once.
  enum class Transition { smoothed, instant };
  // Sets a control's value, stores it and sends it on; without a value the
  // current one is applied again. False when refused.
  virtual bool setValue(std::optional<Control> control, std::optional<ControlInput> input,
                        Transition transition = Transition::smoothed);
  virtual std::optional<ControlValue> getValue(Control control) const;
  virtual std::optional<ControlValue> getTypedValue(Control control, ControlValueType type) const;
  // getTypedValue as a number.
  std::optional<float> floatValue(Control control) const;
  // Flips a toggle control; the new state (false for any other control).
  virtual bool toggle(Control control);
  // One-shot commands and raw switch values; only the DDC back end has them.
  virtual bool trigger(Control control) { return false; }
  virtual bool sendCommand(Control control, std::uint16_t raw) { return false; }

  // Copies values into seeker values (one control, or all) and, unless
  // skipSeek, applies them at once.
  virtual void syncSeekerToValue(std::optional<Control> control, bool skipSeek = false);
  // After a wake: a change made while the screens slept to a control whose
  // output it never reached (see heldWhileAsleep) is taken back, unless
  // something set the control since: its value goes back to what it was
  // before the first such change, the settings to what they held then, and
  // its slider shows it. Where the sleep stopped a ramp short of that value,
  // resumeSeekStoppedBySleep takes the output the rest of the way.
  void takeBackChangesMadeAsleep();
  // At the sleep: a seek under way stops where it is (its next step is
  // refused). Were it let run to a wake before its next step, the wake's
  // pending pass would keep its writes from a monitor.
  virtual void stopSeekForSleep();
  // After a wake, once the outputs take values again: a seek the sleep
  // stopped goes on to the control's value, so the output ends where the
  // slider and the settings are.
  void resumeSeekStoppedBySleep();
  // One smoothing step (all the way when instant); token -1 starts a new sequence.
  virtual void seek(Transition transition, std::int64_t token);
  virtual void didFinishSeeking() {}
  // Whether a smoothed control (the given one, or any) is still away from its target.
  virtual bool isSeeking(std::optional<Control> control = std::nullopt) const;
  // The output hooks.
  virtual void applySeekerValues() {}
  virtual void applyValue(Control control) {}
  virtual bool resetToNeutral() { return false; }
  // The keyboard step; whether the value changed. A fine step is a quarter of
  // a normal one; a silent step shows no OSD.
  enum class StepDirection { down, up };
  enum class StepSize { normal, fine };
  enum class StepFeedback { shown, silent };
  virtual bool stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback);
  virtual bool isAtNeutral() const;
  virtual void refresh() {}

  // The smoothing rule: a quarter of the remaining distance every kSeekInterval
  // seconds until within kSeekTolerance of the target.
  static constexpr float kSeekFraction = 0.25f;
  static constexpr double kSeekInterval = 0.04;
  static constexpr float kSeekTolerance = 0.005f;
  // Dimming restored at start never goes below this unless full dimming may be restored.
  static constexpr float kRestoreDimmingFloor = 0.15f;

 protected:
  // Whether a change of the control made while the screens sleep stays off
  // the output: a smoothed control's does (its seek stops at once then).
  virtual bool heldWhileAsleep(Control control) const { return isSmoothed(control); }
  // Notes, when a seek is under way (a sequence runs, or an output is short
  // of its target), that the sleep stops it; whether one was.
  bool noteSeekStoppedBySleep();
  // Writes the number under prefsKey(control).
  void storeValue(Control control, float number);
  // The same for a value read from the hardware: the first, where none is
  // stored, is no change of the run's (a settings file met later keeps its own).
  void storeReading(Control control, float number);
  bool isSupported(Control control) const;
  bool isSmoothed(Control control) const;
  bool isToggle(Control control) const;

 private:
  // Notes a change of the control to `next` made while the screens sleep,
  // when its output does not take it.
  void noteChangeWhileAsleep(Control control, float next);
  // Whether smoothing may move the controls of this device at all.
  bool smoothingAllowed() const;
  float seekTarget(Control control) const;
  std::string devicePrefsId() const;

  // The changes made while the screens sleep that the output did not take,
  // per control: the value the control had before the first and what the
  // settings held then (none: nothing), and the value the last one left.
  struct AsleepChange {
    float before = 0;
    std::optional<float> stored;
    float left = 0;
  };
  std::map<Control, AsleepChange> asleepChanges_;
  // The sleep stopped a seek under way.
  bool seekStoppedBySleep_ = false;
};

// The first controller in the device's map that is a T; empty when none is.
template <class T>
std::shared_ptr<T> firstController(const Device& device) {
  for (const auto& [control, controller] : device.controller)
    if (auto typed = std::dynamic_pointer_cast<T>(controller)) return typed;
  return nullptr;
}

// For every entry of `snapshot` (a copy of the device's map the caller took)
// whose controller is a T, removes that control's entry from the device's map.
template <class T>
void removeControllersOfType(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device) {
  for (const auto& [control, controller] : snapshot)
    if (std::dynamic_pointer_cast<T>(controller)) device.controller.erase(control);
}

}  // namespace orvane
