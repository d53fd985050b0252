#include "platform/input/shortcuts.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/log_sink.h"
#include "platform/defaults/user_defaults.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

using Handler = std::function<void()>;

struct Handlers {
  std::mutex mutex;
  std::map<std::string, std::vector<Handler>> keyDown;
  std::map<std::string, std::vector<Handler>> keyUp;
  Handlers() {
    detail::registerResetHook("input.shortcuts", [this] {
      std::lock_guard lock(mutex);
      keyDown.clear();
      keyUp.clear();
    });
  }
};

Handlers& handlers() {
  static Handlers h;
  return h;
}

std::optional<Shortcut> parse(const std::string& text, std::string& why) {
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  auto code = json.find("carbonKeyCode");
  auto mods = json.find("carbonModifiers");
  if (code == json.end() || !code->is_number_integer() || mods == json.end() || !mods->is_number_integer()) {
    why = "carbonKeyCode and carbonModifiers must be integers";
    return std::nullopt;
  }
  const auto k = code->get<long long>(), m = mods->get<long long>();
  if (k < 0 || k > 0xFFFF || m < 0 || m > 0xFFFF) {
    why = "key code or modifiers out of range";
    return std::nullopt;
  }
  return Shortcut{static_cast<int>(k), static_cast<int>(m)};
}

int deliver(bool down, int keyCode, int modifiers) {
  std::vector<Handler> toRun;
  std::vector<std::string> names;
  {
    std::lock_guard lock(handlers().mutex);
    for (auto& [name, list] : down ? handlers().keyDown : handlers().keyUp)
      if (!list.empty()) names.push_back(name);
  }
  const Shortcut pressed{keyCode, modifiers & CarbonModifier::all};
  for (auto& name : names) {
    auto recorded = GlobalShortcuts::shortcut(name);
    if (!recorded || Shortcut{recorded->carbonKeyCode, recorded->carbonModifiers & CarbonModifier::all} != pressed)
      continue;
    std::lock_guard lock(handlers().mutex);
    auto& map = down ? handlers().keyDown : handlers().keyUp;
    auto it = map.find(name);
    if (it != map.end()) toRun.insert(toRun.end(), it->second.begin(), it->second.end());
  }
  for (auto& h : toRun) h();
  return static_cast<int>(toRun.size());
}

}  // namespace

namespace GlobalShortcuts {

std::optional<Shortcut> shortcut(const std::string& name) {
  const std::string key = kShortcutDefaultsPrefix + name;
  auto& defaults = UserDefaults::standard();
  if (!defaults.objectExists(key)) return std::nullopt;
  auto text = defaults.object(key);
  std::string why = "not a text";
  std::optional<Shortcut> result;
  if (text && text->asString()) result = parse(*text->asString(), why);
  if (!result) logInfo("Recorded shortcut " + name + " cannot be read: " + why);
  return result;
}

void setShortcut(const std::string& name, const std::optional<Shortcut>& shortcut) {
  const std::string key = kShortcutDefaultsPrefix + name;
  if (!shortcut) {
    UserDefaults::standard().remove(key);
    return;
  }
  nlohmann::json json{{"carbonKeyCode", shortcut->carbonKeyCode}, {"carbonModifiers", shortcut->carbonModifiers}};
  UserDefaults::standard().set(key, json.dump());
}

void onKeyDown(const std::string& name, std::function<void()> handler) {
  if (!handler) return;
  std::lock_guard lock(handlers().mutex);
  handlers().keyDown[name].push_back(std::move(handler));
}

void onKeyUp(const std::string& name, std::function<void()> handler) {
  if (!handler) return;
  std::lock_guard lock(handlers().mutex);
  handlers().keyUp[name].push_back(std::move(handler));
}

void removeAllHandlers() {
  std::lock_guard lock(handlers().mutex);
  handlers().keyDown.clear();
  handlers().keyUp.clear();
}

}  // namespace GlobalShortcuts

namespace sim {

int pressShortcutKey(int carbonKeyCode, int carbonModifiers) { return deliver(true, carbonKeyCode, carbonModifiers); }
int releaseShortcutKey(int carbonKeyCode, int carbonModifiers) {
  return deliver(false, carbonKeyCode, carbonModifiers);
}

}  // namespace sim
}  // namespace platform
