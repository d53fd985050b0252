// The console's commands on the interface: the windows on screen, the status
// item's menu, and the person's clicks, typing and choices in the open menu
// or the key window. The status menu repeats titles from one display's entry
// to the next, so a path or a button may be scoped to an entry by its
// header's title; what still matches more than once is an error that lists
// the matches. An action can also be sent to the application delegate
// directly, from a menu item made for it.
#include <set>

#include "base/packed_tag.h"
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_key_window.h"
#include "console/console_lines.h"
#include "console/console_menu.h"
#include "console/console_sliders.h"
#include "console/console_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"

namespace orvane::console {
namespace {

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

std::string listed(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) out += (out.empty() ? "" : ", ") + t;
  return out;
}

// A path of titles as the person wrote it: a title written in quotes (the
// only way a word holds a blank) is quoted again, as the path's messages echo it.
std::string joinedPath(const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool quote = words[i].find(' ') != std::string::npos;
    out += (i > 0 ? " " : "") + (quote ? "\"" + words[i] + "\"" : words[i]);
  }
  return out;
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

bool windowsCommand(Console& console, const Args& args) {
  if (!args.empty()) return console.error("windows takes no arguments");
  auto key = platform::Application::shared()->keyWindow();
  const auto open = platform::sim::openWindows();
  if (open.empty()) console.print("no windows");
  for (auto& w : open) console.print(windowLine(*w, key == w));
  return true;
}

// `menu`: the whole menu; `menu HEADER`: the entry under that header only;
// `menu close`. A slider row names its control.
bool menuCommand(Console& console, const Args& args) {
  auto item = statusItemWithMenu();
  if (!item) return console.error("no status item with a menu is in the menu bar");
  if (args.size() == 1 && args[0] == "close") {
    if (!item->menu->isOpen()) return console.error("the menu is not open");
    platform::sim::closeMenu(item->menu);
    console.settle();
    return true;
  }
  if (!item->menu->isOpen()) item->popUpMenu();
  console.settle();
  if (args.empty()) {
    console.print("menu " + std::to_string(item->menu->numberOfItems()) + " items");
    for (auto& line : platform::sim::menuDump(*item->menu, sliderItemNote)) console.print(line);
    if (console.beforeFirstPass()) console.print(Console::firstPassHint());
    return true;
  }
  const std::string header = joined(args, 0);
  std::vector<std::string> headers;
  for (auto& entry : menuEntries(*item->menu)) {
    if (entry.title.empty()) continue;
    headers.push_back(quotedText(entry.title));
    if (entry.title != header) continue;
    console.print("menu entry " + quotedText(entry.title) + " " + std::to_string(entry.items.size()) + " items");
    for (auto& at : entry.items)
      for (auto& line : platform::sim::menuItemDump(*at, sliderItemNote)) console.print(line);
    return true;
  }
  if (headers.empty() && console.beforeFirstPass())
    return console.error("the menu has no entry " + quotedText(header) + " yet: " + Console::firstPassHint());
  return console.error("the menu has no entry " + quotedText(header) + " (its entries: " + listed(headers) + ")");
}

// A path as the person writes it: titles separated by " > ", each possibly in double quotes.
std::vector<std::string> pathSegments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (;;) {
    const auto at = path.find(" > ", start);
    std::string segment = path.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (segment.size() >= 2 && segment.front() == '"' && segment.back() == '"') segment = segment.substr(1, segment.size() - 2);
    segments.push_back(segment);
    if (at == std::string::npos) return segments;
    start = at + 3;
  }
}

struct ItemMatch {
  std::shared_ptr<platform::MenuItem> item;
  std::string path;  // as the person would write it, with its entry
};

// The items reached from `items` by `titles`, submenus in between.
void matchTitles(const std::vector<std::shared_ptr<platform::MenuItem>>& items, const std::vector<std::string>& titles,
                 std::size_t at, const std::string& walked, std::vector<ItemMatch>& out) {
  for (auto& item : items) {
    if (item->isSeparatorItem() || item->displayedTitle() != titles[at]) continue;
    const std::string path = walked.empty() ? quotedText(titles[at]) : walked + " > " + quotedText(titles[at]);
    if (at + 1 == titles.size())
      out.push_back({item, path});
    else if (item->submenu())
      matchTitles(item->submenu()->items(), titles, at + 1, path, out);
  }
}

