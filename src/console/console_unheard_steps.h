// The steps a monitor does not hear: a key or a slider that steps a display's
// DDC/CI controls moves its bezel and slider at once, while the writes the
// step makes go out on the display's I2C bus a moment later, after the
// command's answer. So the answer reads the monitor those writes go to: a
// display with no DDC/CI monitor behind it (nothing answers on its bus), a
// monitor that is powered off, or one that lacks the code a control is
// written to, acknowledges them and changes nothing (`bus` then shows "nak:
// nothing answers 0x6E", "ignored: powered off" or "ignored: unsupported
// code"). `media`, `key`, `hold` and `slide` name such displays alike.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::console {

// The values of the app's DDC/CI controls, display by display (or of the
// display `only`), as `devices` shows them, with the VCP codes each control
// is written to (main thread).
struct DDCControlValues {
  struct Control {
    std::string value;
    std::vector<std::uint8_t> codes;
    bool operator==(const Control&) const = default;
  };
  struct Display {
    std::string name;
    std::map<std::string, Control> controls;  // by the control's name
    bool operator==(const Display&) const = default;
  };
  std::map<std::uint32_t, Display> displays;  // by display ID
  bool operator==(const DDCControlValues&) const = default;
};
DDCControlValues ddcControlValues(std::optional<std::uint32_t> only = std::nullopt);

// What moved on screen for a step: the words of the line's end.
enum class StepShown { bezelAndSlider, slider };

// A line for each display of `stepped` whose DDC/CI controls changed from
// `before` to `after` while its monitor takes none of the writes they make,
// naming the display and the reason:
// `display 4 "Tevra TV" takes none of the key's writes: it has no DDC/CI
// monitor, so its bezel and slider moved while the display did not`.
// `step` names what stepped ("key", "slide").
std::vector<std::string> unheardStepLines(const DDCControlValues& before, const DDCControlValues& after,
                                          const std::vector<std::uint32_t>& stepped, std::string_view step,
                                          StepShown shown);

}  // namespace orvane::console
