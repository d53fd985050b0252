// AppKit tab-view stand-in (NSTabView, NSTabViewItem): items with a label,
// identifier and a view (or a view controller's view), one of them selected
// and shown.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/view.h"
#include "platform/widgets/view_controller.h"

namespace platform {

enum class TabViewType { topTabsBezelBorder, leftTabsBezelBorder, bottomTabsBezelBorder, rightTabsBezelBorder, noTabsBezelBorder, noTabsLineBorder, noTabsNoBorder };

class TabViewItem : public Object {
 public:
  std::string kind() const override { return "tabViewItem"; }
  std::string label;
  std::string identifier;
  std::shared_ptr<View> view;
  std::shared_ptr<ViewController> viewController;
  // The view shown: the controller's (loaded on first use) or the item's.
  std::shared_ptr<View> shownView() { return viewController ? viewController->view() : view; }
};

class TabView : public View {
 public:
  using View::View;
  std::string kind() const override { return "tabView"; }

  TabViewType tabViewType = TabViewType::topTabsBezelBorder;

  void addTabViewItem(const std::shared_ptr<TabViewItem>& item);
  void removeTabViewItem(const std::shared_ptr<TabViewItem>& item);
  const std::vector<std::shared_ptr<TabViewItem>>& tabViewItems() const { return items_; }
  // -1 when none is selected.
  int indexOfSelectedItem() const { return selected_; }
  std::shared_ptr<TabViewItem> selectedTabViewItem() const {
    return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : nullptr;
  }
  // Shows the item's view as the tab view's only subview.
  void selectTabViewItemAt(int index);
  bool selectTabViewItemWithIdentifier(const std::string& identifier);

 private:
  std::vector<std::shared_ptr<TabViewItem>> items_;
  int selected_ = -1;
};

}  // namespace platform
