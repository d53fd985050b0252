// AppKit window-controller stand-in (NSWindowController): owns a window, is
// its next responder (so it receives the key events and actions nobody in the
// window takes), shows and closes it.
#pragma once

#include <memory>

#include "platform/widgets/responder.h"
#include "platform/widgets/window.h"

namespace platform {

class WindowController : public Responder, public std::enable_shared_from_this<WindowController> {
 public:
  explicit WindowController(std::shared_ptr<Window> window = nullptr);
  ~WindowController() override;
  std::string kind() const override { return "windowController"; }

  const std::shared_ptr<Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<Window> window);
  bool isWindowLoaded() const { return window_ != nullptr; }

  std::shared_ptr<ViewController> contentViewController() const {
    return window_ ? window_->contentViewController() : nullptr;
  }
  void setContentViewController(std::shared_ptr<ViewController> controller) {
    if (window_) window_->setContentViewController(std::move(controller));
  }

  // Shows the window in front and makes it key. The controller keeps its
  // window: one that was closed (and not released when closed) opens again.
  virtual void showWindow();
  // A constraint of a view in the window changed (a window that fits its
  // content sizes itself again); nothing by default.
  virtual void windowConstraintsChanged() {}

  void close() {
    if (window_) window_->close();
  }

 private:
  std::shared_ptr<Window> window_;
};

}  // namespace platform
