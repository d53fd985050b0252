// AppKit pop-up button stand-in (NSPopUpButton): a button with a menu of
// items (titles and tags) and the selected one (-1 for none).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/button.h"
#include "platform/widgets/menu.h"

namespace platform {

class PopUpButton : public Button {
 public:
  explicit PopUpButton(Rect frame = {}, bool pullsDown = false);
  std::string kind() const override { return "popUpButton"; }

  bool pullsDown = false;
  const std::shared_ptr<Menu>& menu() const { return menu_; }

  void addItem(const std::string& title);
  void addItems(const std::vector<std::string>& titles);
  void removeAllItems();
  std::vector<std::shared_ptr<MenuItem>> itemArray() const { return menu_->items(); }
  std::size_t numberOfItems() const { return menu_->numberOfItems(); }
  std::shared_ptr<MenuItem> itemAt(std::size_t index) const { return menu_->itemAt(index); }
  std::shared_ptr<MenuItem> lastItem() const;
  std::vector<std::string> itemTitles() const;

  // -1 when nothing is selected.
  int indexOfSelectedItem() const;
  std::shared_ptr<MenuItem> selectedItem() const;
  std::string titleOfSelectedItem() const;
  // Selects by index (-1 or out of range: nothing selected).
  void selectItemAt(int index);
  // Selects the first item with this tag; when none has it, nothing is
  // selected (-1) and the answer is false.
  bool selectItemWithTag(std::int64_t tag);
  bool selectItemWithTitle(const std::string& title);
  void selectItem(const std::shared_ptr<MenuItem>& item);

  // The person opens the pop-up and picks the item titled `title`: the item is
  // selected and the action sent. False when disabled or no such enabled item.
  bool choose(const std::string& title);

 private:
  std::shared_ptr<Menu> menu_ = std::make_shared<Menu>();
  std::weak_ptr<MenuItem> selected_;
};

}  // namespace platform
