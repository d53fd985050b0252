// AppKit menu stand-in (NSMenu): ordered items, a font, a delegate, its
// supermenu, automatic enabling, a deterministic size, cancel-tracking calls
// (counted) and whether it is open. An item belongs to at most one menu:
// adding one that is in a menu already fails loudly (logged, nothing added).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/font.h"
#include "platform/widgets/menu_item.h"

namespace platform {

class Menu;

// NSMenuDelegate: told when the menu is about to open and has closed.
class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  virtual void menuNeedsUpdate(Menu&) {}
  virtual void menuWillOpen(Menu&) {}
  virtual void menuDidClose(Menu&) {}
};

class Menu : public Object, public std::enable_shared_from_this<Menu> {
 public:
  static constexpr double kItemHeight = 22;
  static constexpr double kSeparatorHeight = 11;
  static constexpr double kMinimumWidth = 200;

  explicit Menu(std::string title = "") : title(std::move(title)) {}
  ~Menu() override;
  std::string kind() const override { return "menu"; }

  std::string title;
  std::optional<Font> font;
  std::weak_ptr<MenuDelegate> delegate;
  bool autoenablesItems = true;
  double minimumWidth = 0;
  int timesOpened = 0;  // pop-ups and clicks that opened it

  void setDelegate(const std::shared_ptr<MenuDelegate>& d) { delegate = d; }

  // Appends / inserts (index clamped to the end); false, logged, when the
  // item is null or in a menu already.
  bool addItem(const std::shared_ptr<MenuItem>& item);
  bool insertItem(const std::shared_ptr<MenuItem>& item, std::size_t index);
  std::shared_ptr<MenuItem> addItem(std::string title, SharedAction action, std::string keyEquivalent = "");
  // Room for `count` items in all, for a menu built item by item.
  void reserveItems(std::size_t count) { items_.reserve(count); }
  void removeItem(const std::shared_ptr<MenuItem>& item);
  void removeItemAt(std::size_t index);
  void removeAllItems();
  // A copy of the item array.
  std::vector<std::shared_ptr<MenuItem>> items() const { return items_; }
  std::size_t numberOfItems() const { return items_.size(); }
  std::shared_ptr<MenuItem> itemAt(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }
  std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;
  std::shared_ptr<MenuItem> itemWithTag(std::int64_t tag) const;
  // -1 when the item is not in the menu.
  int indexOfItem(const std::shared_ptr<MenuItem>& item) const;

  // The menu whose item has this one as its submenu (null for a top menu).
  std::shared_ptr<Menu> supermenu() const { return supermenu_.lock(); }

  // The size the menu shows at: the size a test set, else computed: the
  // widest of 200, the minimum width, each view's width and each title at the
  // menu's font plus 40; the height of every visible item (22), separator (11)
  // and view (its height), plus 10.
  std::optional<Size> sizeOverride;
  Size size() const;

  // Open state. open/close are the person's (see sim::openMenu) and tell the delegate.
  bool isOpen() const { return open_; }
  void open();
  void close();
  // Closes the open menu from the program, with and without the fade (counted).
  void cancelTracking();
  void cancelTrackingWithoutAnimation();
  int cancelTrackingCalls() const { return cancels_; }
  int cancelTrackingWithoutAnimationCalls() const { return cancelsWithoutAnimation_; }

  // Updates the items' enabled state when the menu enables them automatically.
  void update();

 private:
  friend class MenuItem;
  bool attach(const std::shared_ptr<MenuItem>& item);
  std::vector<std::shared_ptr<MenuItem>> items_;
  std::weak_ptr<Menu> supermenu_;
  bool open_ = false;
  int cancels_ = 0;
  int cancelsWithoutAnimation_ = 0;
};

}  // namespace platform
