#include "console/console_shortcuts.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/app_delegate.h"
#include "console/command_table.h"
#include "console/console_lines.h"
#include "console/console_menu.h"
#include "console/console_text.h"
#include "console/console_unheard_steps.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "keyboard/shortcut_name.h"
#include "platform/core/dispatch.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/widgets/application.h"
#include "platform/widgets/shortcut_recorder.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// Key names and modifiers: "F2", "control+F2".
std::optional<std::pair<std::uint16_t, std::uint64_t>> parseCombination(const std::string& text) {
  const auto plus = text.rfind('+');
  const std::string key = plus == std::string::npos ? text : text.substr(plus + 1);
  auto code = sim::keyCodeForName(key);
  if (!code) return std::nullopt;
  std::uint64_t mods = 0;
  if (plus != std::string::npos) {
    auto m = sim::modifierFlagsForNames(text.substr(0, plus));
    if (!m) return std::nullopt;
    mods = *m;
  }
  return std::make_pair(*code, mods);
}

// The resolution shortcuts (the steps, the default, native and favourite
// resolutions, and the previous one, which undoes the last switch).
bool isResolutionShortcut(ShortcutName name) {
  const std::string_view raw = rawValue(name);
  return raw.starts_with("resolution") || name == ShortcutName::toggleLowResolution;
}

// The resolution steps, which switch a while after their key.
bool isResolutionStep(ShortcutName name) {
  return name == ShortcutName::resolutionUp || name == ShortcutName::resolutionDown;
}

bool isRotation(ShortcutName name) {
  return name == ShortcutName::rotate0 || name == ShortcutName::rotate90 || name == ShortcutName::rotate180 ||
         name == ShortcutName::rotate270;
}

// The shortcut names whose command changes the arrangement: the main
// display, a swap of identical displays, a rotation, and a resolution (the
// displays beside one that grows or shrinks make way).
bool changesArrangement(ShortcutName name) {
  return name == ShortcutName::setMainScreen || name == ShortcutName::swapIdenticalDisplays || isRotation(name) ||
         isResolutionShortcut(name);
}

// The shortcut a key pressed with these modifiers is to the app (main
// thread): with the status menu closed, the name recorded for that very
// combination, whose hot key runs it; with the menu open, the first name in
// the menu matcher's order recorded for that key, as the matcher takes it
// whatever the modifiers. When none is, `sameKey` gets the names recorded
// for that key with other modifiers, as "brightnessDown is recorded for ⌃F1".
std::optional<ShortcutName> shortcutFor(std::uint16_t code, std::uint64_t mods, std::vector<std::string>& sameKey) {
  const platform::Shortcut pressed{code, sim::carbonModifiersForFlags(mods)};
  const auto status = statusItemWithMenu();
  const bool menuOpen = status && status->menu->isOpen();
  for (const auto each : menuOpen ? matcherOrder() : registrationOrder()) {
    const auto recorded = platform::GlobalShortcuts::shortcut(std::string(rawValue(each)));
    if (!recorded) continue;
    const platform::Shortcut held{recorded->carbonKeyCode, recorded->carbonModifiers & platform::CarbonModifier::all};
    if (menuOpen ? recorded->carbonKeyCode == code : held == pressed) {
      sameKey.clear();
      return each;
    }
    if (recorded->carbonKeyCode == code)
      sameKey.push_back(std::string(rawValue(each)) + " is recorded for " +
                        platform::ShortcutRecorder::displayText(*recorded));
  }
  return std::nullopt;
}

// When the app dropped the press of the shortcut the key ran, its keyboard
// commands being suspended as the key met it, that it dropped it, what for
// and why: such a key changes nothing until then.
std::optional<std::string> droppedShortcut(const KeyStep& before, const KeyStep& after) {
  if (!before.shortcut || after.dropped == before.dropped) return std::nullopt;
  const auto when = keysHeldText(before.ddc.moment);
  if (!when) return std::nullopt;
  const auto name = *before.shortcut;
  const char* kind = isResolutionShortcut(name) ? "resolution shortcut"
                     : isRepeatable(name)       ? "step of a shortcut"
                                                : "display shortcut";
  return "the app drops the shortcut " + std::string(rawValue(name)) + (before.aim.empty() ? "" : " for " + before.aim) +
         ": it takes no " + kind + " " + *when;
}

