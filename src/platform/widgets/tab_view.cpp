/*
 * Keeps a list of tab items and the index of the selected one, and shows the selected item's view
 * as the tab view's only subview. Adding an item to an empty tab view selects it; removing the
 * selected item clears the subviews and selects the item now at its index, or the last one.
 */
#include "platform/widgets/tab_view.h"

#include <algorithm>

namespace platform {

void TabView::addTabViewItem(const std::shared_ptr<TabViewItem>& item) {
  if (!item) return;
  items_.push_back(item);
  // With nothing selected, index 0 is selected, so the first item added is shown at once.
  if (selected_ < 0) selectTabViewItemAt(0);
}

void TabView::removeTabViewItem(const std::shared_ptr<TabViewItem>& item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  const int index = static_cast<int>(it - items_.begin());
  items_.erase(it);
  if (index == selected_) {
    selected_ = -1;
    setSubviews({});
    // With items A, B, C and C selected, removing C leaves two items and selects min(2, 1) = 1,
    // which is B.
    if (!items_.empty()) selectTabViewItemAt(std::min(index, static_cast<int>(items_.size()) - 1));
  } else if (index < selected_) {
    // Keeps selected_ on the same item after the items before it shift down by one.
    --selected_;
  }
}

void TabView::selectTabViewItemAt(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  selected_ = index;
  auto shown = items_[static_cast<std::size_t>(index)]->shownView();
  setSubviews(shown ? std::vector<std::shared_ptr<View>>{shown} : std::vector<std::shared_ptr<View>>{});
  if (shown) shown->setFrame({{0, 0}, frame().size});
}

bool TabView::selectTabViewItemWithIdentifier(const std::string& identifier) {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->identifier == identifier) {
      // When identifiers repeat, the first matching item wins.
      selectTabViewItemAt(static_cast<int>(i));
      return true;
    }
  return false;
}

}  // namespace platform
