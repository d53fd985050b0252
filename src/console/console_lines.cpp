/*
 * Formats the console's one-line reports: the simulated displays with their gamma and dimming
 * overlay, windows, a monitor's VCP entries, settings and the app's devices with their controls.
 * arrangementNow takes a snapshot of the main display and each display's place, mode and rotation.
 * arrangementChangeLines compares such a snapshot with the displays as they are now. A
 * SettingsMark records the settings change count when it is made; notSavedTail then says why
 * settings are not saved, but only once that count has moved.
 */
#include "console/console_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console_key_window.h"
#include "console/console_points.h"
#include "console/console_text.h"
#include "controls/combined.h"
#include "controls/controller.h"
#include "display/display.h"
#include "platform/defaults/user_defaults.h"
#include "platform/graphics/displays.h"
#include "platform/sim/defaults.h"
#include "platform/sim/monitor.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/button.h"

namespace orvane::console {
namespace {

// Falls back to "unknown" only for a value outside the enumerators.
const char* kindName(platform::machine::DisplayKind kind) {
  using platform::machine::DisplayKind;
  switch (kind) {
    case DisplayKind::builtIn: return "builtIn";
    case DisplayKind::external: return "external";
    case DisplayKind::television: return "television";
    case DisplayKind::appleExternal: return "appleExternal";
    case DisplayKind::airPlay: return "airPlay";
  }
  return "unknown";
}

// "identity" for the tables the system starts with, else the range their
// entries span over all three channels.
std::string gammaText(const platform::sim::GammaTables& tables) {
  // A channel is identity when entry i equals i/(n-1) within 1e-4; a 3-entry channel must read 0,
  // 0.5, 1. A single entry must be 0.
  bool identity = true;
  // The range starts inverted so that the first entry sets both ends; with empty channels,
  // identity stays true and the range is never printed.
  float low = 1, high = 0;
  for (auto* channel : {&tables.red, &tables.green, &tables.blue}) {
    const std::size_t n = channel->size();
    for (std::size_t i = 0; i < n; ++i) {
      const float v = (*channel)[i];
      const float ramp = n < 2 ? 0.0f : static_cast<float>(i) / static_cast<float>(n - 1);
      if (std::fabs(v - ramp) > 1e-4f) identity = false;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (identity) return "identity";
  // A ramp scaled down to 0.8 on every channel gives low 0 and high 0.8.
  return fixed3(low) + ".." + fixed3(high);
}

}  // namespace

// Fields come in a fixed order, with "-" for a feature the display lacks, so lines can be compared
// as text.
std::string displayLine(const platform::sim::DisplayState& d) {
  std::string line = "display " + std::to_string(d.id) + " " + quotedText(d.name) + " " + kindName(d.kind) + " " +
                     (d.online ? "online" : "offline");
  line += " bounds=" + plainNumber(d.bounds.origin.x) + "," + plainNumber(d.bounds.origin.y) + "," +
          plainNumber(d.bounds.size.width) + "," + plainNumber(d.bounds.size.height);
  line += " mode=" + modeText(d);
  if (d.isVirtual) line += " virtual";
  line += " rotation=" + std::to_string(d.rotation);
  // Printed only when a reported rotation exists alongside the rotation itself.
  if (d.reportedRotation) line += " reported=" + plainNumber(*d.reportedRotation);
  line += std::string(" main=") + (d.main ? "yes" : "no");
  line += " mirrors=" + (d.mirrorOf ? std::to_string(*d.mirrorOf) : std::string("-"));
  line += " brightness=" + (d.hasNativeBrightness ? fixed3(d.brightness) : std::string("-"));
  line += " gamma=" + gammaText(d.gamma);
  line += std::string(" hdr=") + (d.hdrSupported ? (d.hdrEnabled ? "on" : "off") : "-");
  line += " underscan=" + (d.underscanSupported ? fixed3(d.underscan) : std::string("-"));
  // The app's dimming overlay on this display, when one is open: its content's alpha.
  for (auto& window : platform::sim::windowsTitled("Dimmer Overlay for Display " + std::to_string(d.id)))
    if (!window->isClosed() && window->contentView()) line += " overlay=" + fixed3(window->contentView()->alphaValue());
  return line;
}

std::string modeText(const platform::sim::DisplayState& d) {
  // For example, 1920x1080 at 60 Hz with HiDPI reads "1920x1080@60 hidpi".
  return std::to_string(d.width) + "x" + std::to_string(d.height) + "@" + plainNumber(d.refreshRate) +
         (d.hiDPI ? " hidpi" : "");
}

std::string displayPlaceText(std::uint32_t display) {
  const auto state = platform::sim::displayState(display);
  if (!state) return "is gone";
  // A mirrored display is described by what it mirrors, before its origin is considered.
  if (state->mirrorOf) return "mirrors display " + std::to_string(*state->mirrorOf);
  return "is at " + plainNumber(state->bounds.origin.x) + "," + plainNumber(state->bounds.origin.y);
}

std::map<std::uint32_t, std::string> displayPlaces() {
  std::map<std::uint32_t, std::string> places;
  for (const auto display : platform::sim::graphicsDisplayIDs())
    if (platform::sim::displayState(display)) places[display] = displayPlaceText(display);
  return places;
}

std::vector<std::string> movedDisplayLines(const std::map<std::uint32_t, std::string>& before,
                                           const std::vector<std::uint32_t>& named) {
  std::vector<std::string> lines;
  // Only displays in `before` are checked, so a new display is not reported; one that left reads
  // "is gone". Displays in `named` are skipped.
  for (const auto& [display, was] : before)
    if (std::find(named.begin(), named.end(), display) == named.end())
      if (const auto now = displayPlaceText(display); now != was)
        lines.push_back("display " + std::to_string(display) + " " + now);
  return lines;
}

std::string mainDisplayText(std::uint32_t display) {
  return "display " + std::to_string(display) + " is the main display";
}

Arrangement arrangementNow() {
  Arrangement arrangement;
  arrangement.main = platform::mainDisplayID();
  arrangement.places = displayPlaces();
  for (const auto& [display, place] : arrangement.places)
    if (const auto state = platform::sim::displayState(display)) {
      arrangement.rotations[display] = state->rotation;
      arrangement.modes[display] = modeText(*state);
    }
  return arrangement;
}

std::vector<std::string> modeAndRotationChangeLines(const Arrangement& before) {
  std::vector<std::string> lines;
  // Only displays still present are compared; a display that left is reported by the place lines
  // as gone.
  for (const auto& [display, was] : before.modes)
    if (const auto state = platform::sim::displayState(display); state && modeText(*state) != was)
      lines.push_back("display " + std::to_string(display) + " is in mode " + modeText(*state));
  for (const auto& [display, was] : before.rotations)
    if (const auto state = platform::sim::displayState(display); state && state->rotation != was)
      lines.push_back("display " + std::to_string(display) + " is turned by " + std::to_string(state->rotation) +
                      " degrees");
  return lines;
}

std::vector<std::string> arrangementChangeLines(const Arrangement& before) {
  std::vector<std::string> lines;
  // Lines come in order: main display first, then modes, then rotations, then places.
  if (const auto main = platform::mainDisplayID(); main != before.main) lines.push_back(mainDisplayText(main));
  const auto shapes = modeAndRotationChangeLines(before);
  lines.insert(lines.end(), shapes.begin(), shapes.end());
  const auto moved = movedDisplayLines(before.places);
  lines.insert(lines.end(), moved.begin(), moved.end());
  return lines;
}

namespace {

std::string entryLine(std::uint8_t code, const platform::sim::VcpEntry& entry) {
  return "vcp " + hexCode(code) + " current=" + std::to_string(entry.current) + " max=" + std::to_string(entry.maximum);
}

}  // namespace

std::string vcpLine(std::uint32_t display, std::uint8_t code) {
  const auto entry = platform::sim::monitorEntry(display, code);
  // A code the monitor does not hold reads "none".
  return entry ? entryLine(code, *entry) : "vcp " + hexCode(code) + " none";
}

std::vector<std::string> monitorLines(std::uint32_t display) {
  std::vector<std::string> lines;
  // A display without a monitor gives no lines at all, not even the power line.
  if (!platform::sim::hasMonitor(display)) return lines;
  for (auto& [code, entry] : platform::sim::monitorEntries(display)) lines.push_back(entryLine(code, entry));
  auto input = platform::sim::monitorValue(display, 0x60);
  lines.push_back(std::string("power=") + (platform::sim::monitorPoweredOn(display) ? "on" : "off") +
                  " input=" + (input ? std::to_string(*input) : std::string("-")));
  return lines;
}

std::string windowLine(const platform::Window& w, bool isKey) {
  // Visible takes precedence over miniaturized, and miniaturized over hidden.
  const char* state = w.isVisible() ? " visible" : w.isMiniaturized() ? " miniaturized" : " hidden";
  // The title bar's buttons that can be pressed.
  std::string buttons;
  // Only enabled title-bar buttons are listed, under the console's names for them.
  for (auto& [name, which] : kTitleBarButtons)
    if (auto button = w.standardWindowButton(which); button && button->isEnabled)
      buttons += (buttons.empty() ? "" : ",") + std::string(name);
  // The frame is given in display coordinates, the same as pointer positions.
  return "window " + std::to_string(w.windowNumber()) + " " + quotedText(w.title) + " kind=" + w.kind() +
         " level=" + std::to_string(w.level) + " frame=" + rectText(displayRect(w.frame())) +
         " alpha=" + plainNumber(w.alphaValue()) + state + (isKey ? " key" : "") +
         " collection=" + std::to_string(w.collectionBehavior) + " shadow=" + (w.hasShadow ? "yes" : "no") +
         " titlebar=" + ((w.styleMask() & platform::WindowStyle::titled) ? "yes" : "no") +
         (buttons.empty() ? "" : " buttons=" + buttons);
}

std::vector<std::string> settingLines(const std::string& prefix) {
  auto& store = platform::UserDefaults::standard();
  auto keys = store.keys();
  // Keys are sorted so that the output is the same from run to run; keys without an object are
  // skipped.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> lines;
  for (auto& key : keys) {
    if (!key.starts_with(prefix)) continue;
    if (auto value = store.object(key)) lines.push_back(oneLine(key) + " = " + oneLine(value->description()));
  }
  return lines;
}

std::optional<std::string> whySettingsAreNotSaved() {
  const auto why = platform::sim::whySettingsAreNotSaved(platform::UserDefaults::standard());
  if (!why) return std::nullopt;
  return oneLine(*why);
}

// The count is taken at construction; every later check measures against it.
SettingsMark::SettingsMark() : changes_(platform::sim::settingsChangeCount(platform::UserDefaults::standard())) {}

SettingsMark::Now SettingsMark::Now::read(const std::function<bool(std::uint64_t changes)>& changedSince) {
  Now now{platform::sim::settingsChangeCount(platform::UserDefaults::standard()), std::nullopt};
  // The reason is looked up only when `changedSince` accepts the new count.
  if (changedSince(now.changes)) now.whyNotSaved = whySettingsAreNotSaved();
  return now;
}

std::string SettingsMark::notSavedTail() const {
  const auto changes = platform::sim::settingsChangeCount(platform::UserDefaults::standard());
  // An unchanged count means no new setting, so there is nothing to report as not saved.
  if (changes == changes_) return "";
  return notSavedTail({changes, whySettingsAreNotSaved()});
}

std::string notSavedText(const std::string& why) { return "; not saved, it holds for this run only: " + why; }

std::string SettingsMark::notSavedTail(const Now& now) const {
  // Empty also when the settings did change but nothing keeps them from being saved.
  if (now.changes == changes_ || !now.whyNotSaved) return "";
  return notSavedText(*now.whyNotSaved);
}

std::string controlValueText(const Controller& controller, Control control) {
  // No value reads "-", a switch reads on or off, and any other value is a float.
  const auto v = controller.getValue(control);
  if (!v) return "-";
  if (auto* b = std::get_if<bool>(&*v)) return *b ? "on" : "off";
  return fixed3(std::get<float>(*v));
}

std::vector<std::string> deviceLines(const Device& device) {
  std::vector<std::string> lines;
  std::string line = "device " + std::to_string(device.tagNumber);
  // Displays show their name, id and prefsId; the memento and offline flags follow only when set.
  if (auto* display = dynamic_cast<const Display*>(&device)) {
    line += " Display " + quotedText(display->displayedName()) + " id=" + std::to_string(display->identifier) +
            " prefsId=" + device.prefsId();
    if (display->isMemento) line += " memento";
    if (!display->isOnline) line += " offline";
  } else {
    // The only other kind of device is a virtual display the app made.
    line += " Dummy " + quotedText(device.displayedName()) + " id=" + std::to_string(device.serial) +
            " prefsId=" + device.prefsId();
  }
  lines.push_back(line);
  // One line per control, in the order of the controls.
  for (const auto& [control, controller] : device.controller) {
    if (!controller) continue;
    std::string line = "  control " + std::string(rawValue(control)) + " " + std::string(controller->className()) +
                       " value=" + controlValueText(*controller, control);
    // Combined brightness: what its two halves have now.
    if (auto* combined = dynamic_cast<const Combined*>(controller.get())) {
      // A missing half, or a half with no value, reads "-".
      auto half = [](const std::shared_ptr<Controller>& sub, Control c) {
        auto v = sub ? sub->floatValue(c) : std::nullopt;
        return v ? fixed3(*v) : std::string("-");
      };
      line += " software=" + half(combined->softwareSubController, Control::softwareBrightness) +
              " hardware=" + half(combined->hardwareSubController, Control::hardwareBrightness);
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace orvane::console