// Why a shortcut that changes the arrangement, which the app ran, left it as
// it was (main thread): no display is under the pointer, no two displays are
// identical, the display cannot turn; else what is as it was.
std::string unchangedReason(const KeyStep& before) {
  const auto name = *before.shortcut;
  // Every one of them but the swap acts on the display under the pointer.
  if (before.aim.empty() && name != ShortcutName::swapIdenticalDisplays)
    if (auto outside = noDisplayUnderPointer()) return *outside;
  if (name == ShortcutName::swapIdenticalDisplays && identicalDisplayGroups().empty())
    return "no two displays are identical (of one make and model), so none are swapped";
  if (isRotation(name) && !before.aimed.empty())
    if (const auto display = displayWithID(before.aimed.front()); display && !display->canChangeOrientation)
      return "display " + std::to_string(display->identifier) +
             " cannot turn: its capabilities lack orientation changes, so the arrangement is as it was";
  if (isResolutionShortcut(name)) return "its mode and the arrangement are as they were";
  return "the main display and the arrangement are as they were";
}

// "the shortcut NAME changed nothing for AIM: WHY" (main thread).
std::string changedNothingText(const KeyStep& before) {
  return "the shortcut " + std::string(rawValue(*before.shortcut)) + " changed nothing" +
         (before.aim.empty() ? "" : " for " + before.aim) + ": " + unchangedReason(before);
}

// Whether the key pressed a resolution step that the app took: it switches
// a while later (see reportResolutionSwitch).
bool steppedResolution(const KeyStep& before, const KeyStep& after) {
  return before.shortcut && isResolutionStep(*before.shortcut) && after.stepToken && after.stepToken != before.stepToken;
}

// What a shortcut that changes the arrangement left, a line each (main
// thread): the main display, each display in another mode, each display
// turned and each that moved; or, when the app ran it and nothing changed,
// that it changed nothing, for which display and why. A resolution step
// switches later and says so then.
std::vector<std::string> arrangementLines(const KeyStep& before, const KeyStep& after, const FirstEvent& first,
                                          bool dropped) {
  if (!before.arrangement) return {};
  auto lines = arrangementChangeLines(*before.arrangement);
  if (!lines.empty() || !first.hotKey || dropped || steppedResolution(before, after)) return lines;
  return {changedNothingText(before)};
}

// How long before a switch the arrangement it starts from is read.
constexpr double kJustBefore = 0.001;

// A resolution step the app took switches Keyboard::kResolutionSwitchDelay
// after its newest press: what the switch changed (as arrangementLines says
// it) is printed then, as the app's log lines are while time passes, unless
// a later step put the switch off (that one's key says it instead).
void reportResolutionSwitch(Console& console, const KeyStep& before, const KeyStep& after) {
  if (!steppedResolution(before, after) || !before.arrangement) return;
  // The arrangement is read again just before the switch, so what changed
  // meanwhile (the person's own `move`, a pass) is not the switch's.
  auto step = std::make_shared<KeyStep>(before);
  platform::mainQueue().asyncAfter(Keyboard::kResolutionSwitchDelay - kJustBefore,
                                   [step] { step->arrangement = arrangementNow(); });
  platform::mainQueue().asyncAfter(Keyboard::kResolutionSwitchDelay, [&console, step, token = *after.stepToken] {
    if (!app || !app->keyboard || app->keyboard->resolutionToken.value != token) return;
    auto lines = arrangementChangeLines(*step->arrangement);
    if (lines.empty()) lines.push_back(changedNothingText(*step));
    for (const auto& line : lines) console.print(line);
  });
}

