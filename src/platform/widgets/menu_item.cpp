#include "platform/widgets/menu_item.h"

#include "platform/widgets/application.h"
#include "platform/widgets/menu.h"

namespace platform {

MenuItem::MenuItem(std::string t, Action a, std::string key)
    : title(std::move(t)), action(std::move(a)), keyEquivalent(std::move(key)) {}

MenuItem::~MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::make(std::string title, Action action, std::string keyEquivalent) {
  return std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
}

std::shared_ptr<MenuItem> MenuItem::separator() {
  auto item = std::make_shared<MenuItem>();
  item->isSeparator_ = true;
  item->isEnabled = false;
  return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
  if (submenu_) submenu_->supermenu_.reset();
  submenu_ = std::move(submenu);
  if (submenu_) submenu_->supermenu_ = menu_;
}

void MenuItem::setView(std::shared_ptr<View> view) {
  if (view_) view_->menuItem_.reset();
  view_ = std::move(view);
  if (view_) view_->menuItem_ = weak_from_this();
}

bool MenuItem::effectiveEnabled() const {
  if (isSeparator_) return false;
  auto owner = menu_.lock();
  if (!owner || !owner->autoenablesItems) return isEnabled;
  if (submenu_) return true;
  if (!action || action->empty()) return false;
  auto t = target.lock();
  Responder* receiver = Application::shared()->targetForAction(*action, t.get(), nullptr);
  return receiver && receiver->validateMenuItem(*this);
}

}  // namespace platform
