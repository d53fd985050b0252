// The console's commands on the interface: the windows on screen, the status
// item's menu, and the person's clicks, typing and choices in the open menu
// or the key window.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_key_window.h"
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
// (submenus included), then in the key window, where several controls of the
// kind asked for may match (`why` then lists them).
std::shared_ptr<platform::Control> findOnScreen(const std::string& idOrTitle,
                                                const std::function<bool(const platform::Control&)>& ofKind,
                                                std::string& why) {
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
  if (auto key = platform::Application::shared()->keyWindow()) return findInWindow(*key, idOrTitle, ofKind, why);
  return nullptr;
}

template <class Kind>
bool isKind(const platform::Control& control) {
  return dynamic_cast<const Kind*>(&control) != nullptr;
}

// Lets the work the person's action queued run before the next command.
void settle(Console& console) {
  if (console.onVirtualClock()) platform::sim::virtualClock().advance(0);
}

bool windowsCommand(Console& console, const Args& args) {
  if (!args.empty()) return console.error("windows takes no arguments");
  auto key = platform::Application::shared()->keyWindow();
  for (auto& w : platform::sim::openWindows()) {
    const auto f = w->frame();
    console.print("window " + std::to_string(w->windowNumber()) + " " + quotedText(w->title) + " kind=" + w->kind() +
          " level=" + std::to_string(w->level) + " frame=" + plainNumber(f.origin.x) + "," + plainNumber(f.origin.y) +
          "," + plainNumber(f.size.width) + "," + plainNumber(f.size.height) + " alpha=" + plainNumber(w->alphaValue()) +
          (w->isVisible() ? " visible" : " hidden") + (key == w ? " key" : ""));
  }
  return true;
}

bool menuCommand(Console& console, const Args& args) {
  if (args.size() > 1 || (args.size() == 1 && args[0] != "close")) return console.error("menu takes nothing or close");
  auto item = statusItemWithMenu();
  if (!item) return console.error("no status item with a menu is in the menu bar");
  if (!args.empty()) {
    if (!item->menu->isOpen()) return console.error("the menu is not open");
    platform::sim::closeMenu(item->menu);
    settle(console);
    return true;
  }
  if (!item->menu->isOpen()) item->popUpMenu();
  settle(console);
  console.print("menu " + std::to_string(item->menu->numberOfItems()) + " items");
  for (auto& line : platform::sim::menuDump(*item->menu)) console.print(line);
  return true;
}

bool click(Console& console, const Args& args) {
  if (args.empty()) return console.error("click needs the titles of an item, submenus separated by \" > \"");
  auto status = statusItemWithMenu();
  if (!status) return console.error("no status item with a menu is in the menu bar");
  const std::string path = joined(args, 0);
  auto item = platform::sim::itemAtPath(status->menu, path);
  if (!item) return console.error("the menu has no item " + quotedText(path));
  if (!status->menu->isOpen()) status->popUpMenu();
  std::string why;
  const bool selected = platform::sim::selectItem(item, &why);
  settle(console);
  if (!selected) return console.error("cannot click " + quotedText(path) + ": " + why);
  return true;
}

bool press(Console& console, const Args& args) {
  if (args.empty()) return console.error("press needs the identifier or title of a button");
  const std::string name = joined(args, 0);
  std::string why;
  auto button = std::dynamic_pointer_cast<platform::Button>(findOnScreen(name, isKind<platform::Button>, why));
  if (!button)
    return console.error(why.empty() ? "no button " + quotedText(name) + " in the open menu or the key window" : why);
  if (!button->isEnabled || button->isHiddenOrHasHiddenAncestor())
    return console.error("the button " + quotedText(name) + " is disabled or hidden");
  button->performClick();
  settle(console);
  return true;
}

bool type(Console& console, const Args& args) {
  if (args.size() < 2) return console.error("type needs the identifier of a text field and the text");
  std::string why;
  auto field = std::dynamic_pointer_cast<platform::TextField>(findOnScreen(args[0], isKind<platform::TextField>, why));
  if (!field)
    return console.error(why.empty() ? "no text field " + quotedText(args[0]) + " in the open menu or the key window"
                                     : why);
  if (!platform::sim::typeInto(*field, joined(args, 1)))
    return console.error("the text field " + quotedText(args[0]) + " cannot be edited");
  settle(console);
  return true;
}

bool choose(Console& console, const Args& args) {
  if (args.size() < 2) return console.error("choose needs the identifier of a pop-up button and an item title");
  std::string why;
  auto popUp = std::dynamic_pointer_cast<platform::PopUpButton>(findOnScreen(args[0], isKind<platform::PopUpButton>, why));
  if (!popUp)
    return console.error(why.empty() ? "no pop-up button " + quotedText(args[0]) + " in the open menu or the key window"
                                     : why);
  const std::string title = joined(args, 1);
  if (!platform::sim::choose(*popUp, title))
    return console.error("cannot choose " + quotedText(title) + " in " + quotedText(args[0]));
  settle(console);
  return true;
}

}  // namespace

const std::vector<Command>& widgetCommands() {
  static const std::vector<Command> part = {
      {"windows", "", "the open windows (title, kind, level, frame, alpha, visible)", windowsCommand, NeedsApp::yes,
       WhileAlertOpen::allowed, 0, 0},
      {"menu", "[close]", "open the status item's menu and show it, or close it", menuCommand, NeedsApp::yes,
       WhileAlertOpen::refused, 0, 1},
      {"click", "PATH", "select a menu item by its titles, submenus separated by \" > \"", click, NeedsApp::yes,
       WhileAlertOpen::refused, 1, kManyArguments},
      {"press", "ID", "click a button (identifier or title) in the open menu or the key window", press, NeedsApp::yes,
       WhileAlertOpen::refused, 1, kManyArguments},
      {"type", "ID TEXT", "type TEXT into a text field and commit it", type, NeedsApp::yes, WhileAlertOpen::refused, 2,
       kManyArguments},
      {"choose", "ID TITLE", "pick an item of a pop-up button", choose, NeedsApp::yes, WhileAlertOpen::refused, 2,
       kManyArguments},
  };
  return part;
}

}  // namespace orvane::console