// What a shortcut needs of a display it aims at for its command to change
// anything there, as the words of what the display lacks ("no volume
// control"); none for a shortcut any display takes.
struct NeededControl {
  const char* lacking;
  bool (*has)(const Display& display);
};

bool hasControl(const Display& display, Control control) {
  const auto it = display.controller.find(control);
  return it != display.controller.end() && it->second;
}

std::optional<NeededControl> neededControl(ShortcutName name) {
  using S = ShortcutName;
  switch (name) {
    case S::volumeUp: case S::volumeDown: case S::volumeFineUp: case S::volumeFineDown:
      return NeededControl{"no volume control", [](const Display& d) { return hasControl(d, Control::volume); }};
    case S::mute:
      return NeededControl{"no mute control", [](const Display& d) { return hasControl(d, Control::mute); }};
    case S::contrastUp: case S::contrastsDown: case S::contrastFineUp: case S::contrastFineDown:
      return NeededControl{"no contrast control", [](const Display& d) {
                             return hasControl(d, Control::contrast) || hasControl(d, Control::hardwareContrast);
                           }};
    case S::gammaUp: case S::gammaDown:
      return NeededControl{"no gamma control", [](const Display& d) { return hasControl(d, Control::gamma); }};
    case S::temperatureUp: case S::temperatureDown:
      return NeededControl{"no colour temperature control",
                           [](const Display& d) { return hasControl(d, Control::temperature); }};
    case S::ddcInput1: case S::ddcInput2: case S::ddcInput3: case S::ddcInput4: case S::ddcInput5:
      return NeededControl{"no DDC/CI input source control", [](const Display& d) {
                             const auto ddc = ddcController(d);
                             return ddc &&
                                    !ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwareInputSource);
                           }};
    case S::powerOff:
      return NeededControl{"no DDC/CI power control",
                           [](const Display& d) { return ddcController(d) != nullptr; }};
    case S::backlightOn: case S::backlightOff:
      return NeededControl{"no DDC/CI backlight control",
                           [](const Display& d) { return ddcController(d) != nullptr; }};
    case S::toggleHDR:
      return NeededControl{"no HDR", [](const Display& d) { return d.hasHDR; }};
    default:
      return std::nullopt;
  }
}

// The display-connection shortcuts, which only log their key.
bool connectsDisplays(ShortcutName name) {
  return name == ShortcutName::disconnectDisplayWithMouse || name == ShortcutName::connectAllDisplays ||
         name == ShortcutName::disconnectAllDisplaysButMain;
}

bool stepsNightShift(ShortcutName name) {
  return name == ShortcutName::blueLightUp || name == ShortcutName::blueLightDown;
}

// For an input shortcut stored for one display (the settings' Keyboard pane
// picks it), when no display of the app is that one (it is unplugged): that
// it is not connected, and which it was (main thread).
std::optional<std::string> storedDisplayAway(ShortcutName name, const KeyStep& before) {
  if (name < ShortcutName::ddcInput1 || name > ShortcutName::ddcInput5 || !before.aimed.empty()) return std::nullopt;
  const int n = static_cast<int>(name) - static_cast<int>(ShortcutName::ddcInput1) + 1;
  const std::string prefsId = Keyboard::inputShortcutPrefsId(n);
  if (prefsId.empty() || displayWithPrefsId(prefsId)) return std::nullopt;
  // A display that was unplugged stays known to the app, offline, under its name.
  const auto away = displayWithPrefsId(prefsId, IncludeMementos::yes);
  const std::string which = away ? "display " + std::to_string(away->identifier) + " " + quotedText(away->displayedName())
                                 : "the display of prefs ID " + prefsId;
  return "the display stored for it, " + which + ", is not connected";
}

