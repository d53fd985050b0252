/*
 * Builds and draws the header rows of the status menu. makeMenuHeader sizes a row from its number
 * of status lines and copies the parameters into a MenuViewHeader. It then places the icon, the
 * title and the status labels, and adds an invisible collapse button across the row. layout runs
 * once during the build and again on each resize. It removes the old power button by its
 * identifier and makes a new one only when usePowerButton is set and powerOn has a value. draw
 * paints menuShading bands at the edges and a light band between them.
 */
#include "menu/menu_header.h"

#include "base/prefs.h"
#include "menu/tools_section.h"
#include "platform/system/system_info.h"
#include "platform/widgets/application.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image_view.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// Reads an app-wide key, not a device's.
bool headerSetting(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

bool atLeast11() { return platform::isOperatingSystemAtLeast(11); }

// The app's colour that is black in a light appearance and white in a dark one.
platform::Color appearanceBlackWhite() {
  // Uses the application's effective appearance rather than this view's.
  return platform::isDarkAppearance(platform::Application::shared()->effectiveAppearance()) ? platform::Color::white()
                                                                                            : platform::Color::black();
}

// A label of the header: not editable, no border or background, left aligned.
std::shared_ptr<platform::TextField> headerLabel(const std::string& text, platform::Rect frame, platform::Font font,
                                                 double alpha) {
  auto label = std::make_shared<platform::TextField>(frame);
  label->font = font;
  label->isEditable = false;
  label->isSelectable = false;
  label->isBordered = false;
  label->isBezeled = false;
  label->drawsBackground = false;
  if (!atLeast11()) label->backgroundColor = platform::Color::clear();
  label->alignment = platform::TextAlignment::left;
  label->setAlphaValue(alpha);
  label->stringValue = text;
  return label;
}

std::optional<platform::Image> powerImage(const std::string& name) {
  return GUI::symbolImage(name, "", GUI::SymbolMode::menuHeader, {}, platform::Font::systemFontSize, 2.0);
}

}  // namespace

// Only alpha varies. In light appearance the strips are 0.05, 0.025, about 0.0167 and 0.0125 for i
// from 1 to 4.
platform::Color menuShading(bool dark, int i) { return {0, 0, 0, dark ? 0.02 : 0.05 / i}; }

void MenuViewHeader::layout(double width, bool skipResize) {
  // The collapse button is widened along with the row; the power button needs no resizing because
  // it is rebuilt below from the new frame.
  if (!skipResize) {
    setFrameSize({width, frame().size.height});
    if (clickableButton) clickableButton->setFrameSize({width, clickableButton->frame().size.height});
  }
  std::vector<std::shared_ptr<platform::View>> old;
  // The buttons are collected first and removed after the scan.
  for (const auto& sub : subviews())
    if (sub->identifier == "headerButton") old.push_back(sub);
  for (const auto& sub : old) sub->removeFromSuperview();
  // The old button is removed even when no new one is made, so clearing powerOn and calling layout
  // takes it away.
  if (!usePowerButton || !powerOn) return;

  const bool symbols12 = platform::isOperatingSystemAtLeast(12);
  // Custom names take precedence; otherwise "power" symbols are used from version 12 on and "i"
  // symbols before that.
  const std::string onName = headerPowerOnIconName.value_or(symbols12 ? "power.circle.fill" : "i.circle.fill");
  const std::string offName = headerPowerOffIconName.value_or(symbols12 ? "power.circle" : "i.circle");
  auto button = std::make_shared<platform::Button>();
  button->bezelStyle = platform::BezelStyle::regularSquare;
  button->isBordered = false;
  button->buttonType = platform::ButtonType::momentaryChange;
  // The alternate image is the opposite state's image.
  button->image = powerImage(*powerOn ? onName : offName);
  button->alternateImage = powerImage(*powerOn ? offName : onName);
  if (atLeast11()) {
    platform::SymbolConfiguration configuration;
    configuration.pointSize = 11;
    configuration.weight = platform::FontWeight::regular;
    button->symbolConfiguration = configuration;
  } else {
    button->contentTintColor = appearanceBlackWhite();
  }
  button->identifier = "headerButton";
  const platform::Rect f = frame();
  // At version 11+, x = maxX - 36 + menuIconButtonInset, which is the same distance from the right
  // edge as the bottom row's quit button.
  const double x = f.maxX() - 20 - 16 + menuIconButtonInset + (atLeast11() ? 0 : 5);
  // Example with the upper border at version 11+: y = maxY - 32; without the border it is maxY -
  // 21, and before version 11 both are 2 higher.
  const double y = f.maxY() - 21 - (noUpperBorder ? 0 : 11) + (atLeast11() ? 0 : 2);
  button->setFrame(platform::makeRect(x, y, menuIconButtonSize, menuIconButtonSize));
  // It has the same tag as the collapse button, so powerButtonClicked finds the same device.
  button->tag = tagNumber;
  button->action = "powerButtonClicked:";
  button->setAlphaValue(0.8);
  // Added last: it lies above the collapse button and takes its own clicks.
  addSubview(button);
}

