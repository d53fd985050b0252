// The lines the console prints for what it looks at: an app device, a
// simulated display, a monitor, a window, the settings. The commands that look
// at one kind of thing and `state`, which looks at everything, print the same lines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/device.h"
#include "platform/core/value.h"
#include "platform/sim/graphics.h"
#include "platform/widgets/window.h"

namespace orvane::console {

// `device TAG CLASS "NAME" id=ID prefsId=PREFSID [memento] [offline]`, then one
// `  control CONTROL BACKEND value=V` line per control of its controller map.
std::vector<std::string> deviceLines(const Device& device);
// A control's value as those lines show it: "0.750", "on" or "off", "-" for none.
std::string controlValueText(const Controller& controller, Control control);

// `display ID "NAME" KIND online|offline bounds=... mode=... ...`: one simulated
// display as the window server has it.
std::string displayLine(const platform::sim::DisplayState& display);
// A display's mode as that line shows it: "3072x1920@60", with " hidpi" after
// it for a HiDPI mode.
std::string modeText(const platform::sim::DisplayState& display);

// Where a display's picture is, as the window server has it: "is at -1920,0",
// "mirrors display 1", or "is gone" for a display it no longer has.
std::string displayPlaceText(std::uint32_t display);
// That place of each display the window server has, by display ID.
std::map<std::uint32_t, std::string> displayPlaces();
// A line for each display whose place is no longer what `before` (a
// displayPlaces() of earlier) says, as displayPlaceText says it now
// ("display 2 is at 1536,-120"), but for the displays `named`.
std::vector<std::string> movedDisplayLines(const std::map<std::uint32_t, std::string>& before,
                                           const std::vector<std::uint32_t>& named = {});
// "display N is the main display".
std::string mainDisplayText(std::uint32_t display);

// The arrangement as the window server has it: the main display, and each
// display's place, rotation and mode.
struct Arrangement {
  std::uint32_t main = 0;
  std::map<std::uint32_t, std::string> places;
  std::map<std::uint32_t, int> rotations;
  std::map<std::uint32_t, std::string> modes;  // as modeText
  bool operator==(const Arrangement&) const = default;
};
Arrangement arrangementNow();
// Each display in another mode than in `before` ("display 1 is in mode
// 3072x1920@60"), then each display turned ("display 2 is turned by 90
// degrees"), a line each.
std::vector<std::string> modeAndRotationChangeLines(const Arrangement& before);
// What changed since `before`, a line each: the main display (as
// mainDisplayText), each display in another mode and each display turned (as
// modeAndRotationChangeLines), then each display that moved (as
// movedDisplayLines).
std::vector<std::string> arrangementChangeLines(const Arrangement& before);

// `vcp 0xCODE current=N max=N` per VCP code of a display's DDC/CI monitor, then
// `power=on|off input=N|-`; nothing for a display without one.
std::vector<std::string> monitorLines(std::uint32_t display);
// One of those lines: `vcp 0xCODE current=N max=N`, or `vcp 0xCODE none` when
// the monitor holds no such code.
std::string vcpLine(std::uint32_t display, std::uint8_t code);

// `window NUMBER "TITLE" kind=... level=... frame=X,Y,W,H alpha=... ...`, the
// frame's top-left corner in the coordinates `displays` prints bounds in.
std::string windowLine(const platform::Window& window, bool isKey);

// `KEY = VALUE` per setting of the app's domain whose key starts with
// `prefix`, sorted by key.
std::vector<std::string> settingLines(const std::string& prefix);

// Why this run does not save the app's settings (its settings file could not
// be opened, or was corrupt and could not be set aside), on one line; none
// while it saves them.
std::optional<std::string> whySettingsAreNotSaved();

// The end of an answer whose change this run does not save, for `why`:
// "; not saved, it holds for this run only: WHY".
std::string notSavedText(const std::string& why);

// How many times the app's settings had changed as a command began (a count
// the store keeps, so a mark costs the same whether the run saves or not): a
// command that stores a setting then ends its answer with that it holds for
// this run only when the run does not save.
class SettingsMark {
 public:
  SettingsMark();
  // The settings at one moment: how many times they had changed, and why
  // this run does not save them, if it does not (read only for marks they
  // changed since: see read). Read where the store may be read: never under
  // the console's output lock, since the store logs under its own.
  struct Now {
    std::uint64_t changes = 0;
    std::optional<std::string> whyNotSaved;
    // The count now; the reason too when `changedSince` answers true for it.
    static Now read(const std::function<bool(std::uint64_t changes)>& changedSince);
  };
  // "; not saved, it holds for this run only: WHY" when this run does not
  // save the settings and they changed since the mark; else nothing.
  std::string notSavedTail() const;
  // The same, with the settings as `now` has them.
  std::string notSavedTail(const Now& now) const;
  // Whether the settings changed since the mark, when `changes` is their count now.
  bool changedBy(std::uint64_t changes) const { return changes != changes_; }

 private:
  std::uint64_t changes_ = 0;
};

}  // namespace orvane::console