// Why a shortcut the app ran, one that changes no arrangement, changed
// nothing the console can read (it showed no bezel) (main thread), the first
// of these that holds: the display stored for an input shortcut is not
// connected; no display is under the pointer for one that acts on
// the display there; every display it aims at is left out by its setting;
// none of them has the control it works; Night Shift is off for a step of
// its strength, which then stays as it is; or it is one of the
// display-connection shortcuts, which do nothing by design. None when none holds.
std::optional<std::string> changedNothingLine(const KeyStep& before, const KeyStep& after, const FirstEvent& first,
                                              bool dropped) {
  if (before.arrangement || !first.hotKey || dropped || after.bezels != before.bezels) return std::nullopt;
  const auto name = *before.shortcut;
  const std::string shortcut = "the shortcut " + std::string(rawValue(name));
  const std::string nothing = shortcut + " changed nothing";
  if (const auto away = storedDisplayAway(name, before)) return nothing + ": " + *away;
  if (before.aimed.empty() && before.target == KeyboardTarget::underPointer)
    if (const auto outside = noDisplayUnderPointer()) return "no display takes " + shortcut + ": " + *outside;
  // Read only now, for a shortcut that showed nothing: a key that steps a
  // display costs no more for it. The setting does not change with the key.
  const bool leftOut = !before.aimed.empty() && app && app->keyboard &&
                       app->keyboard->shortcutTargetDisplays(name, DisabledDisplays::leftOut).empty();
  if (leftOut && before.target) return nothing + ": " + leftOutText(*before.target, before.aim, before.aimed.size());
  if (const auto needed = neededControl(name); needed && !before.aimed.empty()) {
    std::vector<std::string> lacking;
    for (const auto id : before.aimed)
      if (const auto display = displayWithID(id); display && !needed->has(*display))
        lacking.push_back(std::to_string(id) + " " + quotedText(display->displayedName()));
    if (lacking.size() == before.aimed.size()) {
      const bool one = lacking.size() == 1;
      const std::string what =
          before.aim.empty() ? "display" + std::string(one ? " " : "s ") + listedText(lacking, " and ") : before.aim;
      return nothing + " for " + what + ": " + (one ? "it has " : "they have ") + needed->lacking;
    }
  }
  if (stepsNightShift(name) && !platform::sim::nightShiftState().enabled)
    return nothing + ": Night Shift is off, and its strength steps only while it is on (`nightshift` shows it)";
  if (connectsDisplays(name))
    return nothing + ": it does nothing by design (the app only logs its key)";
  return std::nullopt;
}

// When a resolution shortcut other than a step, which the app ran, left the
// switch of an earlier resolution step still to come: that it is, and when;
// the switch steps from the mode the display under the pointer has then.
std::optional<std::string> switchStillToCome(const KeyStep& before, const KeyStep& after, bool dropped) {
  const auto name = *before.shortcut;
  if (dropped || !isResolutionShortcut(name) || isResolutionStep(name) || !after.ddc.moment.switchIn)
    return std::nullopt;
  const double in = *after.ddc.moment.switchIn;
  // Up to the next tenth past the switch, so the wait holds it.
  const double wait = std::ceil((in + 0.05) * 10 - 1e-9) / 10;
  char text[200];
  std::snprintf(text, sizeof text,
                "the switch of an earlier resolution step is still to come, %.1f s from now: it then steps the display "
                "under the pointer from the mode it has at that moment (`wait %.1f` to see it)",
                in, wait);
  return std::string(text);
}

// What a key that runs no shortcut says: that none is recorded for it, and
// which are recorded for the same key with other modifiers ("no shortcut is
// recorded for F1 (brightnessDown is recorded for ⌃F1)").
std::string noShortcutText(std::uint16_t code, std::uint64_t modifiers, const std::vector<std::string>& sameKey) {
  const auto mods = modifierWords(modifiers);
  std::string line = "no shortcut is recorded for " + (mods.empty() ? "" : mods + "+") + sim::keyNameForCode(code);
  return sameKey.empty() ? line : line + " (" + listedText(sameKey, " and ") + ")";
}

