// The header row of a device entry and of the tools section: image, title,
// status lines, an invisible button over the whole row that collapses the
// entry, and an optional power button; faint shading bands at its edges.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/button.h"
#include "platform/widgets/image.h"
#include "platform/widgets/text_field.h"
#include "ui/menu_view.h"

namespace orvane {

class MenuViewHeader : public MenuView {
 public:
  using MenuView::MenuView;
  std::string kind() const override { return "menuViewHeader"; }

  // No shading at the top edge, and the header is 10 points lower.
  bool noUpperBorder = false;
  // The entry shows only this header.
  bool isCollapsed = false;
  bool usePowerButton = false;
  // No collapse button is made.
  bool cannotChangeCollapseState = false;
  // The power button's images in the on and off states; none: the default ones.
  std::optional<std::string> headerPowerOnIconName;
  std::optional<std::string> headerPowerOffIconName;
  // The state the power button shows; none: no power button.
  std::optional<bool> powerOn;
  // The owner's tag number (0 for the tools section), given to both buttons.
  std::int64_t tagNumber = 0;
  // The invisible collapse button.
  std::shared_ptr<platform::Button> clickableButton;
  // The title's label (what the person reads as the entry's name).
  std::shared_ptr<platform::TextField> titleField;

  // Takes the menu's width (unless skipResize), then makes the power button
  // anew from the fields: on top of the collapse button, near the right edge.
  void layout(double width, bool skipResize) override;
  // The upper shading (unless noUpperBorder), the lower one (unless
  // collapsed), and the header's light band between them.
  void draw(platform::Rect dirtyRect, platform::GraphicsContext& context) override;
};

struct MenuHeaderParams {
  std::string title;
  std::optional<platform::Image> image;
  // The first one is the lowest line.
  std::vector<std::string> subtitles;
  bool noUpperBorder = false;
  bool isCollapsed = false;
  std::int64_t tagNumber = 0;
  bool usePowerButton = false;
  std::optional<bool> powerOn;
  std::optional<std::string> headerPowerOnIconName;
  std::optional<std::string> headerPowerOffIconName;
  bool cannotChangeCollapseState = false;
};
// A header 251 wide and 44 high plus 20 a status line, 10 lower without the
// upper border, 7 lower when collapsed (4 lower in all before macOS 11).
std::shared_ptr<MenuViewHeader> makeMenuHeader(const MenuHeaderParams& params);

// The colour of strip `i` (1 to 4) of the shading at a row's edge: black at
// 0.05 / i, or 0.02 whatever i in a dark appearance; the strips overlap, so
// the shading is darkest next to the row.
platform::Color menuShading(bool dark, int i);

// Adds one status line to a header at line `index` (0 is the lowest), then counts it.
void makeMenuHeaderLabel(const std::string& text, double x, double iconWidth, double d, int& index, double alpha,
                         platform::View& parent);

}  // namespace orvane
