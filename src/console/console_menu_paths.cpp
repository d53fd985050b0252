#include "console/console_menu_paths.h"

#include <algorithm>
#include <optional>
#include <set>

#include "console/console_menu.h"
#include "console/console_text.h"

namespace orvane::console {

std::vector<std::string> pathSegments(const Args& words) {
  std::vector<std::string> segments(1);
  bool started = false;
  for (const auto& word : words) {
    if (word == ">") {
      segments.emplace_back();
      started = false;
      continue;
    }
    segments.back() += (started ? " " : "") + word;
    started = true;
  }
  return segments;
}

std::string pathText(const std::vector<std::string>& segments) {
  std::string out;
  for (const auto& segment : segments) out += (out.empty() ? "" : " > ") + quotedText(segment);
  return out;
}

namespace {

using MenuItems = std::vector<std::shared_ptr<platform::MenuItem>>;

// A line of text in a menu that heads the items below it (a section's
// header such as "LoDPI, 60Hz, 8 bpc"): an item that does nothing when
// clicked, opens no submenu and shows no view.
bool isTextLine(const platform::MenuItem& item) {
  return !item.isSeparatorItem() && !item.action && !item.hasSubmenu() && !item.view();
}

// The items of `items` under the header at `at`, up to the next separator or header.
MenuItems section(const MenuItems& items, std::size_t at) {
  MenuItems out;
  for (std::size_t i = at + 1; i < items.size() && !items[i]->isSeparatorItem() && !isTextLine(*items[i]); ++i)
    out.push_back(items[i]);
  return out;
}

std::size_t countTitled(const MenuItems& items, const std::string& title) {
  return static_cast<std::size_t>(std::count_if(items.begin(), items.end(), [&](const auto& i) {
    return !i->isSeparatorItem() && i->displayedTitle() == title;
  }));
}

// The segment `name` names `item` of `items`: by its title; a header also by
// its title's part before the first ", " ("LoDPI" for "LoDPI, 60Hz, 8 bpc").
bool namesItem(const platform::MenuItem& item, const std::string& name, bool asHeader) {
  if (item.isSeparatorItem()) return false;
  const auto& title = item.displayedTitle();
  return title == name || (asHeader && isTextLine(item) && title.starts_with(name + ", "));
}

// The places in `items` of the items that `name` names: by title (a header
// also by its title's part before the first ", "), else `TITLE#N`, the Nth
// item of that title.
std::vector<std::size_t> itemsNamed(const MenuItems& items, const std::string& name, bool asHeader) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (namesItem(*items[i], name, asHeader)) found.push_back(i);
  if (!found.empty()) return found;
  // TITLE#N: by place, when no item has the title as written.
  const auto hash = name.rfind('#');
  const auto place = hash == std::string::npos ? std::nullopt : parseUnsigned(name.substr(hash + 1), 1000000);
  if (place && *place > 0) {
    const std::string title = name.substr(0, hash);
    unsigned long long seen = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!items[i]->isSeparatorItem() && items[i]->displayedTitle() == title && ++seen == *place) found.push_back(i);
  }
  return found;
}

// The items a path leads into from items[at]: its submenu's, or a header's
// section; none for any other item.
std::optional<MenuItems> itemsUnder(const MenuItems& items, std::size_t at) {
  if (items[at]->submenu()) return items[at]->submenu()->items();
  if (isTextLine(*items[at])) return section(items, at);
  return std::nullopt;
}

// The items of `items` that the segments from `at` on reach: a title leads
// into its item's submenu, or (a header's) into its section; `TITLE#N` is the
// Nth item of that title in the menu or section the path has reached.
void matchTitles(const MenuItems& items, const std::vector<std::string>& titles, std::size_t at,
                 std::vector<std::shared_ptr<platform::MenuItem>>& out) {
  const bool last = at + 1 == titles.size();
  for (std::size_t i : itemsNamed(items, titles[at], !last)) {
    if (last)
      out.push_back(items[i]);
    else if (auto under = itemsUnder(items, i))
      matchTitles(*under, titles, at + 1, out);
  }
}

// How `click` names `item` of `items`, so that no other item there answers
// to it: its title; when others share it, the header of its section first
// (when that tells it apart), else its place (`"TITLE"#N`).
std::string clickName(const MenuItems& items, const std::shared_ptr<platform::MenuItem>& item) {
  const std::string& title = item->displayedTitle();
  if (countTitled(items, title) <= 1) return quotedText(title);
  const auto at = static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
  for (std::size_t h = at; h-- > 0 && !items[h]->isSeparatorItem();)
    if (isTextLine(*items[h])) {
      if (countTitled(section(items, h), title) == 1 && countTitled(items, items[h]->displayedTitle()) == 1)
        return quotedText(items[h]->displayedTitle()) + " > " + quotedText(title);
      break;
    }
  std::size_t place = 0;
  for (std::size_t i = 0; i <= at && i < items.size(); ++i)
    if (!items[i]->isSeparatorItem() && items[i]->displayedTitle() == title) ++place;
  return quotedText(title) + "#" + std::to_string(place);
}

