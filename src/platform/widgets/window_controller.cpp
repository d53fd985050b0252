/*
 * Keeps the window's back pointer to its controller in step with the controller's window, and
 * shows that window, reopening it first when it was closed.
 */
#include "platform/widgets/window_controller.h"

namespace platform {

WindowController::WindowController(std::shared_ptr<Window> window) { setWindow(std::move(window)); }

WindowController::~WindowController() {
  if (window_ && window_->controller_ == this) window_->controller_ = nullptr;
}

void WindowController::setWindow(std::shared_ptr<Window> window) {
  // Cleared only while it still names this controller, so a window another controller has claimed
  // since keeps its claim.
  if (window_ && window_->controller_ == this) window_->controller_ = nullptr;
  window_ = std::move(window);
  if (window_) window_->controller_ = this;
}

void WindowController::showWindow() {
  if (!window_) return;
  if (window_->isClosed()) window_->reopen();
  window_->makeKeyAndOrderFront();
}

}  // namespace platform
