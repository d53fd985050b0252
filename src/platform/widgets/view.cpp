#include "platform/widgets/view.h"

#include <algorithm>

#include "platform/widgets/window.h"

namespace platform {

View::View(Rect frame) : frame_(frame) {}

View::~View() {
  for (auto& child : subviews_) child->superview_.reset();
}

void View::setAlphaValue(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }

void View::setWantsLayer(bool wants) {
  wantsLayer_ = wants;
  if (wants && !layer_) layer_ = std::make_shared<Layer>();
}

void View::addSubview(const std::shared_ptr<View>& view) {
  if (!view || view.get() == this) return;
  view->removeFromSuperview();
  view->superview_ = weak_from_this();
  subviews_.push_back(view);
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  superview_.reset();
  if (!parent) return;
  auto& list = parent->subviews_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }), list.end());
}

Window* View::window() const {
  if (window_) return window_;
  auto parent = superview_.lock();
  return parent ? parent->window() : nullptr;
}

Responder* View::nextResponder() const {
  if (auto parent = superview_.lock()) return parent.get();
  return window_;
}

}  // namespace platform
