// The console's keyboard: a key pressed and released, or held down with the
// system's key repeat; each answers with its events and what the key did.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_key_answer.h"
#include "console/console_key_steps.h"
#include "console/console_media_keys.h"
#include "console/console_shortcuts.h"
#include "console/console_text.h"
#include "platform/sim/executor.h"
#include "platform/sim/input.h"
#include "platform/widgets/shortcut_recorder.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// The longest a key is held: an hour of the system's key repeat.
constexpr double kLongestHoldSeconds = 3600;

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
  sim::pressKey(*code, *mods);
  letInputRun(console, 0);
  answer.takeEvents();
  // A key a recorder took: what it recorded, as the recorder shows it.
  if (recording) {
    const auto now = onMainThread(console, [&] { return platform::GlobalShortcuts::shortcut(recording->name); });
    if (now && now != recording->shortcut)
      answer.add("recorded " + platform::ShortcutRecorder::displayText(*now) + " for " + recording->name);
  } else {
    explainShortcut(console, *code, before, answer);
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
  const auto release =
      isMediaKey ? sim::holdMediaKey(mediaKeyType, *seconds, *mods) : sim::holdKey(keyCode, *seconds, *mods);
  letHoldRun(console, *seconds, release);
  if (isMediaKey)
    explainUntakenKey(console, mediaKeyType, before, answer);
  else
    explainShortcut(console, keyCode, before, answer);
  answer.finish();
  return true;
}

}  // namespace

bool pressesKeys(std::string_view name) { return name == "key" || name == "hold" || name == "media"; }

const std::vector<Command>& keyCommands() {
  static const std::vector<Command> part = {
      {"key", "NAME [MODS]",
       "press and release a key (F1, a, Up, Escape, ...; MODS such as control+option); a shortcut stepping a display "
       "none of whose writes reach its monitor names it and why, one that changes the arrangement (a resolution "
       "among them) names the main display, each display in another mode and each display that moved (a resolution "
       "step when it switches, 1.0 s after its key), one that acts on no display or changed nothing says why (left "
       "out by a display's setting, no such control there, Night Shift off, by design), one the app dropped says so, "
       "for which display and why, a resolution key while an earlier step's switch is still to come says so, and a "
       "key that runs no shortcut says none is recorded",
       key,
       NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
      {"hold", "NAME SECONDS [MODS]",
       "hold a key or a media key down for that long (an hour at most), with the system's key repeat; answers "
       "once the key is up, its release included, then as key and media do",
       hold,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 3},
  };
  return part;
}

}  // namespace orvane::console
