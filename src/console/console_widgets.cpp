// The console's commands on the interface: the windows on screen, the status
// item's menu, and the person's clicks, typing and choices in the open menu
// or the key window. The status menu repeats titles from one display's entry
// to the next, so a path or a button may be scoped to an entry by its
// header's title; what still matches more than once is an error that lists
// the matches. An action can also be sent to the application delegate
// directly, from a menu item made for it.
#include <algorithm>
#include <iterator>

#include "base/packed_tag.h"
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_key_window.h"
#include "console/console_lines.h"
#include "console/console_menu.h"
#include "console/console_menu_paths.h"
#include "console/console_sliders.h"
#include "console/console_text.h"
#include "console/console_unheard_steps.h"
#include "platform/graphics/displays.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"

namespace orvane::console {
namespace {

// What a menu entry or item not found may be waiting for: while the app's
// displays wait for their pass (a dummy just made, a display plugged in),
// its menu still shows them as they were: " yet: the app builds its menu
// anew once its displays are configured again, 1.0 s after they changed
// (`wait 1.1` first)". Empty otherwise.
std::string notYetText(const Console& console) {
  if (!console.passPending() || console.beforeFirstPass()) return "";
  const auto moment = appMoment();
  if (moment.asleep) return "";
  return " yet: the app builds its menu anew once " + configuredAgainText(moment);
}

// Whether the menu has an entry headed `title`, or an item of that title outside the entries.
bool hasEntryOrItem(const platform::Menu& menu, const std::string& title) {
  for (const auto& entry : menuEntries(menu)) {
    if (!entry.title.empty() && entry.title == title) return true;
    if (entry.title.empty())
      for (const auto& item : entry.items)
        if (item->displayedTitle() == title) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

// The control the person means: in the open status menu's item views first
// (submenus included), then in the key window, where several controls of the
// kind asked for may match (refused, listing them); null when none does.
platform::Result<std::shared_ptr<platform::Control>> findOnScreen(
    const std::string& idOrTitle, const std::function<bool(const platform::Control&)>& ofKind) {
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
  if (auto key = platform::Application::shared()->keyWindow()) return findInWindow(*key, idOrTitle, ofKind);
  return nullptr;
}

template <class Kind>
bool isKind(const platform::Control& control) {
  return dynamic_cast<const Kind*>(&control) != nullptr;
}

bool windowsCommand(Console& console, const Args& args) {
  if (!args.empty()) return console.usageError("windows");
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
    // Closing a closed menu changes nothing: it says so and is no error.
    if (!item->menu->isOpen()) {
      console.print("the menu is not open");
      return true;
    }
    platform::sim::closeMenu(item->menu);
    console.settle();
    console.print(item->menu->isOpen() ? "the menu is still open" : "the menu closed");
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
  return console.error("the menu has no entry " + quotedText(header) + notYetText(console) + " (its entries: " +
                       listedText(headers) + ")");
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
    const std::string scope = entry.title.empty() ? std::string() : quotedText(entry.title) + " > ";
    // A submenu that folds some of its items away (the inputs a monitor
    // seldom has) shows them with a button of its own, in a row beside them.
    if (const auto holder = item->menu(); hidden == item && holder && holder.get() != &menu) {
      std::vector<ButtonMatch> own;
      collectButtons(holder->items(), "", own);
      for (auto& b : own)
        if (b.button->action) return why + " (press " + scope + *b.button->action + " to show more of its submenu)";
    }
    std::vector<ButtonMatch> buttons;
    collectButtons(entry.items, "", buttons);
    const std::pair<const char*, const char*> reveals[] = {{"moreOptionsClicked:", "show the entry's more options"},
                                                            {"collapsibleClicked:", "expand the entry"}};
    for (auto& [action, what] : reveals)
      for (auto& b : buttons)
        if (b.button->action == action) return why + " (press " + scope + action + " to " + what + ")";
  }
  return why;
}

// The titles and states of the items of the menu that holds `item`, in order.
using ItemStates = std::vector<std::pair<std::string, platform::ControlState>>;
ItemStates siblingStates(const platform::MenuItem& item) {
  ItemStates states;
  if (const auto menu = item.menu())
    for (const auto& sibling : menu->items()) states.emplace_back(sibling->displayedTitle(), sibling->state);
  return states;
}

// The state a click left a toggle in, as "; on" or "; off": an item whose
// state the click turned while every other item of its menu kept its own (a
// choice among several, such as a resolution, turns another one off, and
// says nothing). The item is found again at its path, since what the click
// did may have rebuilt the menu; nothing when it is gone.
std::string toggledItemState(const platform::Menu& menu, const std::vector<std::string>& segments,
                             const ItemMatch& clicked, const ItemStates& before) {
  for (const auto& now : itemsAtPath(menu, segments)) {
    const auto holder = now.item->menu();
    if (now.path != clicked.path || !holder) continue;
    const auto& items = holder->items();
    if (items.size() != before.size()) return "";
    std::vector<std::size_t> turned;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i]->displayedTitle() != before[i].first) return "";
      if (items[i]->state != before[i].second) turned.push_back(i);
    }
    if (turned.size() != 1 || items[turned.front()] != now.item) return "";
    if (now.item->state == platform::ControlState::on) return "; on";
    if (now.item->state == platform::ControlState::off) return "; off";
    return "";
  }
  return "";
}

