// Storyboard stand-in: scenes made by identifier. The app's resources register
// the scenes of a storyboard (a factory per identifier) before it is used; an
// identifier without a scene gives nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/view_controller.h"

namespace platform {

class Storyboard {
 public:
  using SceneFactory = std::function<std::shared_ptr<ViewController>()>;

  // The storyboard of this name in the main bundle.
  static std::shared_ptr<Storyboard> named(const std::string& name);
  // Registers (or replaces) the scene `identifier` of the storyboard `name`.
  static void registerScene(const std::string& name, const std::string& identifier, SceneFactory factory);

  const std::string& name() const { return name_; }
  // A new controller of the scene, its identifier set; null when the
  // storyboard has no such scene (the caller reports it).
  std::shared_ptr<ViewController> instantiateController(const std::string& identifier) const;
  std::vector<std::string> sceneIdentifiers() const;

  explicit Storyboard(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

}  // namespace platform
