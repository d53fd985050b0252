/*
 * Builds the console's notes on steps a display did not take. A caller reads ddcControlValues for
 * the stepped displays before a step and again after it. unheardStepLines then compares the two
 * and gives a reason for each display whose changed controls reach no monitor. The reason comes
 * from appMoment when the app held its writes at both moments, or from the simulated monitor when
 * it has no such monitor, is powered off, or lacks every code. Separately, a BusMark taken before
 * a write lets ignoredWriteLines read only that write's I2C trace entries.
 */
#include "console/console_unheard_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_delegate.h"
#include "base/app_state.h"
#include "console/console_text.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/core/clock.h"
#include "platform/sim/i2c_trace.h"
#include "platform/sim/monitor.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// Why the app sends the monitors none of a step's writes at `moment`, if it
// sends them nothing then.
std::optional<std::string> heldWritesText(const AppMoment& moment) {
  // Safe mode is tested before sleep, so its reason wins when both hold.
  if (!moment.writesHeld) return std::nullopt;
  const std::string nothing = "the app sends its monitors nothing";
  if (moment.safeMode) return "the app is in safe mode (Shift was held at launch) and sends its monitors nothing";
  if (moment.asleep) return nothing + " while the Mac sleeps";
  return nothing + " " + untilConfiguredText(moment);
}

// Why the monitor behind display `id` takes none of the writes of the
// controls `changed`: it has none, it is powered off, or it lacks every code
// they are written to; nothing when it takes one of them.
std::optional<std::string> whyUnheard(std::uint32_t id, const std::vector<std::pair<Control, const DDC*>>& changed) {
  // Presence and power are checked before any code, so a missing or powered-off monitor is named
  // whatever the controls are.
  if (!sim::hasMonitor(id)) return "it has no DDC/CI monitor";
  if (!sim::monitorPoweredOn(id)) return "its monitor is powered off";
  std::vector<std::string> lacking;
  for (const auto& [control, controller] : changed) {
    const auto codes = controller ? controller->commandCodes(control) : std::vector<std::uint8_t>{};
    // A changed control written to no code, or with no DDC controller, leaves the monitor nothing
    // to lack, so no reason is given for the display.
    if (codes.empty()) return std::nullopt;
    for (const auto code : codes) {
      // One code the monitor has an entry for means some write lands, so the display is not named.
      if (sim::monitorEntry(id, code)) return std::nullopt;
      // Codes are kept once each by their hex text, so 0x10 lacked by two controls and 0x12 give
      // "codes 0x10 and 0x12".
      if (std::find(lacking.begin(), lacking.end(), hexCode(code)) == lacking.end()) lacking.push_back(hexCode(code));
    }
  }
  if (lacking.empty()) return std::nullopt;
  return std::string("its monitor does not support code") + (lacking.size() == 1 ? " " : "s ") +
         listedText(lacking, " and ");
}

}  // namespace

AppMoment appMoment() {
  AppMoment moment;
  // Without an app every field keeps its default: nothing is held and no switch is due.
  if (!app) return moment;
  moment.safeMode = app->safeMode;
  moment.asleep = app->isSleep;
  moment.passPending = app->displayReconfigurationToken && !app->displayReconfigurationToken->isIdle();
  moment.writesHeld = app->holdsDDCTraffic();
  moment.keysHeld = keyboardCommandsSuspended();
  if (app->keyboard && app->keyboard->resolutionSwitchDue) {
    // A due time already past leaves switchIn empty rather than negative.
    const double left = *app->keyboard->resolutionSwitchDue - platform::secondsSinceReferenceDate();
    if (left > 0) moment.switchIn = left;
  }
  return moment;
}

std::string configuredAgainText(const AppMoment& moment) {
  char text[200];
  if (moment.switchIn) {
    // Up to the next tenth, so the wait is never short of the pass.
    const double wait = std::ceil((*moment.switchIn + kReconfigurationDelay + 0.1) * 10 - 1e-9) / 10;
    std::snprintf(text, sizeof text,
                  "its displays are configured again, %.1f s after they changed (`wait %.1f` first: a "
                  "resolution step switches %.1f s after its key, and its pass follows)",
                  kReconfigurationDelay, wait, Keyboard::kResolutionSwitchDelay);
    return text;
  }
  // With no switch due, the wait is the delay plus one tenth.
  std::snprintf(text, sizeof text, "its displays are configured again, %.1f s after they changed (`wait %.1f` first)",
                kReconfigurationDelay, kReconfigurationDelay + 0.1);
  return text;
}

std::string untilConfiguredText(const AppMoment& moment) { return "until " + configuredAgainText(moment); }

std::optional<std::string> keysHeldText(const AppMoment& moment) {
  if (!moment.keysHeld) return std::nullopt;
  // Sleep is tested first, so a sleeping Mac gets that reason even when a pass is also pending.
  return moment.asleep ? "while the Mac sleeps" : untilConfiguredText(moment);
}

