// The person's hands on the kit's menus and controls.
#include <algorithm>

#include "platform/sim/widgets.h"
#include "platform/core/unicode_text.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/window.h"

namespace platform::sim {
namespace {

// Follows supermenu links up to the outermost menu; a null menu gives null.
std::shared_ptr<Menu> topMenu(std::shared_ptr<Menu> menu) {
  while (menu && menu->supermenu()) menu = menu->supermenu();
  return menu;
}

// Splits at each " > ": "File > Open Recent > Clear" gives three titles, an empty path gives one
// empty title, and "File > " gives "File" and an empty last title.
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    auto at = path.find(" > ", start);
    parts.push_back(path.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 3;
  }
  return parts;
}

}  // namespace

void openMenu(const std::shared_ptr<Menu>& menu) {
  if (menu) menu->open();
}

void closeMenu(const std::shared_ptr<Menu>& menu) {
  if (menu) menu->close();
}

// Each title in turn must match the displayed title of a non-separator item, the first match
// winning, and the walk then goes into that item's submenu. Null when a title matches nothing or
// an earlier title's item has no submenu.
std::shared_ptr<MenuItem> itemAtPath(const std::shared_ptr<Menu>& menu, const std::string& path) {
  std::shared_ptr<Menu> current = menu;
  std::shared_ptr<MenuItem> item;
  for (auto& title : splitPath(path)) {
    if (!current) return nullptr;
    item = nullptr;
    for (auto& candidate : current->items())
      if (!candidate->isSeparatorItem() && candidate->displayedTitle() == title) {
        item = candidate;
        break;
      }
    if (!item) return nullptr;
    current = item->submenu();
  }
  return item;
}

Result<void> selectItem(const std::shared_ptr<MenuItem>& item) {
  if (!item) return failure("no such item");
  auto menu = item->menu();
  if (!menu) return failure("the item is in no menu");
  auto top = topMenu(menu);
  if (!top->isOpen()) return failure("the menu is not open");
  if (item->isSeparatorItem()) return failure("a separator cannot be selected");
  // Every menu on the way must show the item: hidden items and their submenus cannot be reached.
  for (auto m = menu; m; m = m->supermenu()) {
    if (auto sup = m->supermenu())
      for (auto& i : sup->items())
        if (i->submenu() == m && i->isHidden) return failure("the item is inside a hidden item");
  }
  if (item->isHidden) return failure("the item is hidden");
  if (item->hasSubmenu()) return failure("the item opens a submenu");
  if (item->view()) return failure("the item shows a view; click inside it instead");
  if (!item->action || item->action->empty()) return failure("the item has no action");
  // Submenus on the way open as the pointer passes through them.
  std::vector<std::shared_ptr<Menu>> path;
  // Inserting at the front gathers the menus from just below the top down to the item's menu, so
  // they open outermost first.
  for (auto m = menu; m && m != top; m = m->supermenu()) path.insert(path.begin(), m);
  for (auto& m : path) m->open();
  // Checked only after the submenus are opened, so a disabled item leaves them open along with the
  // top menu.
  if (!item->effectiveEnabled()) return failure("the item is disabled");
  // The menu closes first, then the action goes out with the item as sender.
  top->close();
  Application::shared()->sendAction(item->action, item->target(), item.get());
  return {};
}

// The whole tree is listed first, so an identifier match anywhere wins over a button-title match;
// within each pass the first view in depth-first order wins.
std::shared_ptr<Control> findControl(const std::shared_ptr<View>& root, const std::string& idOrTitle) {
  if (!root) return nullptr;
  std::vector<std::shared_ptr<View>> stack{root}, order;
  // Depth first, in subview order.
  std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& v) {
    order.push_back(v);
    for (auto& sub : v->subviews()) visit(sub);
  };
  visit(root);
  for (auto& v : order)
    if (auto c = std::dynamic_pointer_cast<Control>(v); c && c->identifier == idOrTitle) return c;
  for (auto& v : order)
    if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->title == idOrTitle) return b;
  return nullptr;
}

Result<void> clickInItemView(const std::shared_ptr<MenuItem>& item, const std::string& idOrTitle) {
  if (!item || !item->view()) return failure("the item shows no view");
  // The item's outermost menu must be open, as for selectItem.
  auto top = topMenu(item->menu());
  if (!top || !top->isOpen()) return failure("the menu is not open");
  auto button = std::dynamic_pointer_cast<Button>(findControl(item->view(), idOrTitle));
  if (!button) return failure("no button \"" + idOrTitle + "\" in the item's view");
  if (!button->isEnabled || button->isHiddenOrHasHiddenAncestor())
    return failure("the button \"" + idOrTitle + "\" is disabled or hidden");
  button->performClick();
  return {};
}

// Refuses fields that are not editable, disabled or hidden, and text for which whyNotTypeable
// gives a reason. `keep` holds a shared reference, when one exists, for the rest of the call. A
// field in a window becomes first responder; otherwise editing begins directly. The text then goes
// in and a key-down carrying "\r" ends it.
bool typeInto(TextField& field, const std::string& text) {
  if (!field.isEditable || !field.isEnabled || field.isHiddenOrHasHiddenAncestor()) return false;
  if (whyNotTypeable(text)) return false;
  auto keep = field.weak_from_this().lock();
  if (auto* w = field.window()) {
    w->makeFirstResponder(&field);
  } else {
    field.beginEditing();
  }
  field.editText(text);
  field.keyDown(WidgetEvent::key(36, "\r"));
  return true;
}

std::string typedText(const std::string& text) { return validUtf8(text); }

bool choose(PopUpButton& popUp, const std::string& title) {
  // Only hiddenness is checked here; popUp.choose decides the rest.
  if (popUp.isHiddenOrHasHiddenAncestor()) return false;
  return popUp.choose(title);
}

bool slide(Slider& slider, double value) {
  if (!slider.isEnabled || slider.isHiddenOrHasHiddenAncestor()) return false;
  slider.slide(value);
  return true;
}

bool holdSlider(Slider& slider, double value) {
  if (!slider.isEnabled || slider.isHiddenOrHasHiddenAncestor()) return false;
  // A drag already under way is continued, so repeated holds make one drag; false when a new drag
  // cannot begin.
  if (!slider.isBeingDragged() && !slider.beginDrag()) return false;
  return slider.dragTo(value);
}

// No enabled or hidden check: a drag can be ended whatever the slider's state.
bool releaseSlider(Slider& slider) { return slider.endDrag(); }

void scroll(View& view, double deltaX, double deltaY, bool inverted) {
  // Holds a shared reference, when one exists, while the scroll event is handled.
  auto keep = view.weak_from_this().lock();
  view.scrollWheel(WidgetEvent::scroll(deltaX, deltaY, inverted));
}

}  // namespace platform::sim
