/*
 * Storyboard objects hold only a name. Scenes live in one shared registry, keyed by storyboard
 * name and then identifier, and guarded by a mutex. registerScene fills the registry;
 * instantiateController looks a factory up and logs each instantiation for
 * sim::instantiatedScenes. A reset hook clears both.
 */
#include "platform/widgets/storyboard.h"

#include <map>
#include <mutex>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"

namespace platform {
namespace {

// Scenes belong to the app's bundle; the app registers them at every launch, so
// a fresh machine starts without any.
struct Scenes {
  std::mutex mutex;
  std::map<std::string, std::map<std::string, Storyboard::SceneFactory>> byStoryboard;
  // One "name identifier" entry per instantiation of a registered scene.
  std::vector<std::string> instantiated;
  Scenes() {
    core_detail::registerResetHook("widgets.storyboards", [this] {
      std::lock_guard lock(mutex);
      byStoryboard.clear();
      instantiated.clear();
    });
  }
};

Scenes& scenes() {
  static Scenes s;
  return s;
}

}  // namespace

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) { return std::make_shared<Storyboard>(name); }

void Storyboard::registerScene(const std::string& name, const std::string& identifier, SceneFactory factory) {
  std::lock_guard lock(scenes().mutex);
  // Registering the same name and identifier again replaces the factory.
  scenes().byStoryboard[name][identifier] = std::move(factory);
}

std::shared_ptr<ViewController> Storyboard::instantiateController(const std::string& identifier) const {
  // The factory is copied under the lock and called after it is released. A factory that registers
  // or instantiates scenes would otherwise block on the non-recursive mutex.
  SceneFactory factory;
  {
    std::lock_guard lock(scenes().mutex);
    auto sb = scenes().byStoryboard.find(name_);
    if (sb != scenes().byStoryboard.end()) {
      auto it = sb->second.find(identifier);
      if (it != sb->second.end()) factory = it->second;
    }
    // Logged even when the factory then returns null.
    if (factory) scenes().instantiated.push_back(name_ + " " + identifier);
  }
  std::shared_ptr<ViewController> controller = factory ? factory() : nullptr;
  if (!controller) return nullptr;
  // Any identifier the factory set is overwritten.
  controller->identifier = identifier;
  return controller;
}

std::vector<std::string> Storyboard::sceneIdentifiers() const {
  std::lock_guard lock(scenes().mutex);
  std::vector<std::string> out;
  auto sb = scenes().byStoryboard.find(name_);
  if (sb != scenes().byStoryboard.end())
    for (auto& [id, f] : sb->second) out.push_back(id);
  return out;
}

namespace sim {

std::vector<std::string> instantiatedScenes() {
  std::lock_guard lock(scenes().mutex);
  return scenes().instantiated;
}

}  // namespace sim
}  // namespace platform
