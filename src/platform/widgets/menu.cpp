/*
 * Keeps a menu's items and their links: attach sets each item's back pointer and its submenu's
 * supermenu link, and every removal and the destructor clear them again. size computes a fixed
 * layout from titles, views and separators; open and close track state and call the delegate, and
 * the cancel calls are counted before they close.
 */
#include "platform/widgets/menu.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log_sink.h"

namespace platform {

Menu::~Menu() {
  // Items can outlive the menu, so their raw back pointers are cleared here.
  for (auto& item : items_) item->menu_ = nullptr;
}

bool Menu::attach(const std::shared_ptr<MenuItem>& item) {
  if (!item) {
    logInfo("Menu \"" + title + "\": cannot add a null item");
    return false;
  }
  if (item->menu_) {
    logInfo("Menu \"" + title + "\": the item \"" + item->title + "\" to be added is already in another menu");
    return false;
  }
  item->menu_ = this;
  // weak_from_this is empty when no shared_ptr owns the menu, which leaves the submenu without a
  // supermenu.
  if (item->hasSubmenu()) item->submenu()->supermenu_ = weak_from_this();
  return true;
}

bool Menu::addItem(const std::shared_ptr<MenuItem>& item) { return insertItem(item, items_.size()); }

bool Menu::insertItem(const std::shared_ptr<MenuItem>& item, std::size_t index) {
  if (!attach(item)) return false;
  // An index past the end is clamped, so inserting at 99 into a three-item menu appends.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
  return true;
}

std::shared_ptr<MenuItem> Menu::addItem(std::string t, SharedAction action, std::string keyEquivalent) {
  auto item = MenuItem::make(std::move(t), action, std::move(keyEquivalent));
  addItem(item);
  return item;
}

void Menu::removeItem(const std::shared_ptr<MenuItem>& item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  removeItemAt(static_cast<std::size_t>(it - items_.begin()));
}

void Menu::removeItemAt(std::size_t index) {
  if (index >= items_.size()) return;
  auto item = items_[index];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  item->menu_ = nullptr;
  if (item->hasSubmenu()) item->submenu()->supermenu_.reset();
}

void Menu::removeAllItems() {
  // Moving the list out and clearing it leaves the menu empty before any item is detached; the
  // clear is needed because a moved-from vector's state is unspecified.
  auto old = std::move(items_);
  items_.clear();
  for (auto& item : old) {
    item->menu_ = nullptr;
    if (item->hasSubmenu()) item->submenu()->supermenu_.reset();
  }
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& t) const {
  for (auto& item : items_)
    if (item->title == t) return item;
  return nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTag(std::int64_t tag) const {
  for (auto& item : items_)
    if (item->tag == tag) return item;
  return nullptr;
}

int Menu::indexOfItem(const std::shared_ptr<MenuItem>& item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

Size Menu::size() const {
  if (sizeOverride) return *sizeOverride;
  const Font f = font.value_or(Font::systemFont());
  // Example: two visible items whose titles measure 100 wide plus a separator give width max(200,
  // 140) = 200 and height 10 + 22 + 22 + 11 = 65.
  double width = std::max(kMinimumWidth, minimumWidth), height = 10;
  for (auto& item : items_) {
    if (item->isHidden) continue;
    if (item->isSeparatorItem()) {
      height += kSeparatorHeight;
    } else if (item->view()) {
      width = std::max(width, item->view()->frame().size.width);
      height += item->view()->frame().size.height;
    } else {
      width = std::max(width, std::ceil(f.sizeOf(item->displayedTitle()).width) + 40);
      height += kItemHeight;
    }
  }
  return {width, height};
}

void Menu::open() {
  if (open_) return;
  // When the menu is shared-owned, this strong reference keeps it alive while the delegate calls
  // run.
  auto keep = weak_from_this().lock();
  if (auto d = delegate.lock()) d->menuNeedsUpdate(*this);
  // The delegate is locked again because the previous call may have released it.
  if (auto d = delegate.lock()) d->menuWillOpen(*this);
  update();
  open_ = true;
  ++timesOpened;
}

void Menu::close() {
  if (!open_) return;
  auto keep = weak_from_this().lock();
  // Open submenus close first.
  for (auto& item : items_)
    if (item->hasSubmenu()) item->submenu()->close();
  open_ = false;
  if (auto d = delegate.lock()) d->menuDidClose(*this);
}

void Menu::cancelTracking() {
  ++cancels_;
  close();
}

void Menu::cancelTrackingWithoutAnimation() {
  ++cancelsWithoutAnimation_;
  close();
}

void Menu::update() {
  // With autoenabling off, each item keeps its enabled flag as it is.
  if (!autoenablesItems) return;
  for (auto& item : items_) item->isEnabled = item->effectiveEnabled();
}

}  // namespace platform
