/*
 * Keeps named global shortcuts in user defaults as JSON text, and keeps one process-wide list of
 * key-down and key-up handlers per name; it runs the matching handlers when a simulated key or a
 * hot key event arrives. A key is matched by reading each registered name's recorded shortcut at
 * the time of the event, so a changed recording takes effect on the next key without registering
 * again. Handlers are copied out from under the lock before they run, so a handler may itself add
 * or remove handlers. A recorder key filter, when one is set, takes hot key events before any
 * handler sees them.
 */
#include "platform/input/shortcuts.h"

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/log_sink.h"
#include "platform/core/result.h"
#include "platform/defaults/user_defaults.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/input/detail/event_system.h"
#include "platform/input/detail/shortcut_keys.h"
#include "platform/sim/input.h"

namespace platform {
namespace {

using ShortcutHandler = std::function<void()>;

// One handler entry. The same name may appear in many entries, and keyUp picks the phase that runs
// it.
struct Registered {
  std::string name;
  bool keyUp = false;
  ShortcutHandler handler;
};

struct ShortcutHandlers {
  std::mutex mutex;
  std::vector<Registered> all;  // registration order
  // These count calls, not entries, for the sim counters: registrations counts each accepted add,
  // and removals counts each removeAllHandlers call, even one on an empty list.
  int registrations = 0;
  int removals = 0;
  ShortcutHandlers() {
    // Resetting clears the handlers and both counters, so each simulated run starts from zero.
    core_detail::registerResetHook("input.shortcuts", [this] {
      std::lock_guard lock(mutex);
      all.clear();
      registrations = 0;
      removals = 0;
    });
  }
};

ShortcutHandlers& shortcutHandlers() {
  static ShortcutHandlers h;
  return h;
}

// Uses the non-throwing parse (third argument false), so malformed JSON becomes a discarded value
// and a failure, not an exception. Both fields must be integers in 0...0xFFFF: {"carbonKeyCode":
// 49, "carbonModifiers": 256} gives Shortcut{49, 256}, while 70000, or 49.0 (not an integer type),
// fails.
Result<Shortcut> parse(const std::string& text) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return failure("not a JSON object");
  auto code = json.find("carbonKeyCode");
  auto mods = json.find("carbonModifiers");
  if (code == json.end() || !code->is_number_integer() || mods == json.end() || !mods->is_number_integer())
    return failure("carbonKeyCode and carbonModifiers must be integers");
  const auto k = code->get<long long>(), m = mods->get<long long>();
  if (k < 0 || k > 0xFFFF || m < 0 || m > 0xFFFF) return failure("key code or modifiers out of range");
  return Shortcut{static_cast<int>(k), static_cast<int>(m)};
}

// The handlers a combination calls.
struct HotKeyMatch {
  bool matched = false;  // whether any name with handlers has the combination
  std::vector<ShortcutHandler> handlers;
};

// The registered handlers of every name whose recorded shortcut is this
// combination, in registration order: key-down handlers (`down`) or key-up
// handlers.
HotKeyMatch handlersFor(bool down, int keyCode, int modifiers) {
  // Copies the list under the lock, then reads defaults and compares without holding it.
  std::vector<Registered> all;
  {
    std::lock_guard lock(shortcutHandlers().mutex);
    all = shortcutHandlers().all;
  }
  // Masking keeps only the four Carbon bits on both sides, so pressed modifiers 0x0101 match a
  // recording of 0x0100.
  const Shortcut pressed{keyCode, modifiers & CarbonModifier::all};
  std::map<std::string, bool> matches;  // each recording is read once per key
  HotKeyMatch out;
  for (auto& r : all) {
    auto it = matches.find(r.name);
    if (it == matches.end()) {
      auto recorded = GlobalShortcuts::shortcut(r.name);
      const bool same =
          recorded && Shortcut{recorded->carbonKeyCode, recorded->carbonModifiers & CarbonModifier::all} == pressed;
      it = matches.emplace(r.name, same).first;
    }
    if (!it->second) continue;
    // matched is set even when the name has handlers only for the other phase. A release of a key
    // that has only key-down handlers gives matched true and no handlers.
    out.matched = true;
    // With down true, this keeps the entries whose keyUp is false, and the reverse for a release.
    if (r.keyUp != down) out.handlers.push_back(r.handler);
  }
  return out;
}

// Returns how many handlers ran. They run after the lock is released, so a handler that registers
// more does not block.
int deliver(bool down, int keyCode, int modifiers) {
  const auto toRun = handlersFor(down, keyCode, modifiers).handlers;
  for (auto& h : toRun) h();
  return static_cast<int>(toRun.size());
}

// An empty function is dropped and is not counted as a registration.
void add(const std::string& name, bool keyUp, ShortcutHandler handler) {
  if (!handler) return;
  std::lock_guard lock(shortcutHandlers().mutex);
  shortcutHandlers().all.push_back({name, keyUp, std::move(handler)});
  ++shortcutHandlers().registrations;
}

}  // namespace

