/*
 * Builds the status menu's expand/collapse row. makeMoreOptionsRow creates a fixed 251×18 row
 * holding one borderless, momentary-change, image-only button that carries the row's tag number
 * and sends the given action. layout later stretches the row and its button to the menu's width.
 */
#include "ui/menu_view_more_options.h"

#include <optional>

#include "platform/system/system_info.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// The symbol image of `name`, or the app's image of exactly that name when
// there is no such symbol; none when neither exists.
std::optional<platform::Image> rowImage(const std::string& name) {
  // A symbol from the app's symbol builder wins; the app's named image is tried only when the
  // builder yields nothing, so with neither the button has no image.
  if (auto image = GUI::symbolImage(name, "", GUI::SymbolMode::pane, {}, platform::Font::systemFontSize, 2.0))
    return image;
  return platform::imageNamed(name);
}

}  // namespace

void MenuViewMoreOptions::layout(double width, bool skipResize) {
  // With skipResize set the row keeps its current size; the height is never changed here in any
  // case.
  if (skipResize) return;
  setFrameSize({width, frame().size.height});
  // Example: width 300 gives the button 300 − 2 × 15 = 270 points, the same inset it was created
  // with.
  if (clickableButton) clickableButton->setFrameSize({width - 2 * margin, clickableButton->frame().size.height});
}

std::shared_ptr<MenuViewMoreOptions> makeMoreOptionsRow(const platform::Selector& action, bool isMore,
                                                        std::int64_t tagNumber, const std::string& imageName,
                                                        const std::string& alternateImageName) {
  auto row = std::make_shared<MenuViewMoreOptions>(platform::makeRect(0, 0, 251, 18));
  row->isMore = isMore;
  row->tagNumber = tagNumber;
  auto button = std::make_shared<platform::Button>();
  button->image = rowImage(!imageName.empty() ? imageName : isMore ? "chevron.compact.up" : "chevron.compact.down");
  button->buttonType = platform::ButtonType::momentaryChange;
  button->bezelStyle = platform::BezelStyle::regularSquare;
  button->alternateImage = rowImage(!alternateImageName.empty() ? alternateImageName : "minus");
  button->imagePosition = platform::ImagePosition::imageOnly;
  const platform::Rect f = row->frame();
  // The button sits 15 points in from each side and overhangs the row by one point above and
  // below. For the 251×18 row it is 221 wide and 20 tall, starting at y = −1.
  button->setFrame(platform::makeRect(f.origin.x + MenuViewMoreOptions::margin, f.origin.y - 1,
                                      f.size.width - 2 * MenuViewMoreOptions::margin, f.size.height + 2));
  button->isBordered = false;
  // The symbol configuration (16 points, medium weight) is set only on system version 11 and
  // later.
  if (platform::isOperatingSystemAtLeast(11)) {
    platform::SymbolConfiguration configuration;
    configuration.pointSize = 16;
    configuration.weight = platform::FontWeight::medium;
    button->symbolConfiguration = configuration;
  }
  button->tag = tagNumber;
  button->action = action;
  row->addSubview(button);
  row->clickableButton = button;
  return row;
}

}  // namespace orvane