DDCControlValues ddcControlValues(const std::vector<std::uint32_t>& displays) {
  DDCControlValues values;
  values.moment = appMoment();
  for (const auto id : displays) {
    const auto display = displayWithID(id);
    // IDs the app does not have are left out of values.displays, so unheardStepLines skips them.
    if (!display) continue;
    auto& entry = values.displays[id];
    entry.name = display->displayedName();
    // Only DDC controllers are recorded, so other controls never count as changed.
    for (const auto& [control, controller] : display->controller)
      if (auto ddc = std::dynamic_pointer_cast<const DDC>(controller))
        entry.controls[control] = {ddc->getValue(control), ddc};
  }
  return values;
}

std::vector<std::string> unheardStepLines(const DDCControlValues& before, const DDCControlValues& after,
                                          const std::vector<std::uint32_t>& stepped, std::string_view step,
                                          StepShown shown, SliderMoved moved) {
  // Held back at both moments, the step's writes never went out.
  const auto held = before.moment.writesHeld && after.moment.writesHeld ? heldWritesText(before.moment) : std::nullopt;
  const bool asleep = before.moment.asleep && after.moment.asleep;
  std::vector<std::string> lines;
  auto name = [&](std::uint32_t id, const std::string& displayName, const std::string& why) {
    // "its monitor" is only said when a monitor is present and the app is not asleep at both
    // moments.
    const bool monitorStill = !asleep && sim::hasMonitor(id);
    lines.push_back("display " + std::to_string(id) + " " + quotedText(displayName) + " takes none of the " +
                    std::string(step) + "'s writes: " + why + ", so its " +
                    (shown == StepShown::bezelAndSlider ? "bezel and slider" : "slider") + " moved while " +
                    (monitorStill ? "its monitor" : "the display") + " did not");
  };
  for (const auto id : stepped) {
    const auto now = after.displays.find(id);
    if (now == after.displays.end()) continue;
    const auto was = before.displays.find(id);
    std::vector<std::pair<Control, const DDC*>> changed;
    for (const auto& [control, value] : now->second.controls) {
      // A control absent before counts as changed; equality compares the value alone, not the
      // controller.
      const bool same = was != before.displays.end() && was->second.controls.contains(control) &&
                        was->second.controls.at(control) == value;
      if (!same) changed.emplace_back(control, value.controller.get());
    }
    if (changed.empty()) {
      // While asleep at both moments the values stay put, so a moved slider alone gets the display
      // named.
      if (asleep && moved == SliderMoved::yes) name(id, now->second.name, "the app changes no display while the Mac sleeps");
      continue;
    }
    // The app's held-writes reason takes precedence over anything the monitor would say.
    if (const auto why = held ? held : whyUnheard(id, changed)) name(id, now->second.name, *why);
  }
  return lines;
}

BusMark BusMark::now() { return {sim::i2cTraceLength()}; }

std::vector<std::string> ignoredWriteLines(const BusMark& mark, std::string_view step) {
  // What each display's monitor made of the writes: those it ignored, as
  // "WHAT (WHY)" (or WHY alone where the note names no value), and whether
  // it took any. A read's request and its reply are no writes.
  struct Writes {
    std::vector<std::string> ignored;
    bool taken = false;
  };
  std::map<std::uint32_t, Writes> byDisplay;
  constexpr std::string_view kIgnored = "ignored: ";
  // Only entries added after the mark are read, so an earlier step's traffic cannot count.
  for (const auto& entry : sim::i2cTraceFrom(mark.length)) {
    const auto at = entry.note.find(kIgnored);
    if (at == std::string::npos) {
      // A "set " note without "ignored: " marks the display as having taken a write; other notes,
      // such as reads, count for neither.
      if (entry.note.starts_with("set ")) byDisplay[entry.displayID].taken = true;
      continue;
    }
    std::string what = entry.note.substr(0, at);
    while (!what.empty() && what.back() == ' ') what.pop_back();
    const std::string why = entry.note.substr(at + kIgnored.size());
    auto& ignored = byDisplay[entry.displayID].ignored;
    const std::string text = what.empty() ? why : what + " (" + why + ")";
    // A retried write gives the same text and is listed once.
    if (std::find(ignored.begin(), ignored.end(), text) == ignored.end()) ignored.push_back(text);
  }
  std::vector<std::string> lines;
  for (const auto& [id, writes] : byDisplay) {
    // A display that took any write, or ignored none, gets no line.
    if (writes.taken || writes.ignored.empty()) continue;
    const auto display = displayWithID(id, IncludeMementos::yes);
    // A display the lookup does not find still gets a line, without its name.
    const std::string name = display ? " " + quotedText(display->displayedName()) : "";
    lines.push_back("display " + std::to_string(id) + name + " ignored the " + std::string(step) + "'s write" +
                    (writes.ignored.size() == 1 ? "" : "s") + ": " + listedText(writes.ignored, " and "));
  }
  return lines;
}

}  // namespace orvane::console
