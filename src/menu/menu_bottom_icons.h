// The last row of the status menu: round icon buttons for the settings, the
// tools section (or the update check) and quitting.
#pragma once

#include <string>

#include "ui/menu_view.h"

namespace orvane {

class MenuViewBottomIcons : public MenuView {
 public:
  using MenuView::MenuView;
  std::string kind() const override { return "menuViewBottomIcons"; }

  // The last entry above showed only its header: the row shades its top edge.
  bool previousCollapsed = false;

  // Takes the menu's width (unless skipResize) and makes its three buttons
  // anew at the right edge: settings, tools or update check, quit.
  void layout(double width, bool skipResize) override;
  void draw(platform::Rect dirtyRect, platform::GraphicsContext& context) override;
};

}  // namespace orvane