bool click(Console& console, const Args& args) {
  if (args.empty()) return console.error("click needs the titles of an item, submenus separated by \" > \"");
  auto status = statusItemWithMenu();
  if (!status) return console.error("no status item with a menu is in the menu bar");
  const auto segments = pathSegments(args);
  const std::string path = pathText(segments);
  if (std::find(segments.begin(), segments.end(), "") != segments.end())
    return console.error("the path " + path + " has an empty title");
  auto matches = itemsAtPath(*status->menu, segments);
  if (matches.empty())
    return console.error("the menu has no item " + path +
                         (hasEntryOrItem(*status->menu, segments.front()) ? "" : notYetText(console)) + " (" +
                         whereThePathBroke(*status->menu, segments) + ")");
  // Items the person cannot see do not make a path ambiguous (unless none shows).
  std::vector<ItemMatch> shown;
  for (auto& m : matches)
    if (itemShows(m.item)) shown.push_back(m);
  if (shown.empty()) shown = matches;
  if (shown.size() > 1) {
    std::string ways;
    for (auto& m : shown) ways += (ways.empty() ? "`click " : " or `click ") + m.path + "`";
    return console.error("the path " + path + " names " + std::to_string(shown.size()) + " items: " + ways);
  }
  const auto& match = shown.front();
  if (!status->menu->isOpen()) status->popUpMenu();
  if (!itemShows(match.item)) return console.error("cannot click " + path + ": " + hiddenWay(*status->menu, match.item));
  const auto answer = console.beginAnswer("clicked " + match.path);
  console.reportMovedDisplays(answer);
  const auto statesBefore = siblingStates(*match.item);
  const auto bus = BusMark::now();
  const auto selected = platform::sim::selectItem(match.item);
  console.settle();
  if (!selected) return console.error("cannot click " + path + ": " + selected.error());
  console.finishAnswer(answer, toggledItemState(*status->menu, segments, match, statesBefore));
  for (const auto& line : ignoredWriteLines(bus, "click")) console.print(line);
  return true;
}

// How many items of the status menu's entry headed `title` show now.
std::size_t shownItems(const std::string& title) {
  auto status = statusItemWithMenu();
  if (!status) return 0;
  std::size_t count = 0;
  for (auto& entry : menuEntries(*status->menu))
    if (entry.title == title)
      for (auto& item : entry.items) count += itemShows(item) ? 1 : 0;
  return count;
}

// The state a press left a toggling button in, as "; STATE": a disclosure
// (or a section's title beside it) open or closed, a checkbox on or off;
// nothing for other buttons. What the press did may have rebuilt the row,
// so the state is read from the control doing the same thing now on screen.
std::string toggledState(const platform::Button& pressed, const platform::Window* window) {
  auto now = [&](const std::string& kind) -> const platform::Button* {
    if (pressed.kind() == kind && pressed.window()) return &pressed;
    if (!window || !pressed.identifier) return nullptr;
    auto same = findInWindow(*window, *pressed.identifier, [&](const platform::Control& c) {
      auto* b = dynamic_cast<const platform::Button*>(&c);
      return b && b->kind() == kind && b->action == pressed.action && b->tag == pressed.tag;
    });
    return same ? dynamic_cast<const platform::Button*>(same->get()) : nullptr;
  };
  if (auto* disclosure = now("disclosure")) return disclosure->state == platform::ControlState::on ? "; open" : "; closed";
  if (pressed.kind() == "checkbox")
    if (auto* box = now("checkbox")) return box->state == platform::ControlState::on ? "; on" : "; off";
  return "";
}

