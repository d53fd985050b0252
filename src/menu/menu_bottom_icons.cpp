/*
 * Builds and draws the status menu's last row. Each layout discards every subview and creates
 * three round buttons: settings, a middle button and quit. Each is placed a fixed distance from
 * the row's right edge, so a layout after a width change rebuilds them in their new places.
 * collapseToolsMenuToIconRow decides whether the middle button toggles the tools section with tag
 * 0 or checks for updates through the updater target. Drawing only shades the top edge, and only
 * when the rebuild set previousCollapsed.
 */
#include "menu/menu_bottom_icons.h"

#include <memory>
#include <optional>

#include "base/prefs.h"
#include "menu/menu_header.h"
#include "menu/tools_section.h"
#include "menu/updater_target.h"
#include "platform/system/system_info.h"
#include "platform/widgets/button.h"
#include "platform/widgets/font.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// Reads an app-wide key, not a device's.
bool bottomIconsSetting(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

std::optional<platform::Image> rowImage(const std::string& name) {
  return GUI::symbolImage(name, "", GUI::SymbolMode::menuItem, {}, platform::Font::systemFontSize, 2.0);
}

// One round icon button `offset` points left of the row's right edge.
std::shared_ptr<platform::Button> iconButton(const platform::Rect& row, double offset, const std::string& image,
                                             const std::string& alternateImage, const std::string& action) {
  auto button = std::make_shared<platform::Button>();
  button->bezelStyle = platform::BezelStyle::regularSquare;
  button->isBordered = false;
  button->buttonType = platform::ButtonType::momentaryChange;
  button->setAlphaValue(0.8);
  button->image = rowImage(image);
  button->alternateImage = rowImage(alternateImage);
  // From OS version 11 on, the symbol is sized by an 11-point configuration; before that, no
  // configuration is set and the button is shifted 5 points right instead.
  if (platform::isOperatingSystemAtLeast(11)) {
    platform::SymbolConfiguration configuration;
    configuration.pointSize = 11;
    configuration.weight = platform::FontWeight::regular;
    button->symbolConfiguration = configuration;
  }
  // Example for settings at version 11+: the offset is 106 - menuIconButtonInset, so x =
  // row.maxX() - 106 + menuIconButtonInset.
  const double x = row.maxX() - offset + (platform::isOperatingSystemAtLeast(11) ? 0 : 5);
  button->setFrame(platform::makeRect(x, 5, menuIconButtonSize, menuIconButtonSize));
  button->action = action;
  return button;
}

}  // namespace

void MenuViewBottomIcons::layout(double width, bool skipResize) {
  if (!skipResize) setFrameSize({width, frame().size.height});
  // Every old subview is dropped so that repeated layouts don't stack buttons.
  setSubviews({});
  const platform::Rect f = frame();
  const std::string gear = platform::isOperatingSystemAtLeast(12) ? "gearshape.circle" : "gearshape";
  // The offsets are 106, 76 and 36, each minus the same inset, which places the buttons 30 and 40
  // points apart.
  auto settings = iconButton(f, 3 * 20 + 30 + 16 - menuIconButtonInset, gear, gear + ".fill", "prefsClicked:");
  std::shared_ptr<platform::Button> middle;
  const double middleOffset = 2 * 20 + 20 + 16 - menuIconButtonInset;
  if (bottomIconsSetting(PrefKey::collapseToolsMenuToIconRow)) {
    // The filled ellipsis marks the tools section as open; the alternate image is the other
    // state's image.
    const bool collapsed = bottomIconsSetting(PrefKey::isToolsMenuCollapsed);
    middle = iconButton(f, middleOffset, collapsed ? "ellipsis.circle" : "ellipsis.circle.fill",
                        collapsed ? "ellipsis.circle.fill" : "ellipsis.circle", "collapsibleClicked:");
    // Tag 0 makes collapsibleClicked toggle the tools section.
    middle->tag = 0;
  } else {
    middle = iconButton(f, middleOffset, "arrow.triangle.2.circlepath.circle",
                        "arrow.triangle.2.circlepath.circle.fill", "checkForUpdates:");
    // This is the only button given an explicit target here.
    middle->setTarget(updaterTarget());
  }
  auto quit = iconButton(f, 20 + 16 - menuIconButtonInset, "multiply.circle", "multiply.circle.fill", "terminate:");
  addSubview(settings);
  addSubview(middle);
  addSubview(quit);
}

void MenuViewBottomIcons::draw(platform::Rect, platform::GraphicsContext& context) {
  // When the entry above showed only its header, that header drew no lower shading, so this row
  // supplies it.
  if (!previousCollapsed) return;
  const bool dark = platform::isDarkAppearance(effectiveAppearance());
  const platform::Rect b = bounds();
  // Four overlapping strips with heights 1 to 4 at the maxY edge, so the edge itself is covered
  // four times and is darkest.
  for (int i = 1; i <= 4; ++i)
    context.fillRect(platform::makeRect(b.minX(), b.maxY() - i, b.size.width, i),
                     menuShading(dark, i));
}

}  // namespace orvane