// Every item the path names: from the top of the menu, and inside each entry
// whose header title is the path's first segment.
std::vector<ItemMatch> itemsAtPath(const platform::Menu& menu, const std::vector<std::string>& segments) {
  std::vector<ItemMatch> matches;
  for (auto& entry : menuEntries(menu)) {
    const std::string scope = entry.title.empty() ? std::string() : quotedText(entry.title);
    matchTitles(entry.items, segments, 0, scope, matches);
    if (!entry.title.empty() && segments.size() > 1 && segments[0] == entry.title) {
      const std::vector<std::string> rest(segments.begin() + 1, segments.end());
      matchTitles(entry.items, rest, 0, scope, matches);
    }
  }
  std::set<const platform::MenuItem*> seen;
  std::vector<ItemMatch> unique;
  for (auto& m : matches)
    if (seen.insert(m.item.get()).second) unique.push_back(m);
  return unique;
}

// How a button is named: by identifier, else by title, else by the selector it sends.
enum class NamedBy { identifier, title, action };

bool buttonNamed(const platform::Button& button, const std::string& name, NamedBy by) {
  switch (by) {
    case NamedBy::identifier: return button.identifier == name;
    case NamedBy::title: return !button.title.empty() && button.title == name;
    case NamedBy::action: return button.action == name;
  }
  return false;
}

struct ButtonMatch {
  std::shared_ptr<platform::Button> button;
  std::string where;  // the entry's quoted title, or empty
};

void collectButtons(const std::shared_ptr<platform::View>& view, const std::string& where,
                    std::vector<ButtonMatch>& out) {
  if (!view || view->isHidden()) return;
  if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) out.push_back({button, where});
  for (auto& sub : view->subviews()) collectButtons(sub, where, out);
}

void collectButtons(const std::vector<std::shared_ptr<platform::MenuItem>>& items, const std::string& where,
                    std::vector<ButtonMatch>& out) {
  for (auto& item : items) {
    if (item->isHidden) continue;
    collectButtons(item->view(), where, out);
    if (item->submenu()) collectButtons(item->submenu()->items(), where, out);
  }
}

std::string describeButton(const ButtonMatch& m) {
  std::string text = m.where.empty() ? std::string() : m.where + " > ";
  text += m.button->kind();
  if (m.button->identifier) text += " id=" + *m.button->identifier;
  if (!m.button->title.empty()) text += " title=" + quotedText(m.button->title);
  if (m.button->image) text += " image=" + m.button->image->name;
  if (m.button->tag != 0) text += " tag=" + std::to_string(m.button->tag);
  if (m.button->action) text += " action=" + *m.button->action;
  return text;
}

// Why a hidden item cannot be clicked, and what shows it: the hidden item on
// its way (itself, or the item whose submenu holds it), and the button of its
// entry that reveals it (its more options, or the header when the entry is
// collapsed).
std::string hiddenWay(const platform::Menu& menu, const std::shared_ptr<platform::MenuItem>& item) {
  std::shared_ptr<platform::MenuItem> hidden, top = item;
  for (auto at = item; at; at = parentItem(*at)) {
    if (at->isHidden) hidden = at;
    top = at;
  }
  std::string why = hidden == item ? "the item is hidden"
                                   : "the item is inside the hidden item " + quotedText(hidden->displayedTitle());
  for (auto& entry : menuEntries(menu)) {
    if (std::find(entry.items.begin(), entry.items.end(), top) == entry.items.end()) continue;
    std::vector<ButtonMatch> buttons;
    collectButtons(entry.items, "", buttons);
    const std::string scope = entry.title.empty() ? std::string() : quotedText(entry.title) + " > ";
    const std::pair<const char*, const char*> reveals[] = {{"moreOptionsClicked:", "show the entry's more options"},
                                                            {"collapsibleClicked:", "expand the entry"}};
    for (auto& [action, what] : reveals)
      for (auto& b : buttons)
        if (b.button->action == action) return why + " (press " + scope + action + " to " + what + ")";
  }
  return why;
}

bool click(Console& console, const Args& args) {
  if (args.empty()) return console.error("click needs the titles of an item, submenus separated by \" > \"");
  auto status = statusItemWithMenu();
  if (!status) return console.error("no status item with a menu is in the menu bar");
  const std::string path = joinedPath(args);
  auto matches = itemsAtPath(*status->menu, pathSegments(path));
  if (matches.empty()) return console.error("the menu has no item " + quotedText(path));
  // Items the person cannot see do not make a path ambiguous.
  std::vector<ItemMatch> shown;
  for (auto& m : matches)
    if (itemShows(m.item)) shown.push_back(m);
  if (shown.size() > 1) {
    std::vector<std::string> paths;
    for (auto& m : shown) paths.push_back(m.path);
    return console.error("the path " + quotedText(path) + " names " + std::to_string(shown.size()) +
                         " items: " + listed(paths));
  }
  const auto& match = shown.empty() ? matches.front() : shown.front();
  if (!status->menu->isOpen()) status->popUpMenu();
  if (!itemShows(match.item)) return console.error("cannot click " + quotedText(path) + ": " + hiddenWay(*status->menu, match.item));
  const auto mark = console.openedMark();
  std::string why;
  const bool selected = platform::sim::selectItem(match.item, &why);
  console.settle();
  if (!selected) return console.error("cannot click " + quotedText(path) + ": " + why);
  console.print("clicked " + match.path + console.openedSince(mark));
  return true;
}

