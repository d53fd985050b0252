// The DDC/CI back end of an external monitor: maps control values to raw VCP
// values and back, coalesces writes per control on its own "Write DDC queue"
// and sends them on the one process-wide "Global DDC queue", reads and restores
// the monitor's values at start, and switches its backlight, power and input.
// Writes never block the caller; reads wait on the global queue.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/controller.h"
#include "controls/ddc_command.h"
#include "controls/intel_i2c.h"
#include "platform/core/dispatch.h"

namespace orvane {

class AppState;
class Display;

// How a monitor is muted: the integer stored under "ddcMethodForMute", in the
// order the writes go out. A stored value that is none of these mutes as muteOnly.
enum class DDCMuteMethod : std::int64_t {
  lowestVolumeThenMute = 0,
  lowestVolumeOnly = 1,
  muteThenLowestVolume = 2,
  muteOnly = 3,
};

// How a monitor is unmuted: the integer stored under "ddcMethodForUnmute", in
// the order the writes go out. A stored value that is none of these unmutes as
// unmuteOnly.
enum class DDCUnmuteMethod : std::int64_t {
  unmuteThenVolume = 0,
  volumeOnly = 1,
  volumeThenUnmute = 2,
  unmuteOnly = 3,
};

class DDC : public Controller {
 public:
  static constexpr std::string_view kClassName = "DDC";
  // In the coalescing maps: no value is pending (so 65535 itself is never queued).
  static constexpr std::uint16_t kNothingPending = 65535;
  // The MCCS power-mode values the switches default to.
  static constexpr std::uint16_t kBacklightOnValue = 1;
  static constexpr std::uint16_t kBacklightOffValue = 4;
  static constexpr std::uint16_t kPowerOffValue = 5;
  static constexpr std::int64_t kDefaultBacklightCoolOffMilliseconds = 2000;

  // One input of the monitor as the menus and panes offer it.
  struct InputSource {
    std::int16_t value = 0;    // sent to the input-select code
    std::string description;   // the name shown
    std::int64_t priority = 0; // menu group; 0 keeps it out of the menu
    std::string iconName;      // an input icon asset name, or empty
    bool operator==(const InputSource&) const = default;
  };

  // A new controller for the display with its ten controls, icons, neutral
  // values and sliders; nothing is sent and nothing restored.
  static std::shared_ptr<DDC> make(const std::shared_ptr<Display>& display);
  ~DDC() override;

  // The one queue on which every queued write and every read of every monitor runs.
  static platform::Queue globalDDCQueue();
  // The controls this back end serves, `none` first.
  static const std::vector<Control>& controlList();
  // The default VCP command of each control that has one.
  static const std::map<Control, DDCCommand>& ddcDefaultCommands();
  // The exponent applied to a normalised value for each skew setting -10...10.
  static const std::map<int, float>& ddcSkewExponents();
  // The 31 inputs offered when a display has no custom list.
  static const std::vector<InputSource>& ddcInputSources();

  // Guards the two maps below: barrier blocks write them, synchronous blocks read them.
  const platform::Queue writeDDCQueue;
  std::map<Control, std::uint16_t> writeDDCNextValue;       // newest raw value requested per control
  std::map<Control, std::uint16_t> writeDDCLastSavedValue;  // raw value last taken for sending per control
  std::atomic<bool> intelDDC{false};                        // the display's I2C service was found
  // The display's I2C service as the last pass found it. Writes run on the
  // "Global DDC queue" while a pass may replace the display's own record on the
  // main thread, so the controller keeps a guarded copy of its own.
  void setServicePort(const std::optional<IntelService>& service);
  std::optional<IntelService> servicePort() const;
  bool restoreCompleted = false;
  // Serialises the background backlight switching of this controller.
  const std::shared_ptr<platform::Semaphore> backlightSemaphore;

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  const std::vector<Control>& smoothedControls() const override;
  const std::vector<Control>& toggleControls() const override;
  bool isAvailable() const override { return intelDDC; }

