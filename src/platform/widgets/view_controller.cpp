/*
 * Loads a controller's view lazily and keeps the view's link back to its controller in step,
 * clearing it only while it still points here, so a view taken by another controller keeps its new
 * owner.
 */
#include "platform/widgets/view_controller.h"

#include "platform/widgets/window.h"

namespace platform {

ViewController::~ViewController() {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
}

const std::shared_ptr<View>& ViewController::view() {
  if (!view_) {
    // A null result from loadView is replaced by an empty view.
    auto made = loadView();
    setView(made ? made : std::make_shared<View>());
    ++viewDidLoadCount_;
    viewDidLoad();
  }
  return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
  view_ = std::move(view);
  if (view_) view_->controller_ = this;
}

Responder* ViewController::nextResponder() const {
  if (!view_) return nullptr;
  if (auto parent = view_->superview()) return parent.get();
  return view_->window_;
}

}  // namespace platform
