// Paths in the status menu as `click` takes them: titles separated by " > ",
// the first of which may be an entry's header title; a section's header (or
// its title's part before the first ", ") leads to the items under it, and
// `"TITLE"#N` is the Nth item of that title where the path has reached.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/command_table.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane::console {

// A path as the person writes it: titles separated by the word ">", each
// title one or more words (joined by a blank). A title in double quotes keeps
// its blanks, a " > " and, written \" and \\, quotes and backslashes.
std::vector<std::string> pathSegments(const Args& words);
// The path again as `click` takes it, each title quoted.
std::string pathText(const std::vector<std::string>& segments);

struct ItemMatch {
  std::shared_ptr<platform::MenuItem> item;
  std::string path;  // as `click` takes it, with its entry
};
// Every item the path names: from the top of the menu, and inside each entry
// whose header title is the path's first segment.
std::vector<ItemMatch> itemsAtPath(const platform::Menu& menu, const std::vector<std::string>& segments);

// What a path that names no item could have named where it broke: at the top
// of the menu, its entries' headers and the items outside every entry;
// deeper, each level it reached deepest, as `click` takes its path, with the
// titles of its items.
std::string whereThePathBroke(const platform::Menu& menu, const std::vector<std::string>& segments);

}  // namespace orvane::console
