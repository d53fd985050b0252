#include "ui/gui_menu_items.h"

#include "platform/widgets/font.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_symbol_image.h"

namespace orvane::GUI {
namespace {

std::optional<platform::Image> menuImage(const std::string& name) {
  return symbolImage(name, "", SymbolMode::menuItem, {}, platform::Font::systemFontSize, 2.0);
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeMenuItem(const MenuItemParams& p) {
  const platform::Action action = p.enabled ? p.action : platform::emptySelector();
  auto item = platform::MenuItem::make(p.title, action, p.keyEquivalent);
  if (p.target) item->setTarget(p.target);
  if (!p.imageName.empty()) {
    item->image = menuImage(p.imageName);
    if (!item->image) item->image = platform::imageNamed(p.imageName);
  }
  if (p.tag) item->tag = *p.tag;
  item->isEnabled = p.enabled;
  return item;
}

std::shared_ptr<platform::MenuItem> makeStateMenuItem(const StateMenuItemParams& p) {
  const platform::Action action = p.enabled ? p.action : platform::emptySelector();
  auto item = platform::MenuItem::make(p.title, action, "");
  if (p.tag) item->tag = *p.tag;
  if (p.identifier) item->identifier = *p.identifier;
  item->state = p.on ? platform::ControlState::on : platform::ControlState::off;
  // The item shows its state through its own image.
  item->onStateImage.reset();
  item->image = menuImage(p.on ? (p.radioStyle ? "record.circle" : "checkmark.circle") : "circle");
  item->isEnabled = p.enabled;
  return item;
}

std::shared_ptr<platform::MenuItem> makeInfoMenuItem(const InfoMenuItemParams& p) {
  auto item = platform::MenuItem::make(p.title);
  platform::AttributedTitle title;
  title.text = p.title;
  title.color = p.textColor;
  title.font = platform::Font::systemFont(p.fontSize, p.bold ? platform::FontWeight::bold : platform::FontWeight::regular);
  item->attributedTitle = title;
  if (!p.imageName.empty()) {
    item->image = menuImage(p.imageName);
    item->action = "none:";
  }
  return item;
}

}  // namespace orvane::GUI
