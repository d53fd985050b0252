// The console's commands on the interface: the windows on screen, the status
// item's menu, and the person's clicks, typing and choices in the open menu
// or the key window.
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/executor.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"

namespace orvane::console {
namespace {

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// The status item whose menu the person opens: the first visible one with a menu.
std::shared_ptr<platform::StatusItem> statusItemWithMenu() {
  for (auto& item : platform::sim::statusItems())
    if (item->isVisible && item->menu) return item;
  return nullptr;
}

// The control the person means: in the open status menu's item views first
// (submenus included), then in the key window.
std::shared_ptr<platform::Control> findOnScreen(const std::string& idOrTitle) {
  std::function<std::shared_ptr<platform::Control>(const platform::Menu&)> inMenu =
      [&](const platform::Menu& menu) -> std::shared_ptr<platform::Control> {
    for (auto& item : menu.items()) {
      if (item->isHidden) continue;
      if (item->view())
        if (auto c = platform::sim::findControl(item->view(), idOrTitle)) return c;
      if (item->submenu())
        if (auto c = inMenu(*item->submenu())) return c;
    }
    return nullptr;
  };
  if (auto item = statusItemWithMenu(); item && item->menu->isOpen())
    if (auto c = inMenu(*item->menu)) return c;
  if (auto key = platform::Application::shared()->keyWindow())
    return platform::sim::findControl(key->contentView(), idOrTitle);
  return nullptr;
}

}  // namespace

void Console::settle() {
  if (virtual_) platform::sim::virtualClock().advance(0);
}

bool Console::windowsCommand(const Args& args) {
  if (!args.empty()) return error("windows takes no arguments");
  auto key = platform::Application::shared()->keyWindow();
  for (auto& w : platform::sim::openWindows()) {
    const auto f = w->frame();
    print("window " + std::to_string(w->windowNumber()) + " " + quotedText(w->title) + " kind=" + w->kind() +
          " level=" + std::to_string(w->level) + " frame=" + plainNumber(f.origin.x) + "," + plainNumber(f.origin.y) +
          "," + plainNumber(f.size.width) + "," + plainNumber(f.size.height) + " alpha=" + plainNumber(w->alphaValue()) +
          (w->isVisible() ? " visible" : " hidden") + (key == w ? " key" : ""));
  }
  return true;
}

bool Console::menuCommand(const Args& args) {
  if (args.size() > 1 || (args.size() == 1 && args[0] != "close")) return error("menu takes nothing or close");
  auto item = statusItemWithMenu();
  if (!item) return error("no status item with a menu is in the menu bar");
  if (!args.empty()) {
    if (!item->menu->isOpen()) return error("the menu is not open");
    platform::sim::closeMenu(item->menu);
    settle();
    return true;
  }
  if (!item->menu->isOpen()) item->popUpMenu();
  settle();
  print("menu " + std::to_string(item->menu->numberOfItems()) + " items");
  for (auto& line : platform::sim::menuDump(*item->menu)) print(line);
  return true;
}

bool Console::click(const Args& args) {
  if (args.empty()) return error("click needs the titles of an item, submenus separated by \" > \"");
  auto status = statusItemWithMenu();
  if (!status) return error("no status item with a menu is in the menu bar");
  const std::string path = joined(args, 0);
  auto item = platform::sim::itemAtPath(status->menu, path);
  if (!item) return error("the menu has no item " + quotedText(path));
  if (!status->menu->isOpen()) status->popUpMenu();
  std::string why;
  const bool selected = platform::sim::selectItem(item, &why);
  settle();
  if (!selected) return error("cannot click " + quotedText(path) + ": " + why);
  return true;
}

bool Console::press(const Args& args) {
  if (args.empty()) return error("press needs the identifier or title of a button");
  const std::string name = joined(args, 0);
  auto button = std::dynamic_pointer_cast<platform::Button>(findOnScreen(name));
  if (!button) return error("no button " + quotedText(name) + " in the open menu or the key window");
  if (!button->isEnabled || button->isHiddenOrHasHiddenAncestor())
    return error("the button " + quotedText(name) + " is disabled or hidden");
  button->performClick();
  settle();
  return true;
}

bool Console::type(const Args& args) {
  if (args.size() < 2) return error("type needs the identifier of a text field and the text");
  auto field = std::dynamic_pointer_cast<platform::TextField>(findOnScreen(args[0]));
  if (!field) return error("no text field " + quotedText(args[0]) + " in the open menu or the key window");
  if (!platform::sim::typeInto(*field, joined(args, 1)))
    return error("the text field " + quotedText(args[0]) + " cannot be edited");
  settle();
  return true;
}

bool Console::choose(const Args& args) {
  if (args.size() < 2) return error("choose needs the identifier of a pop-up button and an item title");
  auto popUp = std::dynamic_pointer_cast<platform::PopUpButton>(findOnScreen(args[0]));
  if (!popUp) return error("no pop-up button " + quotedText(args[0]) + " in the open menu or the key window");
  const std::string title = joined(args, 1);
  if (!platform::sim::choose(*popUp, title))
    return error("cannot choose " + quotedText(title) + " in " + quotedText(args[0]));
  settle();
  return true;
}

}  // namespace orvane::console
