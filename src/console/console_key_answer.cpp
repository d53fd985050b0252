/*
 * Turns the events a key command made into timed answer lines, and gives such commands helpers for
 * modifiers, media names and letting input run. KeyAnswer empties the simulated stream's delivery
 * record, then registers a console callback that, like takeEvents, drains new deliveries into the
 * shared Lines under its mutex. Lines counts what it has handed out, so the callback and finish
 * each give only lines not yet given.
 */
#include "console/console_key_answer.h"

#include "console/console_text.h"
#include "platform/input/events.h"
#include "platform/sim/executor.h"
#include "platform/sim/input.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

std::string eventName(const platform::Event& e) {
  switch (e.type) {
    case platform::EventType::keyDown:
      // A key down marked as a repeat reads "key repeat", not "key down".
      return std::string(e.isARepeat ? "key repeat " : "key down ") + sim::keyNameForCode(e.keyCode);
    case platform::EventType::keyUp:
      return "key up " + sim::keyNameForCode(e.keyCode);
    case platform::EventType::systemDefined: {
      using namespace platform::MediaKeyEvent;
      // Only a down state reads "repeat" or "down"; any other state reads "up".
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
  // Checks run in precedence order: a swallowing tap beats a hot key, which beats a handler, so
  // each event gets one outcome.
  if (d.swallowedByTap) return "swallowed by tap " + std::to_string(*d.swallowedByTap);
  if (d.hotKey) return "hot key (" + std::to_string(d.hotKeyHandlersRun) + " handlers)";
  if (d.consumedByHandler) return "taken by the app's event handler";
  if (d.handledBySystem) return "handled by the system";
  if (d.reachedApplication) return "reached the app";
  return "pending";
}

}  // namespace

// Words follow a fixed order: control and command set give "control+command".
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

std::string mediaKeyName(int type) {
  for (auto& n : sim::mediaKeyNames())
    if (sim::mediaKeyTypeForName(n) == type) return n;
  // No known name maps to this type, so the number itself is shown.
  return std::to_string(type);
}

std::optional<std::uint64_t> modifiersArgument(Console& console, const Args& args, std::size_t index) {
  // A missing argument means no modifiers (0); only an unparsable list returns nothing.
  if (args.size() <= index) return 0;
  auto m = sim::modifierFlagsForNames(args[index]);
  if (!m) {
    console.error(quotedText(args[index]) + " is not a list of modifiers (shift, control, option, command, fn)");
    return std::nullopt;
  }
  return m;
}

void letInputRun(Console& console, double seconds) {
  if (console.onVirtualClock()) {
    // On the virtual clock, time is advanced rather than waited for.
    sim::virtualClock().advance(seconds);
    return;
  }
  if (seconds > 0) platform::sleepSeconds(seconds);
  sim::finishDueEvents();
}

void meetQueuedWork(Console& console) { console.settle(); }

KeyAnswer::KeyAnswer(Console& console) : console_(console), lines_(std::make_shared<Lines>()) {
  lines_->bootTime = console.bootTime();
  sim::clearEventDeliveries();
  // The callback holds its own shared_ptr, so Lines stays alive if the console calls it after this
  // object is gone.
  ticket_ = console.beginAnswerLines([lines = lines_] { return lines->takeUngiven(); });
}

FirstEvent KeyAnswer::takeEvents() {
  std::lock_guard lock(lines_->mutex);
  lines_->takeEvents();
  return lines_->first;
}

void KeyAnswer::add(std::string line) {
  std::lock_guard lock(lines_->mutex);
  lines_->lines.push_back(std::move(line));
}

void KeyAnswer::finish() {
  // The callback may already have given some lines, so only the rest print here.
  console_.finishAnswer(ticket_);
  for (auto& line : lines_->takeUngiven()) console_.print(line);
}

// Callers must hold mutex; deliveries are taken out of the stream's record, so each becomes a line
// once.
void KeyAnswer::Lines::takeEvents() {
  const auto all = sim::takeEventDeliveries();
  for (const auto& d : all) {
    std::string line = fixed3(d.time - bootTime) + " " + eventName(d.event);
    if (auto mods = modifierWords(d.event.modifierFlags); !mods.empty()) line += " " + mods;
    lines.push_back(line + ": " + outcome(d));
  }
  // first is set from the first non-empty batch only; later batches never overwrite it.
  if (all.empty() || anyEvent) return;
  anyEvent = true;
  const auto& front = all.front();
  // reachedAppAlone matches the outcome text, so it holds only when no tap, hot key, handler or
  // system check came first.
  first = {front.handledBySystem, !front.tapsSeen.empty(), front.hotKey && front.hotKeyHandlersRun > 0,
           outcome(front) == "reached the app", front.event.modifierFlags};
}

std::vector<std::string> KeyAnswer::Lines::takeUngiven() {
  std::lock_guard lock(mutex);
  takeEvents();
  std::vector<std::string> out(lines.begin() + static_cast<std::ptrdiff_t>(given), lines.end());
  given = lines.size();
  return out;
}

}  // namespace orvane::console