// Clicks the button the person named `name` and answers in one line: the
// button (described before the click, which may rebuild what holds it), then
// what opened.
bool clickButton(Console& console, const ButtonMatch& match, const std::string& name) {
  const auto& button = match.button;
  if (!button->isEnabled || button->isHiddenOrHasHiddenAncestor())
    return console.error("the button " + quotedText(name) + " is disabled or hidden");
  const std::string pressed = "pressed " + describeButton(match);
  const auto mark = console.openedMark();
  button->performClick();
  console.settle();
  console.print(pressed + console.openedSince(mark));
  return true;
}

// Presses the one button of the window that `name` names.
bool pressInWindow(Console& console, const platform::Window& window, const std::string& name) {
  std::string why;
  auto button = std::dynamic_pointer_cast<platform::Button>(findInWindow(window, name, isKind<platform::Button>, why));
  if (!button)
    return console.error(why.empty() ? "no button " + quotedText(name) + " in the open menu or the key window" : why);
  return clickButton(console, {button, quotedText(window.title)}, name);
}

bool press(Console& console, const Args& args) {
  if (args.empty()) return console.error("press needs the identifier, title or action of a button");
  const std::string path = joinedPath(args);
  const auto segments = pathSegments(path);
  if (segments.size() > 2) return console.error("press takes [HEADER >] ID");
  const std::string name = segments.back();
  std::vector<ButtonMatch> candidates;
  auto status = statusItemWithMenu();
  if (segments.size() == 2) {
    // A button of an entry is in the status menu: it opens, as for click.
    if (!status) return console.error("no status item with a menu is in the menu bar");
    if (!status->menu->isOpen()) status->popUpMenu();
  }
  const bool menuOpen = status && status->menu->isOpen();
  if (segments.size() == 2) {
    bool found = false;
    for (auto& entry : menuEntries(*status->menu))
      if (!entry.title.empty() && entry.title == segments[0]) {
        found = true;
        collectButtons(entry.items, quotedText(entry.title), candidates);
      }
    if (!found) return console.error("the menu has no entry " + quotedText(segments[0]));
  } else if (menuOpen) {
    for (auto& entry : menuEntries(*status->menu))
      collectButtons(entry.items, entry.title.empty() ? std::string() : quotedText(entry.title), candidates);
  }
  // Outside the open menu, the key window's buttons (see console_key_window.h).
  if (candidates.empty() && segments.size() == 1)
    if (auto key = platform::Application::shared()->keyWindow()) return pressInWindow(console, *key, name);
  std::vector<ButtonMatch> matches;
  for (NamedBy by : {NamedBy::identifier, NamedBy::title, NamedBy::action}) {
    for (auto& c : candidates)
      if (buttonNamed(*c.button, name, by)) matches.push_back(c);
    if (!matches.empty()) break;
  }
  if (matches.empty()) return console.error("no button " + quotedText(path) + " in the open menu or the key window");
  if (matches.size() > 1) {
    std::vector<std::string> found;
    for (auto& m : matches) found.push_back(describeButton(m));
    return console.error(quotedText(path) + " names " + std::to_string(matches.size()) + " buttons: " + listed(found));
  }
  return clickButton(console, matches.front(), path);
}

bool type(Console& console, const Args& args) {
  if (args.size() < 2) return console.error("type needs the identifier of a text field and the text");
  std::string why;
  auto field = std::dynamic_pointer_cast<platform::TextField>(findOnScreen(args[0], isKind<platform::TextField>, why));
  if (!field)
    return console.error(why.empty() ? "no text field " + quotedText(args[0]) + " in the open menu or the key window"
                                     : why);
  const std::string text = joined(args, 1);
  if (auto why = platform::sim::whyNotTypeable(text)) return console.error(*why);
  const auto mark = console.openedMark();
  if (!platform::sim::typeInto(*field, text))
    return console.error("the text field " + quotedText(args[0]) + " cannot be edited");
  console.settle();
  console.print("typed " + quotedText(text) + " into " + quotedText(args[0]) + console.openedSince(mark));
  return true;
}

