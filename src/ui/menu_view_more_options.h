// The chevron row of the status menu that expands or collapses a device's
// "Show when expanded" items (or the tools section's, for tag number 0).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/widgets/button.h"
#include "platform/widgets/selector.h"
#include "ui/menu_view.h"

namespace orvane {

class MenuViewMoreOptions : public MenuView {
 public:
  using MenuView::MenuView;

  // The button's horizontal inset on each side.
  static constexpr double margin = 15.0;

  // The device's "Show when expanded" items are shown.
  bool isMore = false;
  // The device's tag number; 0 for the tools section.
  std::int64_t tagNumber = 0;
  std::shared_ptr<platform::Button> clickableButton;

  // The row takes the menu's width and its button that width less the margins.
  void layout(double width, bool skipResize) override;
};

// A more-options row of frame (0, 0, 251, 18) whose borderless button shows
// `imageName` (empty: "chevron.compact.up" when expanded, else
// "chevron.compact.down") and, while pressed, `alternateImageName` (empty:
// "minus"); the button carries the tag number and sends `action`.
std::shared_ptr<MenuViewMoreOptions> makeMoreOptionsRow(const platform::Selector& action, bool isMore,
                                                        std::int64_t tagNumber, const std::string& imageName = "",
                                                        const std::string& alternateImageName = "");

}  // namespace orvane
