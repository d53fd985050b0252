// The steps a display does not take: a key or a slider that steps a display's
// DDC/CI controls moves its bezel and slider at once, while the writes the
// step makes go out on the display's I2C bus a moment later, after the
// command's answer. Some never go out: the app itself sends its monitors
// nothing in safe mode, while the Mac sleeps and while a display pass is
// pending. Others go out to a monitor that takes none of them: a display with
// no DDC/CI monitor behind it (nothing answers on its bus), a monitor that is
// powered off, or one that lacks the code a control is written to
// acknowledges them and changes nothing (`bus` then shows "nak: nothing
// answers 0x6E", "ignored: powered off" or "ignored: unsupported code").
// `media`, `key`, `hold`, `slide` and `scroll` name such displays alike, the
// app's reason first, read as the app met the step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/controller.h"

namespace orvane {
class DDC;
}

namespace orvane::console {

// What the app holds back at a moment, read as a step made then meets it
// (main thread): the DDC/CI writes to its monitors (the app's own answer: in
// safe mode, while the Mac sleeps, while a display pass is pending) and its
// keyboard commands (the keyboard's own answer: while the Mac sleeps or a
// pass is pending), with the facts that say why.
struct AppMoment {
  bool safeMode = false;
  bool asleep = false;
  bool passPending = false;
  bool writesHeld = false;
  bool keysHeld = false;
  // How long until the switch a resolution step scheduled, when one is due:
  // the displays change again then, and their pass follows.
  std::optional<double> switchIn;
};
AppMoment appMoment();

// How long the app waits while a pass is pending: "until its displays are
// configured again, 1.0 s after they changed (`wait 1.1` first)"; with a
// resolution step's switch to come, the wait holds it and its pass.
// configuredAgainText is the same without its first word.
std::string untilConfiguredText(const AppMoment& moment);
std::string configuredAgainText(const AppMoment& moment);
// When the app's keyboard commands do nothing at `moment`: "while the Mac
// sleeps" or untilConfiguredText; none when they run.
std::optional<std::string> keysHeldText(const AppMoment& moment);

// The values of the app's DDC/CI controls of some displays, as the app has
// them at one moment, and what the app held back then (main thread).
struct DDCControlValues {
  struct Control {
    std::optional<ControlValue> value;
    std::shared_ptr<const DDC> controller;  // to read the VCP codes the control is written to
    bool operator==(const Control& other) const { return value == other.value; }
  };
  struct Display {
    std::string name;
    std::map<orvane::Control, Control> controls;
  };
  std::map<std::uint32_t, Display> displays;  // by display ID
  AppMoment moment;
};
// Those of the app's displays among `displays` (a display the app does not
// have is left out).
DDCControlValues ddcControlValues(const std::vector<std::uint32_t>& displays);

// What moved on screen for a step: the words of the line's end.
enum class StepShown { bezelAndSlider, slider };
// Whether the step moved the stepped displays' slider (a slide or a scroll
// that changed its value).
enum class SliderMoved { no, yes };

// A line for each display of `stepped` whose DDC/CI controls changed from
// `before` to `after` while none of the writes they make reach its monitor,
// naming the display and the reason: the app held them back at both moments
// (its reason), or its monitor takes none of them:
// `display 4 "Tevra TV" takes none of the key's writes: it has no DDC/CI
// monitor, so its bezel and slider moved while the display did not`. What
// did not move is the monitor when the display has one (the app's software
// dimming may have moved the picture meanwhile), else the display. While the
// Mac sleeps the app changes no display at all, not even a control's value
// on its way to the monitor, so a display whose slider the step moved
// (`moved`) is named then though none of its values changed.
// `step` names what stepped ("key", "slide", "scroll").
std::vector<std::string> unheardStepLines(const DDCControlValues& before, const DDCControlValues& after,
                                          const std::vector<std::uint32_t>& stepped, std::string_view step,
                                          StepShown shown, SliderMoved moved = SliderMoved::no);

// Where the I2C buses' trace stood at a moment: the transactions they
// carried since are a step's.
struct BusMark {
  std::size_t length = 0;
  static BusMark now();
};

// A line for each display whose monitor ignored every write it was sent
// since `mark` (a retry of the same write counts once), naming the display,
// what was written and why the monitor ignored it, as `bus` shows it: a
// click on an input the monitor lacks, `display 3 "Helmar S24" ignored the
// click's write: set 0x60 = 1 (no such input)`. A display that took one of
// the writes is not named. `step` names what wrote ("click", "action").
std::vector<std::string> ignoredWriteLines(const BusMark& mark, std::string_view step);

}  // namespace orvane::console
