/*
 * One process-wide list of status items, guarded by a mutex. create appends, remove takes out, and
 * the sim functions read the list and the count of items made. A reset hook empties both.
 */
#include "platform/widgets/status_item.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"

namespace platform {
namespace {

struct StatusBar {
  std::mutex mutex;
  std::vector<std::shared_ptr<StatusItem>> items;
  int created = 0;
  StatusBar() {
    core_detail::registerResetHook("widgets.statusBar", [this] {
      // Declared before the lock, so the dropped items are released after the lock is let go, with
      // no item destructor run while it is held.
      std::vector<std::shared_ptr<StatusItem>> dropped;
      std::lock_guard lock(mutex);
      dropped.swap(items);
      created = 0;
    });
  }
};

StatusBar& bar() {
  static StatusBar b;
  return b;
}

}  // namespace

std::shared_ptr<StatusItem> StatusItem::create(double length) {
  auto item = std::make_shared<StatusItem>();
  item->length = length;
  std::lock_guard lock(bar().mutex);
  bar().items.push_back(item);
  // Counts every create; remove does not lower it, only a reset does.
  ++bar().created;
  return item;
}

void StatusItem::remove(const std::shared_ptr<StatusItem>& item) {
  std::lock_guard lock(bar().mutex);
  auto& v = bar().items;
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

bool StatusItem::popUpMenu() {
  if (!menu || !isVisible) return false;
  ++popUps_;
  // A menu already open is closed and opened again, so each call opens it once.
  if (menu->isOpen()) menu->close();
  menu->open();
  return true;
}

namespace sim {

std::vector<std::shared_ptr<StatusItem>> statusItems() {
  std::lock_guard lock(bar().mutex);
  // Returns a copy, so callers read it without the lock.
  return bar().items;
}

void removeStatusItemButton(StatusItem& item) { item.button_.reset(); }

int statusItemsCreated() {
  std::lock_guard lock(bar().mutex);
  return bar().created;
}

}  // namespace sim
}  // namespace platform