namespace GlobalShortcuts {

// A missing key gives none silently. A stored value that is not text, or that is not readable,
// gives none after a log line, and the value stays stored.
std::optional<Shortcut> shortcut(const std::string& name) {
  const std::string key = kShortcutDefaultsPrefix + name;
  auto& defaults = UserDefaults::standard();
  if (!defaults.objectExists(key)) return std::nullopt;
  auto text = defaults.object(key);
  auto parsed = text && text->asString() ? parse(*text->asString()) : failure("not a text");
  if (!parsed) {
    logInfo("Recorded shortcut " + name + " cannot be read: " + parsed.error());
    return std::nullopt;
  }
  return *parsed;
}

void setShortcut(const std::string& name, const std::optional<Shortcut>& shortcut) {
  const std::string key = kShortcutDefaultsPrefix + name;
  if (!shortcut) {
    UserDefaults::standard().remove(key);
    return;
  }
  // Writes the two-field JSON that parse reads back. Values are stored as given, so a key code of
  // 70000 is saved, but reading it later logs a failure and gives none.
  nlohmann::json json{{"carbonKeyCode", shortcut->carbonKeyCode}, {"carbonModifiers", shortcut->carbonModifiers}};
  UserDefaults::standard().set(key, json.dump());
}

void onKeyDown(const std::string& name, std::function<void()> handler) { add(name, false, std::move(handler)); }

void onKeyUp(const std::string& name, std::function<void()> handler) { add(name, true, std::move(handler)); }

void removeAllHandlers() {
  std::lock_guard lock(shortcutHandlers().mutex);
  shortcutHandlers().all.clear();
  ++shortcutHandlers().removals;
}

}  // namespace GlobalShortcuts

namespace sim {

// The simulated press and release skip the recorder filter and always run what matches, returning
// the count.
int pressShortcutKey(int carbonKeyCode, int carbonModifiers) { return deliver(true, carbonKeyCode, carbonModifiers); }
int releaseShortcutKey(int carbonKeyCode, int carbonModifiers) {
  return deliver(false, carbonKeyCode, carbonModifiers);
}

std::vector<ShortcutHandlerRecord> registeredShortcutHandlers() {
  std::lock_guard lock(shortcutHandlers().mutex);
  std::vector<ShortcutHandlerRecord> out;
  for (auto& r : shortcutHandlers().all) out.push_back({r.name, r.keyUp});
  return out;
}

int shortcutRegistrationCount() {
  std::lock_guard lock(shortcutHandlers().mutex);
  return shortcutHandlers().registrations;
}

int shortcutRemoveAllCount() {
  std::lock_guard lock(shortcutHandlers().mutex);
  return shortcutHandlers().removals;
}

}  // namespace sim

namespace input_detail {

namespace {
// Set and loaded atomically, without the handler mutex.
std::atomic<ShortcutRecorderKeyFilter> recorderKeyFilter{nullptr};
}  // namespace

void setShortcutRecorderKeyFilter(ShortcutRecorderKeyFilter filter) { recorderKeyFilter = filter; }

std::optional<int> hotKeyEvent(int carbonKeyCode, int carbonModifiers, HotKeyPhase phase) {
  // A recorder taking the next combination gets it, whatever is recorded.
  if (auto takes = recorderKeyFilter.load(); takes && takes(carbonKeyCode, phase == HotKeyPhase::released))
    return std::nullopt;
  // A repeat counts as a key-down for matching.
  const auto toRun = handlersFor(phase != HotKeyPhase::released, carbonKeyCode, carbonModifiers);
  // Gives none both for an unmatched key and for a key the filter took. Gives 0 for a matched
  // repeat, and otherwise the number run, which can be 0 when only handlers of the other phase
  // exist.
  if (!toRun.matched) return std::nullopt;
  // The system sends a hot key's press and release, never its repeats.
  if (phase == HotKeyPhase::repeated) return 0;
  for (auto& h : toRun.handlers) h();
  return static_cast<int>(toRun.handlers.size());
}

}  // namespace input_detail
}  // namespace platform