// Clicks the button the person named `name` and answers in one line: the
// button (described before the click, which may rebuild what holds it), the
// state it toggled, then what opened. In the status menu the entry's more
// options and collapse buttons say what they did; in a window the rows the
// press added, removed or changed follow, a line each.
bool clickButton(Console& console, const ButtonMatch& match, const std::string& name,
                 const platform::Window* window = nullptr) {
  const auto& button = match.button;
  if (!button->isEnabled || button->isHiddenOrHasHiddenAncestor())
    return console.error("the button " + quotedText(name) + " is disabled or hidden");
  const std::string action = button->action.value_or("");
  std::string entry;
  if (auto status = statusItemWithMenu(); status && !window)
    for (auto& e : menuEntries(*status->menu))
      if (!e.title.empty() && quotedText(e.title) == match.where) entry = e.title;
  const auto itemsBefore = shownItems(entry);
  const auto rowsBefore = window ? windowRows(*window) : std::vector<std::string>{};
  const auto answer = console.beginAnswer("pressed " + describeButton(match));
  console.reportMovedDisplays(answer);
  const auto bus = BusMark::now();
  button->performClick();
  console.settle();
  std::string state = toggledState(*button, window);
  const auto itemsAfter = shownItems(entry);
  if (action == "moreOptionsClicked:" && itemsAfter != itemsBefore)
    state = itemsAfter > itemsBefore ? "; more options shown" : "; more options hidden";
  if (action == "collapsibleClicked:" && itemsAfter != itemsBefore)
    state = itemsAfter > itemsBefore ? "; entry expanded" : "; entry collapsed";
  console.finishAnswer(answer, state);
  if (window && !window->isClosed())
    for (auto& line : rowChanges(rowsBefore, windowRows(*window))) console.print(line);
  for (const auto& line : ignoredWriteLines(bus, "press")) console.print(line);
  return true;
}

// Presses a button of the window's title bar as the person's mouse does.
bool pressTitleBarButton(Console& console, platform::Window& window, const char* name,
                         const std::shared_ptr<platform::Button>& button) {
  if (!button->isEnabled)
    return console.error("the " + std::string(name) + " button of " + quotedText(window.title) + " is disabled");
  const bool fullScreen = button->action == "toggleFullScreen:";
  const auto answer = console.beginAnswer("pressed the " + std::string(name) + " button of " + quotedText(window.title));
  button->performClick();
  console.settle();
  std::string state;
  if (button->action == "performZoom:") state = window.isZoomed() ? "; zoomed" : "; unzoomed";
  if (fullScreen) state = window.isFullScreen() ? "; full screen" : "; out of full screen";
  console.finishAnswer(answer, state);
  return true;
}

// `press close|minimise|zoom WINDOW`: the title-bar button of the window
// `windows` lists under that number or title, which must be on screen.
bool pressTitleBarOf(Console& console, const TitleBarButton& which, const std::string& numberOrTitle) {
  auto named = openWindowNamed(numberOrTitle);
  if (!named) return console.error(named.error());
  const auto& window = *named;
  if (!window)
    return console.error("no open window " + quotedText(numberOrTitle) + " (see windows; a title is the rest of the line)");
  if (!window->isVisible())
    return console.error("the window " + quotedText(window->title) +
                         " is not on screen: its title bar cannot be pressed");
  auto button = window->standardWindowButton(which.which);
  if (!button) return console.error("the window " + quotedText(window->title) + " has no title bar");
  return pressTitleBarButton(console, *window, which.name, button);
}