void findRecording(const std::shared_ptr<platform::View>& view, std::optional<Recording>& out) {
  if (!view || out) return;
  if (auto recorder = std::dynamic_pointer_cast<platform::ShortcutRecorder>(view); recorder && recorder->isRecording()) {
    out = Recording{recorder->shortcutName(), platform::GlobalShortcuts::shortcut(recorder->shortcutName())};
    return;
  }
  for (auto& sub : view->subviews()) findRecording(sub, out);
}

}  // namespace

KeyStep keyStep(Console& console, std::uint16_t code, std::uint64_t mods) {
  return onMainThread(console, [&console, code, mods] {
    KeyStep step;
    step.shortcut = shortcutFor(code, platform::currentModifierFlags() | mods, step.sameKey);
    if (!step.shortcut && platform::Application::shared()->keyWindow()) step.screen = console.screenMark();
    if (step.shortcut && app && app->keyboard) {
      const auto& keyboard = *app->keyboard;
      aimStep(step, keyboard.shortcutTarget(*step.shortcut),
              keyboard.shortcutTargetDisplays(*step.shortcut, DisabledDisplays::kept));
      if (changesArrangement(*step.shortcut)) step.arrangement.emplace();
    }
    step.read();
    return step;
  });
}

void explainShortcut(Console& console, std::uint16_t code, const KeyStep& before, KeyAnswer& answer) {
  const auto first = answer.takeEvents();
  if (!before.shortcut) {
    // A key nothing took goes on to the key window alone: without one it
    // changed nothing, and only with one is the screen read again.
    if (first.reachedAppAlone &&
        (!before.screen || onMainThread(console, [&] { return console.changesSince(*before.screen).empty(); })))
      answer.add(noShortcutText(code, first.modifiers, before.sameKey));
    return;
  }
  const auto after = onMainThread(console, [&before] { return before.readAgain(); });
  auto dropped = droppedShortcut(before, after);
  const auto [lines, nothing] = onMainThread(console, [&] {
    return std::make_pair(arrangementLines(before, after, first, dropped.has_value()),
                          changedNothingLine(before, after, first, dropped.has_value()));
  });
  for (const auto& line : lines) answer.add(line);
  for (auto& line : unheardSteps(before, after)) answer.add(std::move(line));
  if (nothing) answer.add(*nothing);
  if (dropped) answer.add(std::move(*dropped));
  if (auto still = switchStillToCome(before, after, dropped.has_value())) answer.add(std::move(*still));
  reportResolutionSwitch(console, before, after);
}

std::optional<Recording> recordingNow(Console& console) {
  return onMainThread(console, [] {
    std::optional<Recording> recording;
    if (auto key = platform::Application::shared()->keyWindow()) findRecording(key->contentView(), recording);
    return recording;
  });
}

namespace {

// Records a shortcut as the settings' recorder control does; the settings
// have a recorder for each of the app's shortcut names and no other.
bool shortcut(Console& console, const Args& args) {
  const std::string& name = args[0];
  const auto known = initRawValue<ShortcutName>(name);
  if (!known || *known == ShortcutName::none)
    return console.error("no shortcut named " + quotedText(name) + " (such as brightnessUp or mute)");
  std::optional<platform::Shortcut> recorded;
  if (args[1] != "none") {
    const auto combination = parseCombination(args[1]);
    if (!combination) return console.error(quotedText(args[1]) + " is not a key with modifiers (control+F1)");
    recorded = platform::Shortcut{combination->first, sim::carbonModifiersForFlags(combination->second)};
  }
  // The recorder stores what it recorded in the settings, so a run that does
  // not save them says so after the answer.
  const auto answer = console.beginAnswer("shortcut " + name + ": " + args[1]);
  platform::GlobalShortcuts::setShortcut(name, recorded);
  console.finishAnswer(answer);
  return true;
}

}  // namespace

const std::vector<Command>& shortcutCommands() {
  static const std::vector<Command> part = {
      {"shortcut", "NAME KEYS",
       "record one of the app's shortcuts as the settings' recorder does (control+F1, or none); when this run does "
       "not save the settings, the answer says so",
       shortcut,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
  };
  return part;
}

}  // namespace orvane::console