  // Trusts, reads or rewrites the monitor's values as "ddcRestoreMode" says; once per controller.
  virtual void restore();
  // (on, off) raw values of a switch: the stored low and high values, else 1 and 2.
  virtual std::pair<std::uint16_t, std::uint16_t> switchValues(Control control) const;
  // (low, high) raw range: the stored low and high values, else 0 and 100.
  virtual std::pair<std::uint16_t, std::uint16_t> valueRange(Control control) const;
  // Asks for `raw` to be sent for the control; returns at once. Dropped in safe
  // mode, asleep, while a reconfiguration is pending, for an unavailable control
  // and for `none`. On the main thread.
  virtual void queueWrite(Control control, std::uint16_t raw);
  // On the global queue only: sends the newest pending value unless it was the last one sent.
  virtual void flushWrite(Control control);
  // Sends one code on the calling thread, with no queue and no coalescing (not in safe mode).
  virtual void writeNow(std::uint8_t code, std::uint16_t raw);
  // The monitor's (current, maximum) for the control, read on the global queue; empty when not read.
  virtual std::optional<IntelI2C::VCPReading> read(Control control);
  // The VCP codes a control is written to, in order: "ddcControlCodeList", else the default command.
  virtual std::vector<std::uint8_t> commandCodes(Control control) const;
  // A normalised value (inverted, skewed and clamped to 0...1) as a raw value within the range.
  virtual std::uint16_t toRawValue(Control control, float value) const;
  // A raw value on the 0...1 scale; empty (logged) when the range is empty.
  virtual std::optional<float> toNormalizedValue(Control control, std::uint16_t raw) const;
  // The display's custom inputs when they are in use and readable, else the defaults.
  virtual std::vector<InputSource> inputSources() const;
  virtual void saveCustomInputSources(const std::vector<InputSource>& sources);
  virtual void removeCustomInputSources();
  // Switches the backlight (or with `on` empty only reports); the state after
  // the call. BacklightForce::yes sends even when the state looks unchanged;
  // BacklightWait::yes sends on the caller's thread and waits for it.
  enum class BacklightForce { no, yes };
  enum class BacklightWait { no, yes };
  virtual bool setBacklight(std::optional<bool> on, BacklightForce forced, BacklightWait wait);
  // Powers the monitor off.
  virtual void powerOff();
  // Background switches still waiting for the lock are dropped from now on, so
  // none can undo the backlight-on that termination sends after this call.
  void endBackgroundSwitching() { backgroundSwitchingEnded = true; }

  void applySeekerValues() override;
  void applyValue(Control control) override;
  bool toggle(Control control) override;
  // Factory reset: writes 1 to its codes at once; false for any other control.
  bool trigger(Control control) override;
  // Writes `raw` at once to every code of a switch control; false for other controls.
  bool sendCommand(Control control, std::uint16_t raw) override;

 protected:
  DDC();
  // The app sends its monitors nothing while the screens sleep: no change
  // of a monitor's control made then reaches it.
  bool heldWhileAsleep(Control) const override { return true; }

 private:
  mutable std::mutex serviceMutex_;
  std::optional<IntelService> servicePort_;
  // The timing a write or read takes from the display's settings, in microseconds.
  struct Timing {
    std::uint32_t writeSleep = 0;
    std::uint32_t readSleep = 0;
    std::uint32_t retrySleep = 0;
    std::uint8_t cycles = 0;
    std::uint8_t tries = 0;
  };
  Timing timing(const Display& display) const;
  std::shared_ptr<Display> display() const;
  bool isUnavailable(Control control) const;
  std::optional<std::int64_t> storedInteger(PrefKey key, Control control) const;
  // A stored raw value of the control (below 0 reads as 0, above 65535 as 65535, logged), else the default.
  std::uint16_t storedRaw(PrefKey key, Control control, std::uint16_t fallback) const;
  void writeVCP(const Display& display, std::uint8_t code, std::uint16_t raw) const;
  void mute();
  void unmute();
  // queueWrite with the application delegate whose state decides the drop,
  // handed over by a caller that runs off the main thread.
  void queueWrite(Control control, std::uint16_t raw, const AppState* delegate);
  // The background half of setBacklight; `delegate` is the application's,
  // taken on the main thread when the switch was queued.
  void switchBacklight(bool on, const std::shared_ptr<AppState>& delegate);
  // (on, off) raw values of the backlight switch.
  std::pair<std::uint16_t, std::uint16_t> backlightValues() const;
  std::atomic<bool> backgroundSwitchingEnded{false};
};

// The first DDC controller of the device's map; empty when it has none.
std::shared_ptr<DDC> ddcController(const Device& device);
// Removes from the device's map every entry of `snapshot` whose controller is a DDC controller.
void removeDDCControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device);

}  // namespace orvane
