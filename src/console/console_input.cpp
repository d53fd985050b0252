// The console's keyboard and mouse: keys, held keys, media keys, the mouse
// location, recording a shortcut as the settings' recorder does, and other
// applications launching, coming to the front and quitting.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "app/app_delegate.h"
#include "base/device.h"
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_lines.h"
#include "console/console_menu.h"
#include "console/console_points.h"
#include "console/console_text.h"
#include "console/console_unheard_steps.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "keyboard/presslane.h"
#include "keyboard/shortcut_name.h"
#include "platform/core/dispatch.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/executor.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/system/accessibility.h"
#include "platform/system/workspace.h"
#include "platform/widgets/application.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// The longest a key is held: an hour of the system's key repeat.
constexpr double kLongestHoldSeconds = 3600;

std::string modifierWords(std::uint64_t flags) {
  std::string out;
  auto add = [&](std::uint64_t bit, const char* word) {
    if (!(flags & bit)) return;
    if (!out.empty()) out += "+";
    out += word;
  };
  add(platform::ModifierFlag::shift, "shift");
  add(platform::ModifierFlag::control, "control");
  add(platform::ModifierFlag::option, "option");
  add(platform::ModifierFlag::command, "command");
  add(platform::ModifierFlag::function, "fn");
  return out;
}

// A media key's name as `media` takes it, or its type number.
std::string mediaKeyName(int type) {
  for (auto& n : sim::mediaKeyNames())
    if (sim::mediaKeyTypeForName(n) == type) return n;
  return std::to_string(type);
}

std::string eventName(const platform::Event& e) {
  switch (e.type) {
    case platform::EventType::keyDown:
      return std::string(e.isARepeat ? "key repeat " : "key down ") + sim::keyNameForCode(e.keyCode);
    case platform::EventType::keyUp:
      return "key up " + sim::keyNameForCode(e.keyCode);
    case platform::EventType::systemDefined: {
      using namespace platform::MediaKeyEvent;
      std::string state = keyState(e.data1) == stateDown ? (isRepeat(e.data1) ? "repeat" : "down") : "up";
      return "media " + state + " " + mediaKeyName(keyType(e.data1));
    }
    case platform::EventType::scrollWheel:
      return "scroll";
    default:
      return "event " + std::to_string(static_cast<std::uint32_t>(e.type));
  }
}

// Where the event ended.
std::string outcome(const sim::EventDelivery& d) {
  if (d.swallowedByTap) return "swallowed by tap " + std::to_string(*d.swallowedByTap);
  if (d.hotKey) return "hot key (" + std::to_string(d.hotKeyHandlersRun) + " handlers)";
  if (d.consumedByHandler) return "taken by the app's event handler";
  if (d.handledBySystem) return "handled by the system";
  if (d.reachedApplication) return "reached the app";
  return "pending";
}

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

// Lets the events the person made run their course: on the virtual clock
// `seconds` pass; on the real one the console waits as long, then for the
// stream and the app to finish what is due.
void letInputRun(Console& console, double seconds) {
  if (console.onVirtualClock()) {
    sim::virtualClock().advance(seconds);
    return;
  }
  if (seconds > 0) platform::sleepSeconds(seconds);
  sim::finishDueEvents();
}

// How long past its seconds a held key's release is waited for: its repeats
// fall behind by the work each makes, which is far less.
constexpr double kLongestLateRelease = 60;
// How often the console looks for the release on the real clock.
constexpr double kReleasePoll = 0.005;

// Lets a held key run its course, until its release has been handled: the
// seconds it is held pass, and then, when its repeats fell behind (each makes
// work that takes time, such as a monitor's writes), time goes on until the
// stream and the app have finished with its release, and what falls due then
// runs too. So the hold's answer holds its release, and the next command finds
// the key and its modifiers up.
void letHoldRun(Console& console, double seconds, const sim::KeyRelease& release) {
  if (console.onVirtualClock()) {
    auto& clock = sim::virtualClock();
    clock.advance(seconds);
    if (clock.advanceUntil([&release] { return release.handled(); }, kLongestLateRelease)) clock.advance(0);
    return;
  }
  letInputRun(console, seconds);
  for (double waited = 0; !release.handled() && waited < kLongestLateRelease; waited += kReleasePoll) {
    platform::sleepSeconds(kReleasePoll);
    sim::finishDueEvents();
  }
}

