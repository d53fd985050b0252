// Finding what a test acts on: a menu item by its title or tag, a submenu, a
// settings grid's row by its label or a cell by its place, a view by its
// identifier, a control as the person's hands find it, and any other lookup
// (a display, a window, a stream) through `required`.
//
// Each lookup answers what it found. When there is nothing, it fails the test
// at the caller's line, naming what it looked for and what was there, and
// ends that test: the framework records the failure and runs the next test,
// so a missing item never becomes a null that crashes the rest of the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/graphics.h"
#include "platform/sim/registry.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/object.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/view.h"
#include "support/lookup_failed.h"

namespace orvane {
class Display;
class Dummy;
}

namespace orvane_test {

// `found` (a pointer or an optional) when it holds something; otherwise the
// test fails naming `looked` and what `there` describes, and ends.
template <class Found>
Found required(Found found, const std::string& looked, const std::function<std::string()>& there = {},
               const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (!found) lookupFailed(looked, there ? there() : std::string(), file, line);
  return found;
}

// The entry of a list at an index, or of a map under a key (a menu's items, a
// view's subviews, a display's controllers or resolutions). An index past the
// end, a missing key or a null pointer standing in the entry's place fails the
// test naming `what` and how many entries there are, and ends it.
template <class Entries, class Key>
auto entryAt(const Entries& entries, const Key& key, const std::string& what, const char* file = __builtin_FILE(),
             int line = __builtin_LINE()) {
  const std::string there = "there are " + std::to_string(entries.size()) + " entries";
  auto entry = [&] {
    if constexpr (requires { entries.find(key); }) {
      auto it = entries.find(key);
      if (it == entries.end()) lookupFailed(what + " under " + ::testing::PrintToString(key), there, file, line);
      return it->second;
    } else {
      if (std::cmp_less(key, 0) || std::cmp_greater_equal(key, entries.size()))
        lookupFailed(what + " at " + std::to_string(key), there, file, line);
      return entries[static_cast<std::size_t>(key)];
    }
  }();
  if constexpr (PointerLike<decltype(entry)>)
    if (!entry) lookupFailed(what, "its entry is a null pointer", file, line);
  return entry;
}

// --- Menus ---

// A menu as a person reads it: "---" for a separator, else the title shown.
std::vector<std::string> menuTitles(const platform::Menu& menu);

// The first item of the menu (separators aside) showing that title.
std::shared_ptr<platform::MenuItem> itemTitled(const platform::Menu& menu, const std::string& title,
                                               const char* file = __builtin_FILE(), int line = __builtin_LINE());
std::shared_ptr<platform::MenuItem> itemTitled(const std::shared_ptr<platform::Menu>& menu, const std::string& title,
                                               const char* file = __builtin_FILE(), int line = __builtin_LINE());
// The same in the submenu of `holder`.
std::shared_ptr<platform::MenuItem> itemTitled(const std::shared_ptr<platform::MenuItem>& holder,
                                               const std::string& title, const char* file = __builtin_FILE(),
                                               int line = __builtin_LINE());
// For tests of an item's absence, and for code that reports a missing item itself.
std::shared_ptr<platform::MenuItem> findItemTitled(const platform::Menu& menu, const std::string& title);
bool hasItemTitled(const platform::Menu& menu, const std::string& title);
bool hasItemTitled(const std::shared_ptr<platform::MenuItem>& holder, const std::string& title);

// The first item of the menu carrying that tag.
std::shared_ptr<platform::MenuItem> itemTagged(const platform::Menu& menu, std::int64_t tag,
                                               const char* file = __builtin_FILE(), int line = __builtin_LINE());
std::shared_ptr<platform::MenuItem> itemTagged(const std::shared_ptr<platform::Menu>& menu, std::int64_t tag,
                                               const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The submenu an item carries.
std::shared_ptr<platform::Menu> submenuOf(const std::shared_ptr<platform::MenuItem>& holder,
                                          const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The item a pop-up button shows selected.
std::shared_ptr<platform::MenuItem> selectedItemOf(const platform::PopUpButton& popUp,
                                                   const char* file = __builtin_FILE(), int line = __builtin_LINE());

// The item's view.
std::shared_ptr<platform::View> viewOf(const std::shared_ptr<platform::MenuItem>& item,
                                       const char* file = __builtin_FILE(), int line = __builtin_LINE());

// --- Views ---

// What a view tree holds, for a failure: each view's identifier, each button's title.
std::string describeViewTree(const std::shared_ptr<const platform::View>& root);

// A found view as a T; the test ends when it is another kind.
template <class T>
std::shared_ptr<T> viewAs(const std::shared_ptr<platform::View>& view, const std::string& looked,
                          const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  auto typed = platform::objectAs<T>(view);
  if (!typed) lookupFailed(looked + " of the kind asked for", "it is a " + (view ? view->kind() : "null"), file, line);
  return typed;
}

// The first view of the tree (depth first, the root included) with that identifier.
std::shared_ptr<platform::View> findViewIdentified(const std::shared_ptr<platform::View>& root,
                                                   const std::string& identifier);
template <class T = platform::View>
std::shared_ptr<T> viewIdentified(const std::shared_ptr<platform::View>& root, const std::string& identifier,
                                  const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  const std::string looked = "view \"" + identifier + "\"";
  auto view = findViewIdentified(root, identifier);
  if (!view) lookupFailed(looked, describeViewTree(root), file, line);
  return viewAs<T>(view, looked, file, line);
}

// The control the person's hands find (a control by identifier, else a button
// by title: sim::findControl), as a T.
template <class T = platform::Control>
std::shared_ptr<T> controlNamed(const std::shared_ptr<platform::View>& root, const std::string& idOrTitle,
                                const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  const std::string looked = "control \"" + idOrTitle + "\"";
  auto control = platform::sim::findControl(root, idOrTitle);
  if (!control) lookupFailed(looked, describeViewTree(root), file, line);
  return viewAs<T>(control, looked, file, line);
}

// The first view of the tree (depth first, the root included) that is a T
// and for which `match` holds; `looked` names it in a failure.
template <class T>
std::shared_ptr<T> viewWhere(const std::shared_ptr<platform::View>& root, const std::string& looked,
                             const std::function<bool(const T&)>& match, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
  std::function<std::shared_ptr<T>(const std::shared_ptr<platform::View>&)> visit =
      [&](const std::shared_ptr<platform::View>& view) -> std::shared_ptr<T> {
    if (auto typed = platform::objectAs<T>(view); typed && match(*typed)) return typed;
    for (auto& sub : view->subviews())
      if (auto found = visit(sub)) return found;
    return nullptr;
  };
  auto found = root ? visit(root) : nullptr;
  if (!found) lookupFailed(looked, describeViewTree(root), file, line);
  return found;
}

// --- Settings grids ---

// The labels of the grid's rows (the text of each row's first cell), in order.
std::vector<std::string> gridRowLabels(const platform::GridView& grid);
// The index of the first row whose first cell reads `label`.
std::size_t gridRowLabelled(const platform::GridView& grid, const std::string& label,
                            const char* file = __builtin_FILE(), int line = __builtin_LINE());
// The view in a cell of the grid.
std::shared_ptr<platform::View> gridCellView(const platform::GridView& grid, std::size_t column, std::size_t row,
                                             const char* file = __builtin_FILE(), int line = __builtin_LINE());
template <class T>
std::shared_ptr<T> gridCellAs(const platform::GridView& grid, std::size_t column, std::size_t row,
                              const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return viewAs<T>(gridCellView(grid, column, row, file, line),
                   "view in column " + std::to_string(column) + " of row " + std::to_string(row), file, line);
}

// --- The simulated Mac and the app ---

// The window server's state of a display.
platform::sim::DisplayState systemDisplay(platform::DisplayID id, const char* file = __builtin_FILE(),
                                          int line = __builtin_LINE());
// The I/O registry's services of a display.
platform::sim::DisplayServices registryServices(std::uint32_t displayID, const char* file = __builtin_FILE(),
                                                int line = __builtin_LINE());
// The window server's display IDs, for a failure.
std::string describeSystemDisplays();
// The app's devices by their settings suffixes, for a failure.
std::string describeDevices();
// The app's display (not a memento) with that display ID, from its device list.
std::shared_ptr<orvane::Display> knownDisplay(std::uint32_t id, const char* file = __builtin_FILE(),
                                              int line = __builtin_LINE());
// The app's dummy whose tag an add answered (addDummy of virtual/dummy_services.h).
std::shared_ptr<orvane::Dummy> addedDummy(std::optional<std::int64_t> tag, const char* file = __builtin_FILE(),
                                          int line = __builtin_LINE());

}  // namespace orvane_test
