#include "console/console_media_keys.h"

#include <algorithm>

#include "app/app_delegate.h"
#include "console/command_table.h"
#include "console/console_text.h"
#include "console/console_unheard_steps.h"
#include "keyboard/keyboard.h"
#include "keyboard/presslane.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/system/accessibility.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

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
    return leftOutText(*target, aimText(*target, aimed), aimed.size());
  });
}

}  // namespace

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

namespace {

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

}  // namespace

const std::vector<Command>& mediaKeyCommands() {
  static const std::vector<Command> part = {
      {"media", "KEY [MODS]",
       "press a media key (brightnessUp, brightnessDown, volumeUp, volumeDown, mute, ...); a brightness or volume key "
       "no display takes says why, and one stepping a display none of whose writes reach its monitor names it and why",
       media, NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
  };
  return part;
}

}  // namespace orvane::console
