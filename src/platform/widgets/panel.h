// AppKit panel stand-in (NSPanel): a window that floats, may become key only
// when needed and hides when the application is not active.
#pragma once

#include "platform/widgets/window.h"

namespace platform {

class Panel : public Window {
 public:
  using Window::Window;
  static std::shared_ptr<Panel> create(Rect contentRect, std::uint64_t styleMask);
  std::string kind() const override { return "panel"; }

  bool isFloatingPanel() const { return level == WindowLevel::floating; }
  void setFloatingPanel(bool floating) { level = floating ? WindowLevel::floating : WindowLevel::normal; }
  bool becomesKeyOnlyIfNeeded = false;
  bool worksWhenModal = false;
  bool hidesOnDeactivate = true;
  bool canBecomeKeyWindow() const override {
    return (styleMask() & (WindowStyle::titled | WindowStyle::nonactivatingPanel)) != 0;
  }
};

}  // namespace platform