// Presses the one button of the window that `name` names: a control of its
// content first, else a button of its title bar.
bool pressInWindow(Console& console, platform::Window& window, const std::string& name) {
  auto found = findInWindow(window, name, isKind<platform::Button>);
  if (!found) return console.error(found.error());
  if (auto button = std::dynamic_pointer_cast<platform::Button>(*found))
    return clickButton(console, {button, quotedText(window.title)}, name, &window);
  std::string titleBar;
  for (auto& [buttonName, which] : kTitleBarButtons) {
    auto titleButton = window.standardWindowButton(which);
    if (!titleButton) continue;
    if (name == buttonName) return pressTitleBarButton(console, window, buttonName, titleButton);
    if (titleButton->isEnabled) titleBar += (titleBar.empty() ? "" : ", ") + std::string(buttonName);
  }
  return console.error("no button " + quotedText(name) + " in the open menu or the key window" +
                       (titleBar.empty() ? "" : " (its title bar has " + titleBar + ")"));
}

bool press(Console& console, const Args& args) {
  if (args.empty()) return console.error("press needs the identifier, title or action of a button");
  // A title-bar button followed by a window: that window's, wherever it stands.
  if (const auto* titleBar = titleBarButtonNamed(args[0]);
      titleBar && args.size() > 1 && std::find(args.begin(), args.end(), ">") == args.end())
    return pressTitleBarOf(console, *titleBar, joined(args, 1));
  const auto segments = pathSegments(args);
  const std::string path = pathText(segments);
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
    if (!found) return console.error("the menu has no entry " + quotedText(segments[0]) + notYetText(console));
  } else if (menuOpen) {
    for (auto& entry : menuEntries(*status->menu))
      collectButtons(entry.items, entry.title.empty() ? std::string() : quotedText(entry.title), candidates);
  }
  // Outside the open menu, the key window's buttons (see console_key_window.h);
  // with no key window, a title-bar button is the front window's.
  if (candidates.empty() && segments.size() == 1) {
    if (auto key = platform::Application::shared()->keyWindow()) return pressInWindow(console, *key, name);
    if (const auto* titleBar = titleBarButtonNamed(name)) {
      auto front = frontTitledWindow();
      if (!front) return console.error("no window with a title bar is on screen (see windows)");
      return pressTitleBarButton(console, *front, titleBar->name, front->standardWindowButton(titleBar->which));
    }
  }
  std::vector<ButtonMatch> matches;
  for (NamedBy by : {NamedBy::identifier, NamedBy::title, NamedBy::action}) {
    for (auto& c : candidates)
      if (buttonNamed(*c.button, name, by)) matches.push_back(c);
    if (!matches.empty()) break;
  }
  if (matches.empty()) {
    const bool keyWindow = platform::Application::shared()->keyWindow() != nullptr;
    return console.error("no button " + path + " in the open menu or the key window" +
                         (keyWindow ? "" : " (no window is key)"));
  }
  if (matches.size() > 1) {
    std::vector<std::string> found;
    for (auto& m : matches) found.push_back(describeButton(m));
    return console.error(path + " names " + std::to_string(matches.size()) + " buttons: " + listedText(found));
  }
  return clickButton(console, matches.front(), name);
}

bool type(Console& console, const Args& args) {
  if (args.size() < 2) return console.error("type needs the identifier of a text field and the text");
  auto found = findOnScreen(args[0], isKind<platform::TextField>);
  if (!found) return console.error(found.error());
  auto field = std::dynamic_pointer_cast<platform::TextField>(*found);
  if (!field) return console.error("no text field " + quotedText(args[0]) + " in the open menu or the key window");
  const std::string text = joined(args, 1);
  if (auto refused = platform::sim::whyNotTypeable(text)) return console.error(*refused);
  // The echo is the text the field received, as the keyboard decoded it.
  const auto answer =
      console.beginAnswer("typed " + quotedText(platform::sim::typedText(text)) + " into " + quotedText(args[0]));
  if (!platform::sim::typeInto(*field, text))
    return console.error("the text field " + quotedText(args[0]) + " cannot be edited");
  console.settle();
  console.finishAnswer(answer);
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
  auto found = findOnScreen(args[0], offers);
  if (!found || !*found) found = findOnScreen(args[0], isKind<platform::PopUpButton>);
  if (!found) return console.error(found.error());
  auto popUp = std::dynamic_pointer_cast<platform::PopUpButton>(*found);
  if (!popUp)
    return console.error("no pop-up button " + quotedText(args[0]) + " in the open menu or the key window");
  const auto answer = console.beginAnswer("chose " + quotedText(title) + " in " + quotedText(args[0]));
  if (!platform::sim::choose(*popUp, title))
    return console.error("cannot choose " + quotedText(title) + " in " + quotedText(args[0]));
  console.settle();
  console.finishAnswer(answer);
  return true;
}