void MenuViewHeader::draw(platform::Rect, platform::GraphicsContext& context) {
  const bool dark = platform::isDarkAppearance(effectiveAppearance());
  const platform::Rect b = bounds();
  if (!noUpperBorder)
    for (int i = 1; i <= 4; ++i) context.fillRect(platform::makeRect(b.minX(), b.maxY() - 7, b.size.width, i), menuShading(dark, i));
  if (!isCollapsed)
    for (int i = 1; i <= 4; ++i)
      context.fillRect(platform::makeRect(b.minX(), b.minY() + 7 - i, b.size.width, i), menuShading(dark, i));
  // The band leaves 7 points at each shaded edge; e.g. a 44-high expanded header with a border
  // gets a band 30 high starting at minY + 7.
  const double bottom = isCollapsed ? 0 : 7;
  const double height = b.size.height - (noUpperBorder ? 0 : 7) - bottom;
  // White at alpha 0.1 in dark appearance and 0.6 in light appearance.
  context.fillRect(platform::makeRect(b.minX(), b.minY() + bottom, b.size.width, height),
                   platform::Color{1, 1, 1, dark ? 0.1 : 0.6});
}

void makeMenuHeaderLabel(const std::string& text, double x, double iconWidth, double d, int& index, double alpha,
                         platform::View& parent) {
  // Each line sits 20 points further on than the one before; e.g. index 1 at version 11 has y 34.
  // Each label is 239 by 13 and starts 1 point past the icon.
  parent.addSubview(headerLabel(text, platform::makeRect(x + iconWidth + 1, d + 14 + 20.0 * index, 239, 13),
                                platform::Font::systemFont(11), alpha));
  // index is advanced through the reference, so successive calls stack the lines.
  ++index;
}

std::shared_ptr<MenuViewHeader> makeMenuHeader(const MenuHeaderParams& p) {
  // d is 0 from version 11 on, and -2 before it; -2 shifts the labels by 2 and shrinks the height
  // by 4.
  const double d = atLeast11() ? 0 : -2;
  const double n = static_cast<double>(p.subtitles.size());
  // Example at version 11 with two status lines: 44 + 40 = 84 with the border and expanded, or 84
  // - 10 - 7 = 67 without the border and collapsed.
  const double height = 44 + 20 * n + 2 * d - (p.noUpperBorder ? 10 : 0) - (p.isCollapsed ? 7 : 0);
  auto header = std::make_shared<MenuViewHeader>(platform::makeRect(0, 0, 251, height));
  header->noUpperBorder = p.noUpperBorder;
  header->isCollapsed = p.isCollapsed;
  header->usePowerButton = p.usePowerButton;
  header->cannotChangeCollapseState = p.cannotChangeCollapseState;
  header->powerOn = p.powerOn;
  header->tagNumber = p.tagNumber;
  // With skipResize set the 251-point frame is kept and the width argument is ignored.
  header->layout(0, true);
  header->headerPowerOnIconName = p.headerPowerOnIconName;
  header->headerPowerOffIconName = p.headerPowerOffIconName;

  // A collapsed header is 7 shorter, so the icon and title shift by 7 with it.
  const double collapsedDrop = p.isCollapsed ? 7 : 0;
  double iconWidth = 0;
  double x = 0;
  if (headerSetting(PrefKey::disableDisplayIcons)) {
    // Without display icons the title starts at 13 or 20 when menu icons are hidden, otherwise at
    // 15 or 19 (version 11+ or before).
    x = headerSetting(PrefKey::hideMenuIcons) ? (atLeast11() ? 13 : 20) : (atLeast11() ? 15 : 19);
  } else {
    iconWidth = 25;
    x = atLeast11() ? 15 : 13;
    // The icon is 4 points smaller before version 11.
    const double side = atLeast11() ? menuIconButtonSize : menuIconButtonSize - 4;
    auto imageView = std::make_shared<platform::ImageView>(
        platform::makeRect(atLeast11() ? 14 : 20, 20 * n + 12 - collapsedDrop, side, side));
    imageView->imageScaling = platform::ImageScaling::proportionallyUpOrDown;
    imageView->image = p.image;
    imageView->setAlphaValue(0.8);
    if (!atLeast11()) imageView->contentTintColor = appearanceBlackWhite();
    header->addSubview(imageView);
  }
  // The title lies past all n status lines at y = d + 14 + 20n, and its width of 202 shrinks by
  // the icon's width.
  header->titleField = headerLabel(p.title, platform::makeRect(x + iconWidth, d + 14 + 20 * n - collapsedDrop, 202 - iconWidth, 16),
                                   platform::Font::systemFont(13, platform::FontWeight::semibold), 0.8);
  header->addSubview(header->titleField);
  int index = 0;
  for (const auto& subtitle : p.subtitles) makeMenuHeaderLabel(subtitle, x, iconWidth, d, index, 0.8, *header);
  if (!p.cannotChangeCollapseState) {
    // The button spans the full width with y 5 and a height of 10 less than the row, kept out of
    // sight by alpha 0 rather than by hiding.
    auto button = std::make_shared<platform::Button>(platform::makeRect(0, 5, 251, height - 10));
    button->title = "";
    button->tag = p.tagNumber;
    button->action = "collapsibleClicked:";
    button->setAlphaValue(0);
    button->isBordered = true;
    header->addSubview(button);
    // Kept so that layout can widen it on resize.
    header->clickableButton = button;
  }
  return header;
}

}  // namespace orvane
