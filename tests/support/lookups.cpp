/*
 * Implements the lookups. Each finder either returns what it found or calls lookupFailed, which
 * records a failure at the caller's file and line and then throws LookupFailed to end the test.
 * Failure messages describe what was searched through quotedList, menuTitles, describeViewTree and
 * the describe functions, so the report shows the menu, grid, views or devices. The overloads that
 * take shared pointers check for null first and then delegate to the reference versions.
 */
#include "support/lookups.h"

#include <sstream>

#include "base/device.h"
#include "display/display.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text_field.h"
#include "virtual/dummy.h"

namespace orvane_test {
namespace {

// Quotes each name and joins the names with commas, leaving the "---" separator marker bare; an
// empty list reads "nothing", so {"A","---"} gives "A", ---.
std::string quotedList(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += name == "---" ? name : "\"" + name + "\"";
  }
  return out.empty() ? "nothing" : out;
}

}  // namespace

// Separators are skipped so their titles never match, and the first matching item wins; nullptr
// means absent, not a failure.
std::shared_ptr<platform::MenuItem> findItemTitled(const platform::Menu& menu, const std::string& title) {
  for (auto& item : menu.items())
    if (!item->isSeparatorItem() && item->displayedTitle() == title) return item;
  return nullptr;
}

void lookupFailed(const std::string& looked, const std::string& there, const char* file, int line) {
  // The failure is recorded before the throw so the report stands even though the exception ends
  // the test; "; there" is appended only when there is non-empty.
  ADD_FAILURE_AT(file, line) << "no " << looked << (there.empty() ? "" : "; " + there);
  throw LookupFailed();
}

std::vector<std::string> menuTitles(const platform::Menu& menu) {
  std::vector<std::string> out;
  for (auto& item : menu.items()) out.push_back(item->isSeparatorItem() ? "---" : item->displayedTitle());
  return out;
}

std::shared_ptr<platform::MenuItem> itemTitled(const platform::Menu& menu, const std::string& title, const char* file,
                                               int line) {
  auto item = findItemTitled(menu, title);
  // The failure lists every title the menu holds, for example: the menu holds "Open", ---, "Quit".
  if (!item) lookupFailed("item \"" + title + "\"", "the menu holds " + quotedList(menuTitles(menu)), file, line);
  return item;
}

std::shared_ptr<platform::MenuItem> itemTitled(const std::shared_ptr<platform::Menu>& menu, const std::string& title,
                                               const char* file, int line) {
  if (!menu) lookupFailed("menu to find \"" + title + "\" in", "", file, line);
  return itemTitled(*menu, title, file, line);
}

std::shared_ptr<platform::MenuItem> itemTitled(const std::shared_ptr<platform::MenuItem>& holder,
                                               const std::string& title, const char* file, int line) {
  // submenuOf ends the test when holder is null or carries no submenu, so the dereference always
  // has a menu.
  return itemTitled(*submenuOf(holder, file, line), title, file, line);
}

bool hasItemTitled(const platform::Menu& menu, const std::string& title) {
  return findItemTitled(menu, title) != nullptr;
}

bool hasItemTitled(const std::shared_ptr<platform::MenuItem>& holder, const std::string& title) {
  // Answers false rather than failing when the holder or its submenu is missing.
  return holder && holder->submenu() && hasItemTitled(*holder->submenu(), title);
}

std::shared_ptr<platform::MenuItem> itemTagged(const platform::Menu& menu, std::int64_t tag, const char* file,
                                               int line) {
  if (auto item = menu.itemWithTag(tag)) return item;
  // Each entry pairs a title with its tag, for example "Brightness 3", so a failure shows which
  // tags the menu does carry.
  std::vector<std::string> tags;
  for (auto& item : menu.items())
    tags.push_back(item->isSeparatorItem() ? "---" : item->displayedTitle() + " " + std::to_string(item->tag));
  // lookupFailed is noreturn, so control never reaches the end of this function without a value.
  lookupFailed("item tagged " + std::to_string(tag), "the menu holds " + quotedList(tags), file, line);
}

std::shared_ptr<platform::MenuItem> itemTagged(const std::shared_ptr<platform::Menu>& menu, std::int64_t tag,
                                               const char* file, int line) {
  if (!menu) lookupFailed("menu to find the tag " + std::to_string(tag) + " in", "", file, line);
  return itemTagged(*menu, tag, file, line);
}

std::shared_ptr<platform::Menu> submenuOf(const std::shared_ptr<platform::MenuItem>& holder, const char* file,
                                          int line) {
  if (!holder) lookupFailed("item to open a submenu of", "", file, line);
  // A null holder and an item without a submenu are reported separately, so the message names the
  // item that lacks one.
  if (!holder->submenu()) lookupFailed("submenu", "\"" + holder->displayedTitle() + "\" carries none", file, line);
  return holder->submenu();
}

std::shared_ptr<platform::MenuItem> selectedItemOf(const platform::PopUpButton& popUp, const char* file, int line) {
  if (auto item = popUp.selectedItem()) return item;
  // When nothing is selected, the failure lists the titles of the pop-up's menu.
  lookupFailed("selected item", "the pop-up holds " + quotedList(menuTitles(*popUp.menu())), file, line);
}

std::shared_ptr<platform::View> viewOf(const std::shared_ptr<platform::MenuItem>& item, const char* file, int line) {
  if (!item) lookupFailed("item to show a view", "", file, line);
  if (!item->view()) lookupFailed("view", "\"" + item->displayedTitle() + "\" shows none", file, line);
  return item->view();
}

