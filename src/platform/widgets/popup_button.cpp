/*
 * Keeps a pop-up's items in its own menu and tracks the chosen item through a weak pointer, which
 * each getter checks against the menu again. In a pop-up that does not pull down, the selected
 * item's state is on and the item it replaced is turned off. choose acts as a person's pick: it
 * checks the button and item, selects the item, then sends an action.
 */
#include "platform/widgets/popup_button.h"

#include "platform/widgets/application.h"

namespace platform {

PopUpButton::PopUpButton(Rect frame, bool pulls) : Button(frame), pullsDown(pulls) {
  // With automatic enabling off, each item's isEnabled alone decides whether it is enabled.
  menu_->autoenablesItems = false;
}

void PopUpButton::addItem(const std::string& t) {
  // AppKit keeps titles unique: an item of the same title is replaced.
  if (auto old = menu_->itemWithTitle(t)) menu_->removeItem(old);
  menu_->addItem(t, std::nullopt);
  // When no selected item is alive, as for the first item added, item 0 is selected; a pull-down
  // selects nothing by itself.
  if (selected_.expired() && !pullsDown) selectItemAt(0);
}

void PopUpButton::addItems(const std::vector<std::string>& titles) {
  for (auto& t : titles) addItem(t);
}

void PopUpButton::removeAllItems() {
  menu_->removeAllItems();
  // The selection is reset here because items may be kept alive elsewhere after leaving the menu.
  selected_.reset();
}

std::shared_ptr<MenuItem> PopUpButton::lastItem() const {
  return menu_->numberOfItems() ? menu_->itemAt(menu_->numberOfItems() - 1) : nullptr;
}

std::vector<std::string> PopUpButton::itemTitles() const {
  std::vector<std::string> out;
  for (auto& item : menu_->items()) out.push_back(item->title);
  return out;
}

int PopUpButton::indexOfSelectedItem() const {
  auto s = selected_.lock();
  // Answers -1 both when nothing is selected and when the selected item is no longer in the menu.
  return s ? menu_->indexOfItem(s) : -1;
}

std::shared_ptr<MenuItem> PopUpButton::selectedItem() const {
  auto s = selected_.lock();
  return s && menu_->indexOfItem(s) >= 0 ? s : nullptr;
}

std::string PopUpButton::titleOfSelectedItem() const {
  auto s = selectedItem();
  return s ? s->title : std::string();
}

void PopUpButton::selectItem(const std::shared_ptr<MenuItem>& item) {
  // The old item is turned off before the new one is checked, so a rejected item (null, or not in
  // this menu) leaves nothing selected; selectItemAt(-1) clears the selection this way.
  if (auto old = selected_.lock()) old->state = ControlState::off;
  selected_.reset();
  if (!item || menu_->indexOfItem(item) < 0) return;
  selected_ = item;
  // A pull-down selects the item but leaves its state alone.
  if (!pullsDown) item->state = ControlState::on;
}

void PopUpButton::selectItemAt(int index) {
  selectItem(index >= 0 ? menu_->itemAt(static_cast<std::size_t>(index)) : nullptr);
}

bool PopUpButton::selectItemWithTag(std::int64_t t) {
  auto item = menu_->itemWithTag(t);
  selectItem(item);
  return item != nullptr;
}

bool PopUpButton::selectItemWithTitle(const std::string& t) {
  auto item = menu_->itemWithTitle(t);
  selectItem(item);
  return item != nullptr;
}

bool PopUpButton::choose(const std::string& t) {
  if (!isEnabled) return false;
  auto item = menu_->itemWithTitle(t);
  if (!item || !item->isEnabled || item->isHidden || item->isSeparatorItem()) return false;
  // Holds the button alive while selection and the action run, even if a handler drops the last
  // other reference.
  auto keep = weak_from_this().lock();
  selectItem(item);
  // An item with its own action sends that; otherwise the pop-up sends its action.
  if (item->action) return Application::shared()->sendAction(item->action, item->target(), item.get());
  // Answers true whatever the button's own sendAction does.
  sendAction();
  return true;
}

}  // namespace platform
