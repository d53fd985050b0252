// AppKit status-bar stand-in (NSStatusBar, NSStatusItem): the app's items in
// the menu bar, each with its length, button, menu and visibility. Main
// thread only.
#pragma once

#include <memory>

#include "platform/widgets/button.h"
#include "platform/widgets/menu.h"

namespace platform {

class StatusItem;
namespace sim {
void removeStatusItemButton(StatusItem& item);
}  // namespace sim

inline constexpr double kVariableStatusItemLength = -1.0;
inline constexpr double kSquareStatusItemLength = -2.0;

class StatusItem : public Object {
 public:
  std::string kind() const override { return "statusItem"; }
  // A new item in the system status bar (listed for inspection).
  static std::shared_ptr<StatusItem> create(double length = kVariableStatusItemLength);
  // Takes the item out of the status bar.
  static void remove(const std::shared_ptr<StatusItem>& item);

  double length = kVariableStatusItemLength;
  bool isVisible = true;
  // The item's button; null only when the simulation took it away (sim/widgets.h).
  const std::shared_ptr<Button>& button() const { return button_; }
  std::shared_ptr<Menu> menu;

  // Opens the item's menu under it, as a click would (the menu's delegate is
  // told); false (nothing opens) without a menu or while the item is hidden.
  bool popUpMenu();
  int popUpCount() const { return popUps_; }

 private:
  friend void sim::removeStatusItemButton(StatusItem& item);
  std::shared_ptr<Button> button_ = std::make_shared<Button>();
  int popUps_ = 0;
};

}  // namespace platform
