/*
 * Builds menu items and keeps their seldom-used properties in a separate record that is made only
 * when a setter stores a value other than the default. Getters answer defaults (empty text, null
 * pointer, zero, false) when that record is absent. The submenu and view setters keep back-links
 * in step: a submenu's supermenu is set to the item's menu, and a view's menuItem_ is set to this
 * item and cleared on replacement or destruction. makeBlock puts many items in one array whose
 * lifetime they share, and effectiveEnabled combines the separator flag, the menu's automatic
 * enabling, the action's receiver and its validation.
 */
#include "platform/widgets/menu_item.h"

#include "platform/widgets/application.h"
#include "platform/widgets/menu.h"

namespace platform {

// A menu of the status bar can hold tens of thousands of items: keep them small.
static_assert(sizeof(MenuItem) <= 96, "a menu item is meant to stay under a hundred bytes");

namespace {

// Getters return these by reference when no record exists, so they must outlive every call.
const std::string kNoText;
const std::shared_ptr<Menu> kNoMenu;
const std::shared_ptr<View> kNoView;

}  // namespace

SharedImage MenuItem::checkmark() {
  // Built once on the first call; every caller gets a copy of this one SharedImage.
  static const SharedImage image(Image::named("NSMenuCheckmark"));
  return image;
}

MenuItem::MenuItem() = default;

MenuItem::MenuItem(std::string t, SharedAction a, std::string key) : title(std::move(t)), action(a) {
  // An empty key is not stored, so a plain item never allocates its record.
  if (!key.empty()) rare().keyEquivalent = std::move(key);
}

// The back-pointer is cleared only while it still names this item, so a view that was moved to
// another item keeps its new link.
MenuItem::~MenuItem() {
  // The view outlives the item only as a view: it no longer knows one.
  if (rare_ && rare_->view && rare_->view->menuItem_ == this) rare_->view->menuItem_ = nullptr;
}

std::shared_ptr<MenuItem> MenuItem::make(std::string title, SharedAction action, std::string keyEquivalent) {
  return std::make_shared<MenuItem>(std::move(title), action, std::move(keyEquivalent));
}

std::shared_ptr<MenuItem> MenuItem::separator() {
  auto item = std::make_shared<MenuItem>();
  item->isSeparator_ = true;
  // effectiveEnabled answers false for separators whatever this flag is.
  item->isEnabled = false;
  return item;
}

std::vector<std::shared_ptr<MenuItem>> MenuItem::makeBlock(std::span<const Kind> kinds) {
  std::vector<std::shared_ptr<MenuItem>> items;
  // An empty span answers an empty vector and allocates no array.
  if (kinds.empty()) return items;
  // The items in one array, and one count for all of them.
  std::shared_ptr<MenuItem[]> block(new MenuItem[kinds.size()]);
  items.reserve(kinds.size());
  // For kinds {item, separator, item}, the vector holds pointers to block[0], block[1] and
  // block[2], and only the second is a disabled separator; the array is freed when the last of the
  // three pointers is released.
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    MenuItem& item = block[i];
    if (kinds[i] == Kind::separator) {
      item.isSeparator_ = true;
      item.isEnabled = false;
    }
    // Each item shares the block's lifetime.
    items.emplace_back(block, &item);
  }
  return items;
}

MenuItem::Rare& MenuItem::rare() {
  // Made lazily on first write; the record then stays until the item is destroyed.
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

// The target is held weakly, so this answers null once the responder is gone.
std::shared_ptr<Responder> MenuItem::target() const { return rare_ ? rare_->target.lock() : nullptr; }
void MenuItem::setTarget(const std::shared_ptr<Responder>& t) {
  // Each setter skips a default value while no record exists, but writes it once one does. A fresh
  // item given setIndentationLevel(0) allocates nothing; after setIndentationLevel(2),
  // setIndentationLevel(0) stores 0 in the kept record.
  if (t || rare_) rare().target = t;
}

const std::string& MenuItem::keyEquivalent() const { return rare_ ? rare_->keyEquivalent : kNoText; }
void MenuItem::setKeyEquivalent(std::string key) {
  if (!key.empty() || rare_) rare().keyEquivalent = std::move(key);
}

std::uint64_t MenuItem::keyEquivalentModifierMask() const { return rare_ ? rare_->keyEquivalentModifierMask : 0; }
void MenuItem::setKeyEquivalentModifierMask(std::uint64_t mask) {
  if (mask || rare_) rare().keyEquivalentModifierMask = mask;
}

SharedImage MenuItem::offStateImage() const { return rare_ ? rare_->offStateImage : SharedImage(); }
void MenuItem::setOffStateImage(SharedImage image) {
  if (image || rare_) rare().offStateImage = image;
}

bool MenuItem::isAlternate() const { return rare_ && rare_->isAlternate; }
void MenuItem::setAlternate(bool alternate) {
  if (alternate || rare_) rare().isAlternate = alternate;
}

int MenuItem::indentationLevel() const { return rare_ ? rare_->indentationLevel : 0; }
void MenuItem::setIndentationLevel(int level) {
  if (level || rare_) rare().indentationLevel = level;
}

const std::string& MenuItem::toolTip() const { return rare_ ? rare_->toolTip : kNoText; }
void MenuItem::setToolTip(std::string tip) {
  if (!tip.empty() || rare_) rare().toolTip = std::move(tip);
}

const std::shared_ptr<Menu>& MenuItem::submenu() const { return rare_ ? rare_->submenu : kNoMenu; }

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
  if (!submenu && !rare_) return;
  auto& held = rare().submenu;
  // The outgoing submenu drops its supermenu link first, so it no longer points at this item's
  // menu.
  if (held) held->supermenu_.reset();
  held = std::move(submenu);
  // An item not yet in a menu gives its submenu an empty supermenu.
  if (held) held->supermenu_ = menu_ ? menu_->weak_from_this() : std::weak_ptr<Menu>();
}

const std::shared_ptr<View>& MenuItem::view() const { return rare_ ? rare_->view : kNoView; }

void MenuItem::setView(std::shared_ptr<View> view) {
  if (!view && !rare_) return;
  auto& held = rare().view;
  // The old view is unlinked only if it still points here.
  if (held && held->menuItem_ == this) held->menuItem_ = nullptr;
  held = std::move(view);
  if (held) held->menuItem_ = this;
}

// The menu is held as a raw pointer; locking its weak self gives shared ownership, or null when
// the menu is not owned by a shared_ptr.
std::shared_ptr<Menu> MenuItem::menu() const { return menu_ ? menu_->weak_from_this().lock() : nullptr; }

// The checks run in order. A separator is always disabled. With no menu, or with automatic
// enabling off, isEnabled decides. Under automatic enabling a submenu enables the item and
// isEnabled is ignored. A missing or empty action disables it. Otherwise the application finds a
// receiver, starting from the item's target, and that receiver's validateMenuItem decides.
bool MenuItem::effectiveEnabled() const {
  if (isSeparator_) return false;
  if (!menu_ || !menu_->autoenablesItems) return isEnabled;
  if (hasSubmenu()) return true;
  if (!action || action->empty()) return false;
  auto t = target();
  Responder* receiver = Application::shared()->targetForAction(*action, t.get(), nullptr);
  return receiver && receiver->validateMenuItem(*this);
}

}  // namespace platform