// What became of the first event a command made.
struct FirstEvent {
  bool keptBySystem = false;  // no tap took it: the system's own handling
  bool seenByTap = false;     // an event tap saw it (and let it pass, when kept)
  bool hotKey = false;        // a recorded shortcut's handlers ran for it
  bool reachedAppAlone = false;  // it reached the app, and nothing there took it
  std::uint64_t modifiers = 0;  // the modifier flags it carried
};

// A key command's answer: a line per event the command made (when, what, and
// where it ended), then what the command adds (what a recorder took, why no
// display took a key). It is the command's answer, so the lines the events
// cause (the app's log) come after it; when an alert the events opened prints
// it early, the lines made since follow as they come. The stream's record is
// emptied before and as it is read, so a command keeps (and copies) only its
// own events however long the console runs.
class KeyAnswer {
 public:
  explicit KeyAnswer(Console& console) : console_(console), lines_(std::make_shared<Lines>()) {
    lines_->bootTime = console.bootTime();
    sim::clearEventDeliveries();
    ticket_ = console.beginAnswerLines([lines = lines_] { return lines->takeUngiven(); });
  }
  // The events the stream has finished with so far, as lines; what became of the first.
  FirstEvent takeEvents() {
    std::lock_guard lock(lines_->mutex);
    lines_->takeEvents();
    return lines_->first;
  }
  void add(std::string line) {
    std::lock_guard lock(lines_->mutex);
    lines_->lines.push_back(std::move(line));
  }
  // Prints the answer (or, printed early, the lines added since), then what waited for it.
  void finish() {
    console_.finishAnswer(ticket_);
    for (auto& line : lines_->takeUngiven()) console_.print(line);
  }

 private:
  struct Lines {
    std::mutex mutex;
    double bootTime = 0;
    std::vector<std::string> lines;
    std::size_t given = 0;
    bool anyEvent = false;
    FirstEvent first;

    void takeEvents() {
      const auto all = sim::takeEventDeliveries();
      for (const auto& d : all) {
        std::string line = fixed3(d.time - bootTime) + " " + eventName(d.event);
        if (auto mods = modifierWords(d.event.modifierFlags); !mods.empty()) line += " " + mods;
        lines.push_back(line + ": " + outcome(d));
      }
      if (all.empty() || anyEvent) return;
      anyEvent = true;
      const auto& front = all.front();
      first = {front.handledBySystem, !front.tapsSeen.empty(), front.hotKey && front.hotKeyHandlersRun > 0,
               outcome(front) == "reached the app", front.event.modifierFlags};
    }
    std::vector<std::string> takeUngiven() {
      std::lock_guard lock(mutex);
      takeEvents();
      std::vector<std::string> out(lines.begin() + static_cast<std::ptrdiff_t>(given), lines.end());
      given = lines.size();
      return out;
    }
  };
  Console& console_;
  std::shared_ptr<Lines> lines_;
  Console::AnswerTicket ticket_ = 0;
};

// Runs `read` where the app's state may be read: the main thread (key commands
// run on the reading thread in real time).
template <class Read>
auto onMainThread(Console& console, Read read) {
  if (console.onVirtualClock()) return read();
  decltype(read()) result{};
  platform::mainQueue().sync([&] { result = read(); });
  return result;
}