// The keys of the settings lines ("KEY = VALUE") that differ between `before`
// and `after`: written, changed or removed, sorted.
std::vector<std::string> changedSettings(std::vector<std::string> before, std::vector<std::string> after) {
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::vector<std::string> differing;
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(differing));
  std::vector<std::string> keys;
  for (const auto& line : differing) keys.push_back(line.substr(0, line.find(" = ")));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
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
  // A tag names a device, and the app has none until its first pass: say so
  // rather than send an action that finds nothing to act on.
  if (args.size() >= 2 && console.beforeFirstPass())
    return console.error("the app has no device with tag " + args[1].substr(0, args[1].find(':')) + " yet: " +
                         Console::firstPassHint());
  // The answer reads back what the action changed: the main display, each
  // display's mode and rotation (as a resolution or rotation shortcut's
  // answer names them), the windows (opened or closed), the settings and, a
  // line each, the displays that moved.
  const auto settingsBefore = settingLines("");
  const auto screenBefore = console.screenMark();
  const auto answer = console.beginAnswer("sent " + selector + (args.size() >= 2 ? " with tag " + args[1] : "") +
                                          (args.size() == 3 ? " and identifier " + quotedText(args[2]) : ""));
  console.reportMovedDisplays(answer);
  const auto arrangementBefore = arrangementNow();
  const auto bus = BusMark::now();
  application->sendAction(selector, delegate, item.get());
  console.settle();
  std::string changed;
  if (const auto main = platform::mainDisplayID(); main != arrangementBefore.main)
    changed += "; " + mainDisplayText(main);
  for (const auto& line : modeAndRotationChangeLines(arrangementBefore)) changed += "; " + line;
  if (const auto keys = changedSettings(settingsBefore, settingLines("")); !keys.empty())
    changed += "; settings changed: " + listedText(keys);
  if (changed.empty() && console.changesSince(screenBefore).empty() && arrangementNow() == arrangementBefore)
    changed = "; the main display, the arrangement, the windows and the settings are as they were";
  console.finishAnswer(answer, changed);
  for (const auto& line : ignoredWriteLines(bus, "action")) console.print(line);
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
       "its control), or close it (answers that it closed)",
       menuCommand, NeedsApp::yes, WhileAlertOpen::refused, 0, kManyArguments},
      {"click", "PATH",
       "select a menu item by its titles, submenus separated by \" > \"; the first may be an entry's header title; "
       "answers what was clicked, the state a toggle took (on or off), what opened and each display it moved; a "
       "monitor that ignored the click's writes is named with why",
       click, NeedsApp::yes, WhileAlertOpen::refused, 1, kManyArguments},
      {"press", "[HEADER >] ID | close|minimise|zoom [WINDOW]",
       "click a button (identifier, title or action) in the open menu (in one entry with HEADER) or the key window; "
       "or a title-bar button of WINDOW (its number or title in windows), else of the key window, else of the front "
       "window with a title bar; answers what was pressed and what opened; an entry the app's next pass adds (a "
       "dummy just made) says to wait for it",
       press, NeedsApp::yes, WhileAlertOpen::refused, 1, kManyArguments},
      {"type", "ID TEXT", "type TEXT into a text field and commit it", type, NeedsApp::yes, WhileAlertOpen::refused, 2,
       kManyArguments},
      {"choose", "ID TITLE", "pick an item of a pop-up button", choose, NeedsApp::yes, WhileAlertOpen::refused, 2,
       kManyArguments},
      {"action", "SELECTOR [TAG[:VALUE]] [IDENTIFIER]",
       "send an action to the application delegate from a menu item with that tag (VALUE in bits 24-47) and identifier; "
       "answers what it changed (the main display, each display's mode and rotation, settings, windows) and each "
       "display it moved; a monitor that ignored its writes is named with why",
       action, NeedsApp::yes, WhileAlertOpen::refused, 1, 3},
  };
  return part;
}

}  // namespace orvane::console