std::string describeViewTree(const std::shared_ptr<const platform::View>& root) {
  if (!root) return "there is no view to look in";
  // Each view by its identifier, else a button by its title or action, else by its kind.
  std::vector<std::string> names;
  // A view with an identifier, or a button with a title or an action, is named and its subviews
  // are still visited; an unnamed view is listed by kind only when it is a leaf, so plain
  // containers add no noise.
  std::function<void(const platform::View&)> visit = [&](const platform::View& view) {
    const auto* button = dynamic_cast<const platform::Button*>(&view);
    if (view.identifier)
      names.push_back(*view.identifier);
    else if (button && !button->title.empty())
      names.push_back(button->title);
    else if (button && button->action)
      names.push_back(view.kind() + " sending " + *button->action);
    else if (view.subviews().empty())
      names.push_back(view.kind());
    for (auto& sub : view.subviews()) visit(*sub);
  };
  visit(*root);
  // Only the first 60 names are kept: with 75 names, more is 15, the list shrinks to 60 and the
  // text ends " and 15 more".
  constexpr std::size_t kShown = 60;
  const std::size_t more = names.size() > kShown ? names.size() - kShown : 0;
  names.resize(names.size() - more);
  return "the views hold " + quotedList(names) + (more ? " and " + std::to_string(more) + " more" : "");
}

std::shared_ptr<platform::View> findViewIdentified(const std::shared_ptr<platform::View>& root,
                                                   const std::string& identifier) {
  // A null root answers nullptr instead of failing; viewIdentified reports that case with its own
  // message.
  return root ? root->viewWithIdentifier(identifier) : nullptr;
}

std::vector<std::string> gridRowLabels(const platform::GridView& grid) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < grid.numberOfRows(); ++r) {
    auto cell = grid.cell(0, r);
    // A row whose first cell is missing or is not a text field gets an empty label, so indices
    // stay aligned with the grid's rows.
    auto label = cell ? platform::objectAs<platform::TextField>(cell->contentView) : nullptr;
    out.push_back(label ? label->stringValue : "");
  }
  return out;
}

std::size_t gridRowLabelled(const platform::GridView& grid, const std::string& label, const char* file, int line) {
  const auto labels = gridRowLabels(grid);
  for (std::size_t r = 0; r < labels.size(); ++r)
    if (labels[r] == label) return r;
  std::vector<std::string> shown;
  // Blank labels (only spaces and newlines) are left out of the failure message, though they were
  // still compared above.
  for (auto& l : labels)
    if (l.find_first_not_of(" \n") != std::string::npos) shown.push_back(l);
  lookupFailed("row \"" + label + "\"", "the grid's rows are labelled " + quotedList(shown), file, line);
}

std::shared_ptr<platform::View> gridCellView(const platform::GridView& grid, std::size_t column, std::size_t row,
                                             const char* file, int line) {
  const std::string where = "column " + std::to_string(column) + " of row " + std::to_string(row);
  // Only the row is bounds-checked here; the column is passed to grid.cell as given, and a missing
  // cell or one without content fails just below.
  if (row >= grid.numberOfRows())
    lookupFailed(where, "the grid has " + std::to_string(grid.numberOfRows()) + " rows", file, line);
  auto cell = grid.cell(column, row);
  if (!cell || !cell->contentView) lookupFailed("view in " + where, "the cell is empty", file, line);
  return cell->contentView;
}

platform::sim::DisplayState systemDisplay(platform::DisplayID id, const char* file, int line) {
  // required ends the test when the optional is empty, so the dereference always has a value;
  // describeSystemDisplays runs only on failure.
  return *required(platform::sim::displayState(id), "display " + std::to_string(id) + " on the window server",
                   describeSystemDisplays, file, line);
}

platform::sim::DisplayServices registryServices(std::uint32_t displayID, const char* file, int line) {
  return *required(platform::sim::registryServicesOf(displayID),
                   "I/O registry services of display " + std::to_string(displayID), describeSystemDisplays, file, line);
}

std::string describeSystemDisplays() {
  std::vector<std::string> ids;
  for (auto id : platform::sim::graphicsDisplayIDs()) ids.push_back(std::to_string(id));
  return "the window server knows " + quotedList(ids);
}

std::string describeDevices() {
  std::vector<std::string> ids;
  for (auto& device : orvane::devices()) ids.push_back(device->prefsId());
  return "the app's devices are " + quotedList(ids);
}

std::shared_ptr<orvane::Display> knownDisplay(std::uint32_t id, const char* file, int line) {
  // Mementos are skipped, so only a display that is not a memento with that identifier matches;
  // the first one found is returned.
  for (auto& device : orvane::devices())
    if (auto display = std::dynamic_pointer_cast<orvane::Display>(device);
        display && !display->isMemento && display->identifier == id)
      return display;
  lookupFailed("display " + std::to_string(id), describeDevices(), file, line);
}

std::shared_ptr<orvane::Dummy> addedDummy(std::optional<std::int64_t> tag, const char* file, int line) {
  // An empty tag means the add answered none, and this is reported before any search by tag.
  if (!tag) lookupFailed("dummy added", describeDevices(), file, line);
  if (auto dummy = orvane::dummyWithTag(*tag)) return dummy;
  lookupFailed("dummy tagged " + std::to_string(*tag), describeDevices(), file, line);
}

}  // namespace orvane_test