// What a key aims at, as the words of a reason: "the display under the
// pointer" (`one` display), "every display", ...
std::string targetWords(KeyboardTarget target, bool one) {
  switch (target) {
    case KeyboardTarget::underPointer:
      return one ? "the display under the pointer" : "the display under the pointer with its mirrors and stream";
    case KeyboardTarget::mainScreen:
      return one ? "the display of the main screen" : "the display of the main screen with its mirrors and stream";
    case KeyboardTarget::builtIn:
      return "the built-in display (Control held)";
    case KeyboardTarget::allButBuiltIn:
      // As Keyboard::targetDisplays picks them: every display but the built-in
      // one and the app's own virtual displays (a virtual display another
      // program made is stepped); those whose setting leaves them out are
      // named apart.
      return "every display but the built-in one and the app's own virtual displays (Control and Command held)";
    case KeyboardTarget::all:
      return "every display";
    case KeyboardTarget::audioDeviceName:
      return one ? "the display named like the audio output device" : "the displays named like the audio output device";
  }
  return "";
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

// What a key aims at, and its displays, as words: "the display under the
// pointer, display 2 "Norvik 27Q"", "every display, displays 1 "Color LCD"
// and 2 "Norvik 27Q"" (see targetWords); empty for no display.
std::string aimText(KeyboardTarget target, const std::vector<std::shared_ptr<Display>>& displays) {
  if (displays.empty()) return "";
  std::vector<std::string> names;
  for (auto& display : displays) names.push_back(std::to_string(display->identifier) + " " + quotedText(display->displayedName()));
  const bool one = displays.size() == 1;
  return targetWords(target, one) + ", display" + (one ? " " : "s ") + listedText(names, " and ");
}

// A key command's step as the app meets it, read before the key goes down
// and after it has run its course (main thread): the shortcut it presses, the
// displays it aims at (those left out by their setting among them), and what
// it may change there: the bezels shown so far, the panes opened, those
// displays' app controls and DDC/CI values with what the app held back, and
// the arrangement, for a shortcut that changes it.
struct KeyStep {
  std::optional<ShortcutName> shortcut;
  bool media = false;  // a media key: whether it changed a display at all is told too
  std::optional<KeyboardTarget> target;
  std::vector<std::uint32_t> aimed;
  std::string aim;  // aimText of the aimed displays
  std::size_t bezels = 0;
  std::size_t opened = 0;
  std::vector<std::string> controls;  // a media key's: the aimed displays' app controls
  DDCControlValues ddc;
  std::optional<Arrangement> arrangement;
  std::uint64_t dropped = 0;  // the shortcut presses the app dropped so far
  std::optional<std::int64_t> stepToken;  // numbers the app's resolution steps
  std::vector<std::string> sameKey;  // for a key that runs no shortcut: those recorded for it with other modifiers

  // Reads what the step may change, now.
  void read() {
    bezels = sim::osdShowCount();
    opened = sim::openedItems().size();
    controls.clear();
    for (const auto id : media ? aimed : std::vector<std::uint32_t>{})
      if (const auto display = displayWithID(id)) {
        const auto lines = deviceLines(*display);
        controls.insert(controls.end(), lines.begin(), lines.end());
      }
    ddc = ddcControlValues(aimed);
    if (arrangement) arrangement = arrangementNow();
    dropped = app && app->keyboard ? app->keyboard->droppedShortcuts : 0;
    stepToken = app && app->keyboard ? app->keyboard->resolutionToken.value : std::nullopt;
  }
  // The same step read again, after the key.
  KeyStep readAgain() const {
    KeyStep after = *this;
    after.read();
    return after;
  }
};

// Aims a step at `displays` (what `target` picks).
void aimStep(KeyStep& step, std::optional<KeyboardTarget> target, const std::vector<std::shared_ptr<Display>>& displays) {
  for (const auto& display : displays) step.aimed.push_back(display->identifier);
  step.target = target;
  if (target) step.aim = aimText(*target, displays);
}

// The step of the key `code` with the modifiers `mods`, read before it goes down.
KeyStep keyStep(Console& console, std::uint16_t code, std::uint64_t mods) {
  return onMainThread(console, [code, mods] {
    KeyStep step;
    step.shortcut = shortcutFor(code, platform::currentModifierFlags() | mods, step.sameKey);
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

// The step of the media key of type `mediaType`, read before it goes down.
KeyStep mediaStep(Console& console, int mediaType, std::uint64_t mods) {
  return onMainThread(console, [mediaType, mods] {
    KeyStep step;
    step.media = true;
    const auto key = mediaKeyForSystemKeyType(mediaType);
    if (key && app && app->keyboard) {
      const auto modifiers = platform::currentModifierFlags() | mods;
      const auto& keyboard = *app->keyboard;
      aimStep(step, keyboard.mediaKeyTarget(*key, modifiers),
              keyboard.mediaKeyTargetDisplays(*key, modifiers, DisabledDisplays::kept));
    }
    step.read();
    return step;
  });
}

// The displays a key stepped (it showed their bezel) whose monitor takes
// none of the step's writes, a line each (see console_unheard_steps.h). A
// display still easing towards an earlier step has its controls change too,
// so only the bezels say which displays this key stepped.
std::vector<std::string> unheardSteps(const KeyStep& before, const KeyStep& after) {
  std::vector<std::uint32_t> stepped;
  if (after.bezels == before.bezels) return {};
  const auto shows = sim::osdShows();
  for (std::size_t i = before.bezels; i < shows.size(); ++i)
    if (std::find(stepped.begin(), stepped.end(), shows[i].displayID) == stepped.end())
      stepped.push_back(shows[i].displayID);
  return unheardStepLines(before.ddc, after.ddc, stepped, "key", StepShown::bezelAndSlider);
}

// The media keys that step a display's brightness or volume.
bool isDisplayKey(int mediaType) {
  for (const char* name : {"brightnessUp", "brightnessDown", "volumeUp", "volumeDown", "mute"})
    if (sim::mediaKeyTypeForName(name) == mediaType) return true;
  return false;
}

// Why the app has no tap while a reconfiguration waits for its pass (as the key met it).
std::string passPendingText(const AppMoment& met) {
  return "the system keeps the key: the app has no media-key tap " + untilConfiguredText(met);
}

// The Keyboard pane's setting under which the app's media-key tap takes the key.
std::string tapSetting(int mediaType) {
  if (mediaType == sim::mediaKeyTypeForName("brightnessUp") || mediaType == sim::mediaKeyTypeForName("brightnessDown"))
    return "the Keyboard pane's \"Apple keyboard brightness keys:\" choice \"Listen to Apple keyboard brightess keys\"";
  std::string setting =
      "the Keyboard pane's \"Apple keyboard audio keys:\" choice \"When there is at least one controllable display "
      "connected\"";
  if (mediaType == sim::mediaKeyTypeForName("mute")) setting += " with \"Leave mute key under OS control\" off";
  return setting;
}

// What stands between a brightness or volume key and the app's media-key tap,
// read on the main thread when the key changed no display; the app's sleep
// and pending pass as the key met them.
struct TapFacts {
  bool beforeFirstPass = false;
  bool passPending = false;
  bool asleep = false;
  bool trusted = false;
  bool chosen = false;      // the Keyboard pane's choices have the tap take this key
  bool tapFailed = false;   // the app's last tap could not be made (it was not trusted then)
  bool tapWatches = false;  // the app's tap runs and watches this key
  AppMoment met;            // the app as the key met it
};

TapFacts tapFacts(Console& console, int mediaType, const AppMoment& met) {
  return onMainThread(console, [&console, mediaType, met] {
    TapFacts facts;
    facts.beforeFirstPass = console.beforeFirstPass();
    facts.passPending = met.passPending;
    facts.met = met;
    facts.asleep = met.asleep;
    facts.trusted = platform::isProcessTrustedForAccessibility();
    const auto key = mediaKeyForSystemKeyType(mediaType);
    if (!app || !app->keyboard || !key) return facts;
    const auto keys = app->keyboard->mediaKeysToWatch();
    facts.chosen = std::find(keys.begin(), keys.end(), *key) != keys.end();
    if (const auto& tap = app->keyboard->presslane) {
      const auto state = tap->tapState();
      facts.tapFailed = state == Presslane::TapState::notMade;
      facts.tapWatches = state == Presslane::TapState::running && tap->watches(*key);
    }
    return facts;
  });
}

// Why the system kept a brightness or volume key: the app has no media-key
// tap, or its tap let the key pass (`seenByTap`). The reason is the first that
// holds of: the first pass, sleep, a pass waiting, the Keyboard pane's choice,
// the accessibility trust, and a tap made before the trust or the choice that
// the next pass makes anew. While the app waits for a pass or sleeps, `aim`
// names the displays it does not step.
std::string keptKeyReason(int mediaType, const TapFacts& facts, bool seenByTap, const std::string& aim) {
  const std::string kept = "the system keeps the key: ";
  const std::string noTap = kept + "the app has no media-key tap";
  const std::string passes = kept + "the app's media-key tap lets it pass";
  const std::string notStepped = aim.empty() ? "" : ", so the app does not step " + aim;
  if (!seenByTap && facts.beforeFirstPass) return noTap + " yet";
  if (!seenByTap && facts.asleep) return noTap + " while the Mac sleeps (its pass after waking makes one)" + notStepped;
  if (!seenByTap && facts.passPending) return passPendingText(facts.met) + notStepped;
  const std::string untrusted = facts.trusted ? "" : ", once the app is trusted for accessibility";
  if (!facts.chosen)
    return (seenByTap ? passes : noTap) + " (" + tapSetting(mediaType) +
           (seenByTap ? " makes the tap take it" : " makes one") + untrusted + ")";
  if (!facts.trusted)
    return (seenByTap ? passes : noTap) + ", since it is not trusted for accessibility (`trust on`, then its next " +
           (seenByTap ? "pass makes one that takes it)" : "pass makes one)");
  if (facts.tapFailed)
    return noTap + " yet: it was not trusted for accessibility when it last made one, and its next pass makes one";
  if (!facts.tapWatches)
    return (seenByTap ? passes + ": it was made before " : noTap + " yet: it made none since ") + tapSetting(mediaType) +
           " was chosen, and its next pass makes one that takes the key";
  return kept + "the app's media-key tap is switched off";
}

// When every display a key the app took aims at is left out by its "Keyboard
// control affects this display", what the key aims at and those displays
// ("the display under the pointer, display 2 "Norvik 27Q", is left out by its
// setting ..."); nothing when a display is left to take it, or the key aims
// at none.
std::optional<std::string> leftOutBySetting(Console& console, int mediaType, std::uint64_t modifiers) {
  return onMainThread(console, [mediaType, modifiers]() -> std::optional<std::string> {
    const auto key = mediaKeyForSystemKeyType(mediaType);
    if (!app || !app->keyboard || !key) return std::nullopt;
    const auto& keyboard = *app->keyboard;
    const auto target = keyboard.mediaKeyTarget(*key, modifiers);
    const auto aimed = keyboard.mediaKeyTargetDisplays(*key, modifiers, DisabledDisplays::kept);
    if (!target || aimed.empty() || !keyboard.mediaKeyTargetDisplays(*key, modifiers, DisabledDisplays::leftOut).empty())
      return std::nullopt;
    const bool each = aimed.size() == 1 || *target == KeyboardTarget::all || *target == KeyboardTarget::allButBuiltIn;
    return aimText(*target, aimed) + ", " + (each ? "is left out by its setting" : "are left out by their setting") +
           " \"Keyboard control affects this display\" (off in the settings' Displays pane)";
  });
}

// Why no display under the pointer takes a key: "no display is under the
// pointer (mouse X,Y is outside the screens; ...)"; none when one is.
std::optional<std::string> noDisplayUnderPointer() {
  const auto pointer = displayPoint(platform::mouseLocation());
  if (displayAtPoint(pointer)) return std::nullopt;
  return "no display is under the pointer (mouse " + pointText(pointer) +
         " is outside the screens; move it with mouse X Y)";
}

// Says why no display took a brightness or volume key that changed nothing:
// the system kept it (see keptKeyReason), or no screen is under the pointer,
// or the app took it and changed no display (its displays left out by their
// setting, when they are).
void explainUntakenKey(Console& console, int mediaType, const KeyStep& before, KeyAnswer& answer) {
  const auto first = answer.takeEvents();
  if (!isDisplayKey(mediaType)) return;
  const auto after = onMainThread(console, [&before] { return before.readAgain(); });
  if (after.bezels != before.bezels || after.controls != before.controls) {
    for (auto& line : unheardSteps(before, after)) answer.add(std::move(line));
    return;
  }
  const auto facts = tapFacts(console, mediaType, before.ddc.moment);
  const auto opened = sim::openedItems();
  std::string why;
  if (first.keptBySystem)
    why = keptKeyReason(mediaType, facts, first.seenByTap, before.aim);
  else if (auto outside = noDisplayUnderPointer())
    why = *outside;
  else if (opened.size() > before.opened)
    why = "the app took the key and opened " + opened.back().target +
          " instead, as it does for the key with Option alone: a pane of the system's settings";
  else if (auto leftOut = leftOutBySetting(console, mediaType, first.modifiers))
    why = "the app took the key and changed no display: " + *leftOut;
  else
    why = "the app took the key and changed no display";
  answer.add("no display takes " + mediaKeyName(mediaType) + ": " + why);
  if (facts.beforeFirstPass) answer.add(Console::firstPassHint());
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

// Why a shortcut that steps the display under the pointer, and that the app
// ran, stepped none (main thread): no display is under the pointer.
std::optional<std::string> noDisplayForShortcut(const KeyStep& before, const KeyStep& after, const FirstEvent& first,
                                                bool dropped) {
  if (before.arrangement || !first.hotKey || dropped || !before.aimed.empty()) return std::nullopt;
  if (before.target != KeyboardTarget::underPointer || after.bezels != before.bezels) return std::nullopt;
  const auto outside = noDisplayUnderPointer();
  if (!outside) return std::nullopt;
  return "no display takes the shortcut " + std::string(rawValue(*before.shortcut)) + ": " + *outside;
}

// What a key that runs no shortcut says: that none is recorded for it, and
// which are recorded for the same key with other modifiers ("no shortcut is
// recorded for F1 (brightnessDown is recorded for ⌃F1)").
std::string noShortcutText(std::uint16_t code, std::uint64_t modifiers, const std::vector<std::string>& sameKey) {
  const auto mods = modifierWords(modifiers);
  std::string line = "no shortcut is recorded for " + (mods.empty() ? "" : mods + "+") + sim::keyNameForCode(code);
  return sameKey.empty() ? line : line + " (" + listedText(sameKey, " and ") + ")";
}

// What a key that is no media key adds to its answer, once it has run its
// course: what a shortcut that changes the arrangement left, the displays
// whose monitor takes none of the step a shortcut made, why a shortcut
// stepped no display, a shortcut the app dropped under its guard, and that
// no shortcut is recorded for a key nothing took (it reached the app and
// changed nothing on screen since `screen`: a key window may close on it).
void explainShortcut(Console& console, std::uint16_t code, const KeyStep& before, const Console::ScreenMark& screen,
                     KeyAnswer& answer) {
  const auto first = answer.takeEvents();
  if (!before.shortcut) {
    if (first.reachedAppAlone && onMainThread(console, [&] { return console.changesSince(screen).empty(); }))
      answer.add(noShortcutText(code, first.modifiers, before.sameKey));
    return;
  }
  const auto after = onMainThread(console, [&before] { return before.readAgain(); });
  auto dropped = droppedShortcut(before, after);
  const auto [lines, noDisplay] = onMainThread(console, [&] {
    return std::make_pair(arrangementLines(before, after, first, dropped.has_value()),
                          noDisplayForShortcut(before, after, first, dropped.has_value()));
  });
  for (const auto& line : lines) answer.add(line);
  for (auto& line : unheardSteps(before, after)) answer.add(std::move(line));
  if (noDisplay) answer.add(*noDisplay);
  if (dropped) answer.add(std::move(*dropped));
  reportResolutionSwitch(console, before, after);
}

// What is on screen before a key that runs no shortcut (what explainShortcut
// compares with); nothing is read for one that runs a shortcut.
Console::ScreenMark screenBeforeKey(Console& console, const KeyStep& before) {
  if (before.shortcut || before.media) return {};
  return onMainThread(console, [&console] { return console.screenMark(); });
}

std::optional<std::uint64_t> modifiersArgument(Console& console, const Args& args, std::size_t index) {
  if (args.size() <= index) return 0;
  auto m = sim::modifierFlagsForNames(args[index]);
  if (!m) {
    console.error(quotedText(args[index]) + " is not a list of modifiers (shift, control, option, command, fn)");
    return std::nullopt;
  }
  return m;
}

// The shortcut recorder of the key window that is recording now, if any,
// and what is recorded under its name.
struct Recording {
  std::string name;
  std::optional<platform::Shortcut> shortcut;
};

void findRecording(const std::shared_ptr<platform::View>& view, std::optional<Recording>& out) {
  if (!view || out) return;
  if (auto recorder = std::dynamic_pointer_cast<platform::ShortcutRecorder>(view); recorder && recorder->isRecording()) {
    out = Recording{recorder->shortcutName(), platform::GlobalShortcuts::shortcut(recorder->shortcutName())};
    return;
  }
  for (auto& sub : view->subviews()) findRecording(sub, out);
}

std::optional<Recording> recordingNow(Console& console) {
  return onMainThread(console, [] {
    std::optional<Recording> recording;
    if (auto key = platform::Application::shared()->keyWindow()) findRecording(key->contentView(), recording);
    return recording;
  });
}

// Lets the work queued before a key command (a reconfiguration an
// arrangement change asked for, a drag's writes) run first, as it does before
// the key's events reach the app: what the command reads before the key is
// then what the key meets. Run within the command's answer, so the lines that
// work causes come after it, as they did.
void meetQueuedWork(Console& console) { console.settle(); }

bool key(Console& console, const Args& args) {
  auto code = sim::keyCodeForName(args[0]);
  if (!code)
    return console.error("no key named " + quotedText(args[0]) + " (key takes " + runsText(sim::keyNames()) +
                         ", or codeN for the key of virtual key code N up to 255)");
  auto mods = modifiersArgument(console, args, 1);
  if (!mods) return false;
  const auto recording = recordingNow(console);
  KeyAnswer answer(console);
  meetQueuedWork(console);
  const auto before = keyStep(console, *code, *mods);
  const auto screen = screenBeforeKey(console, before);
  sim::pressKey(*code, *mods);
  letInputRun(console, 0);
  answer.takeEvents();
  // A key a recorder took: what it recorded, as the recorder shows it.
  if (recording) {
    const auto now = onMainThread(console, [&] { return platform::GlobalShortcuts::shortcut(recording->name); });
    if (now && now != recording->shortcut)
      answer.add("recorded " + platform::ShortcutRecorder::displayText(*now) + " for " + recording->name);
  } else {
    explainShortcut(console, *code, before, screen, answer);
  }
  answer.finish();
  return true;
}

bool hold(Console& console, const Args& args) {
  // A key name, or else a media key's (brightnessUp, volumeDown, ...).
  auto code = sim::keyCodeForName(args[0]);
  auto mediaType = code ? std::nullopt : sim::mediaKeyTypeForName(args[0]);
  if (!code && !mediaType) return console.error("no key or media key named " + quotedText(args[0]));
  // Read once as plain values: the optimiser cannot follow the optionals
  // across the hold and warns that they may be unset.
  const bool isMediaKey = mediaType.has_value();
  const int mediaKeyType = mediaType.value_or(0);
  const std::uint16_t keyCode = code.value_or(0);
  auto seconds = parseSeconds(args[1]);
  if (!seconds) return console.error("\"" + args[1] + "\" is not a number of seconds");
  // Every repeat of a held key is an event kept for the output: a longer hold
  // would only fill memory.
  if (*seconds > kLongestHoldSeconds)
    return console.error("a key is held at most " + plainNumber(kLongestHoldSeconds) + " seconds, not " + args[1]);
  auto mods = modifiersArgument(console, args, 2);
  if (!mods) return false;
  KeyAnswer answer(console);
  meetQueuedWork(console);
  const auto before = isMediaKey ? mediaStep(console, mediaKeyType, *mods) : keyStep(console, keyCode, *mods);
  const auto screen = screenBeforeKey(console, before);
  const auto release =
      isMediaKey ? sim::holdMediaKey(mediaKeyType, *seconds, *mods) : sim::holdKey(keyCode, *seconds, *mods);
  letHoldRun(console, *seconds, release);
  if (isMediaKey)
    explainUntakenKey(console, mediaKeyType, before, answer);
  else
    explainShortcut(console, keyCode, before, screen, answer);
  answer.finish();
  return true;
}

bool media(Console& console, const Args& args) {
  auto type = sim::mediaKeyTypeForName(args[0]);
  if (!type) {
    std::string names;
    for (auto& n : sim::mediaKeyNames()) names += (names.empty() ? "" : ", ") + n;
    return console.error("no media key named " + quotedText(args[0]) + " (" + names + ")");
  }
  auto mods = modifiersArgument(console, args, 1);
  if (!mods) return false;
  KeyAnswer answer(console);
  meetQueuedWork(console);
  const auto before = mediaStep(console, *type, *mods);
  sim::pressMediaKey(*type, *mods);
  letInputRun(console, 0);
  explainUntakenKey(console, *type, before, answer);
  answer.finish();
  return true;
}

bool mouse(Console& console, const Args& args) {
  if (args.empty()) {
    // Where the pointer is, and every move of the cursor a program asked for.
    const auto p = displayPoint(platform::mouseLocation());
    console.print("mouse " + pointText(p) + " " + whereOnScreens(p));
    for (auto& m : sim::cursorMoves()) {
      std::string line = "cursor moved to (" + plainNumber(m.point.x) + ", " + plainNumber(m.point.y) +
                         ") of display " + std::to_string(m.display);
      if (m.status == platform::GraphicsStatus::success)
        line += ": mouse " + pointText(displayPoint(m.location));
      else
        line += ": refused (" + platform::graphicsStatusName(m.status) + ")";
      console.print(line);
    }
    return true;
  }
  if (args.size() != 2) return console.usageError("mouse");
  auto x = parseNumber(args[0]), y = parseNumber(args[1]);
  if (!x || !y) return console.error("mouse needs X and Y as numbers");
  const platform::Point p{*x, *y};
  sim::setMouseLocation(screenPoint(p));
  console.print("mouse " + pointText(p) + " " + whereOnScreens(p));
  return true;
}

// Records a shortcut as the settings' recorder control does; the settings
// have a recorder for each of the app's shortcut names and no other.
bool shortcut(Console& console, const Args& args) {
  const std::string& name = args[0];
  const auto known = initRawValue<ShortcutName>(name);
  if (!known || *known == ShortcutName::none)
    return console.error("no shortcut named " + quotedText(name) + " (such as brightnessUp or mute)");
  if (args[1] == "none") {
    platform::GlobalShortcuts::setShortcut(name, std::nullopt);
    console.print("shortcut " + name + ": none");
    return true;
  }
  auto combination = parseCombination(args[1]);
  if (!combination) return console.error(quotedText(args[1]) + " is not a key with modifiers (control+F1)");
  platform::GlobalShortcuts::setShortcut(
      name, platform::Shortcut{combination->first, sim::carbonModifiersForFlags(combination->second)});
  console.print("shortcut " + name + ": " + args[1]);
  return true;
}

// The process of the running application `bundle`, if it runs.
std::optional<int> runningProcess(const std::string& bundle) {
  for (const auto& running : platform::runningApplications())
    if (running->bundleIdentifier == bundle) return running->processIdentifier;
  return std::nullopt;
}

// Answers what the workspace has now: whether the application runs (and as
// which process) and whether it is the one at the front.
bool application(Console& console, const Args& args) {
  const std::string& bundle = args[1];
  bool (*change)(const std::string&) = nullptr;
  if (args[0] == "launch")
    change = sim::launchApplication;
  else if (args[0] == "activate")
    change = sim::activateApplication;
  else if (args[0] == "quit")
    change = sim::terminateApplication;
  else
    return console.usageError("app");
  const auto answer = console.beginReadBack([bundle] {
    const auto process = runningProcess(bundle);
    if (!process) return bundle + " is not running";
    return bundle + " is running as process " + std::to_string(*process) +
           (sim::frontApplication() == bundle ? ", at the front" : "");
  });
  if (!change(bundle))
    return console.error(args[0] == "launch" ? bundle + " is running already" : bundle + " is not running");
  console.settle();
  console.finishAnswer(answer);
  return true;
}

}  // namespace

bool pressesKeys(std::string_view name) { return name == "key" || name == "hold" || name == "media"; }

const std::vector<Command>& inputCommands() {
  static const std::vector<Command> part = {
      {"key", "NAME [MODS]",
       "press and release a key (F1, a, Up, Escape, ...; MODS such as control+option); a shortcut stepping a display "
       "none of whose writes reach its monitor names it and why, one that changes the arrangement (a resolution "
       "among them) names the main display, each display in another mode and each display that moved (a resolution "
       "step when it switches, 1.0 s after its key), one that acts on no display or changed nothing says why, one "
       "the app dropped says so, for which display and why, and a key that runs no shortcut says none is recorded",
       key,
       NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
      {"hold", "NAME SECONDS [MODS]",
       "hold a key or a media key down for that long (an hour at most), with the system's key repeat; answers "
       "once the key is up, its release included, then as key and media do",
       hold,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 3},
      {"media", "KEY [MODS]",
       "press a media key (brightnessUp, brightnessDown, volumeUp, volumeDown, mute, ...); a brightness or volume key "
       "no display takes says why, and one stepping a display none of whose writes reach its monitor names it and why",
       media, NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
      {"mouse", "[X Y]",
       "move the mouse to a point in the coordinates displays prints (origin at the main display's top-left, y "
       "down; on the screens or outside them); without a point, where it is and the cursor moves programs made",
       mouse, NeedsApp::yes, WhileAlertOpen::refused, 0, 2},
      {"shortcut", "NAME KEYS",
       "record one of the app's shortcuts as the settings' recorder does (control+F1, or none)", shortcut,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
      {"app", "launch|activate|quit BUNDLEID",
       "another application launches, comes to the front or quits; answers whether it runs then",
       application, NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
  };
  return part;
}

}  // namespace orvane::console
