#include "virtual/stream_view_controller.h"

#include <utility>
#include <vector>

#include "base/log.h"

namespace orvane {
namespace {

std::vector<std::pair<std::weak_ptr<platform::Window>, std::shared_ptr<StreamViewController>>>& contents() {
  static std::vector<std::pair<std::weak_ptr<platform::Window>, std::shared_ptr<StreamViewController>>> list;
  return list;
}

}  // namespace

void StreamViewController::startStream() {
  stream = sourceDisplayID;
  log("Display stream started for display " + std::to_string(sourceDisplayID));
}

void StreamViewController::stopStream() {
  if (!stream) return;
  log("Display stream stopped for display " + std::to_string(*stream));
  stream.reset();
}

std::shared_ptr<StreamViewController> streamViewController(const std::shared_ptr<platform::Window>& window) {
  if (!window) return nullptr;
  std::erase_if(contents(), [](auto& entry) { return entry.first.expired(); });
  for (auto& [w, controller] : contents())
    if (w.lock() == window) return controller;
  return nullptr;
}

void setStreamViewController(const std::shared_ptr<platform::Window>& window,
                             std::shared_ptr<StreamViewController> controller) {
  if (!window) return;
  std::erase_if(contents(), [&](auto& entry) { return entry.first.expired() || entry.first.lock() == window; });
  if (controller) contents().emplace_back(window, std::move(controller));
}

}  // namespace orvane