// The path `click` takes to `item`, from its entry's header.
std::string clickPath(const platform::Menu& menu, const std::shared_ptr<platform::MenuItem>& item) {
  std::vector<std::string> names;
  auto at = item;
  for (auto parent = parentItem(*at); parent; at = parent, parent = parentItem(*at))
    names.push_back(clickName(parent->submenu()->items(), at));
  for (auto& entry : menuEntries(menu)) {
    if (std::find(entry.items.begin(), entry.items.end(), at) == entry.items.end()) continue;
    names.push_back(clickName(entry.items, at));
    if (!entry.title.empty()) names.push_back(quotedText(entry.title));
    break;
  }
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) path += (path.empty() ? "" : " > ") + *it;
  return path;
}

}  // namespace

std::vector<ItemMatch> itemsAtPath(const platform::Menu& menu, const std::vector<std::string>& segments) {
  std::vector<std::shared_ptr<platform::MenuItem>> matches;
  for (auto& entry : menuEntries(menu)) {
    matchTitles(entry.items, segments, 0, matches);
    if (!entry.title.empty() && segments.size() > 1 && segments[0] == entry.title) {
      const std::vector<std::string> rest(segments.begin() + 1, segments.end());
      matchTitles(entry.items, rest, 0, matches);
    }
  }
  std::set<const platform::MenuItem*> seen;
  std::vector<ItemMatch> unique;
  for (auto& m : matches)
    if (seen.insert(m.get()).second) unique.push_back({m, clickPath(menu, m)});
  return unique;
}

namespace {

// Where a path that names no item broke: the levels of the menu it reached
// deepest, each with the path to it as `click` takes it (empty for the top of
// an entry) and its items.
struct PathBreak {
  std::size_t depth = 0;  // how many of the path's titles led there
  std::vector<std::pair<std::string, MenuItems>> levels;
};

void findBreak(const platform::Menu& menu, const MenuItems& items, const std::vector<std::string>& titles,
               std::size_t at, const std::string& place, PathBreak& out) {
  if (at > out.depth) {
    out.depth = at;
    out.levels.clear();
  }
  if (at == out.depth) out.levels.emplace_back(place, items);
  if (at + 1 >= titles.size()) return;
  for (std::size_t i : itemsNamed(items, titles[at], true))
    if (auto under = itemsUnder(items, i)) findBreak(menu, *under, titles, at + 1, clickPath(menu, items[i]), out);
}

// The titles of `items` a path may go on with, each once, quoted; empty when none has one.
std::string titlesOf(const MenuItems& items) {
  std::vector<std::string> titles;
  for (auto& item : items)
    if (!item->isSeparatorItem() && !item->displayedTitle().empty() &&
        std::find(titles.begin(), titles.end(), quotedText(item->displayedTitle())) == titles.end())
      titles.push_back(quotedText(item->displayedTitle()));
  return listedText(titles);
}

}  // namespace

std::string whereThePathBroke(const platform::Menu& menu, const std::vector<std::string>& segments) {
  PathBreak found;
  for (auto& entry : menuEntries(menu)) {
    findBreak(menu, entry.items, segments, 0, "", found);
    if (!entry.title.empty() && segments.size() > 1 && segments[0] == entry.title)
      findBreak(menu, entry.items, segments, 1, quotedText(entry.title), found);
  }
  if (found.depth == 0) {
    std::vector<std::string> headers;
    MenuItems outside;
    for (auto& entry : menuEntries(menu)) {
      if (!entry.title.empty()) headers.push_back(quotedText(entry.title));
      if (entry.title.empty()) outside.insert(outside.end(), entry.items.begin(), entry.items.end());
    }
    const std::string others = titlesOf(outside);
    if (headers.empty()) return others.empty() ? "the menu holds no titled items" : "the menu holds " + others;
    return "the menu's entries: " + listedText(headers) + (others.empty() ? "" : "; its items outside them: " + others);
  }
  std::string text;
  for (auto& [place, items] : found.levels) {
    const std::string titles = titlesOf(items);
    text += (text.empty() ? "" : "; ") + place + (titles.empty() ? " holds no titled items" : " holds " + titles);
  }
  return text;
}

}  // namespace orvane::console