bool choose(Console& console, const Args& args) {
  if (args.size() < 2) return console.error("choose needs the identifier of a pop-up button and an item title");
  const std::string title = joined(args, 1);
  // Pop-ups that share an identifier (a row's display and input choices) are
  // told apart by the item asked for.
  auto offers = [&](const platform::Control& control) {
    auto* p = dynamic_cast<const platform::PopUpButton*>(&control);
    if (!p) return false;
    for (auto& item : p->itemTitles())
      if (item == title) return true;
    return false;
  };
  std::string why;
  auto popUp = std::dynamic_pointer_cast<platform::PopUpButton>(findOnScreen(args[0], offers, why));
  if (!popUp) {
    why.clear();
    popUp = std::dynamic_pointer_cast<platform::PopUpButton>(findOnScreen(args[0], isKind<platform::PopUpButton>, why));
  }
  if (!popUp)
    return console.error(why.empty() ? "no pop-up button " + quotedText(args[0]) + " in the open menu or the key window"
                                     : why);
  const auto mark = console.openedMark();
  if (!platform::sim::choose(*popUp, title))
    return console.error("cannot choose " + quotedText(title) + " in " + quotedText(args[0]));
  console.settle();
  console.print("chose " + quotedText(title) + " in " + quotedText(args[0]) + console.openedSince(mark));
  return true;
}

// Sends an action to the application delegate as a menu item would: the item
// carries the tag (a device's tag number, with a value in bits 24-47) and the
// identifier.
bool action(Console& console, const Args& args) {
  const std::string& selector = args[0];
  auto item = platform::MenuItem::make("", selector);
  if (args.size() >= 2) {
    const std::string& text = args[1];
    const auto colon = text.find(':');
    auto device = parseUnsigned(text.substr(0, colon), 0xFFFFFFFF);
    auto value = colon == std::string::npos ? std::optional<unsigned long long>(0)
                                            : parseUnsigned(text.substr(colon + 1), 0xFFFFFFFF);
    auto tag = device && value ? deviceValueTag(static_cast<std::int64_t>(*device), static_cast<std::int64_t>(*value))
                               : std::nullopt;
    if (!tag)
      return console.error(quotedText(text) + " is not a tag: a tag number below 2^24, then optionally : and a value below 2^24");
    item->tag = *tag;
  }
  if (args.size() == 3) item->identifier = args[2];
  auto application = platform::Application::shared();
  auto delegate = application->delegate();
  if (!delegate) return console.error("the app has no application delegate");
  if (!delegate->respondsTo(selector)) return console.error("the application delegate does not handle " + selector);
  application->sendAction(selector, delegate, item.get());
  console.settle();
  return true;
}

}  // namespace

const std::vector<Command>& widgetCommands() {
  static const std::vector<Command> part = {
      {"windows", "",
       "the open windows (title, kind, level, frame: top-left corner and size, alpha, visible, hidden or "
       "miniaturized, key, collection behaviour, shadow, title bar)",
       windowsCommand, NeedsApp::yes,
       WhileAlertOpen::allowed, 0, 0},
      {"menu", "[HEADER | close]",
       "open the status item's menu and show it (with HEADER, the entry under that header only; a slider row names "
       "its control), or close it",
       menuCommand, NeedsApp::yes, WhileAlertOpen::refused, 0, kManyArguments},
      {"click", "PATH",
       "select a menu item by its titles, submenus separated by \" > \"; the first may be an entry's header title; "
       "answers what was clicked and what opened",
       click, NeedsApp::yes, WhileAlertOpen::refused, 1, kManyArguments},
      {"press", "[HEADER >] ID",
       "click a button (identifier, title or action) in the open menu (in one entry with HEADER) or the key window; "
       "answers what was pressed and what opened",
       press, NeedsApp::yes, WhileAlertOpen::refused, 1, kManyArguments},
      {"type", "ID TEXT", "type TEXT into a text field and commit it", type, NeedsApp::yes, WhileAlertOpen::refused, 2,
       kManyArguments},
      {"choose", "ID TITLE", "pick an item of a pop-up button", choose, NeedsApp::yes, WhileAlertOpen::refused, 2,
       kManyArguments},
      {"action", "SELECTOR [TAG[:VALUE]] [IDENTIFIER]",
       "send an action to the application delegate from a menu item with that tag (VALUE in bits 24-47) and identifier",
       action, NeedsApp::yes, WhileAlertOpen::refused, 1, 3},
  };
  return part;
}

}  // namespace orvane::console
