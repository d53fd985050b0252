// AppKit menu-item stand-in (NSMenuItem): a title (or attributed title), tag,
// identifier, action and weak target, key equivalent, images, state, enabled
// and hidden flags, a submenu or a view, and a back-pointer to its menu. A
// separator is an item of its own kind. Items are shared references.
//
// A menu may hold many thousands of items, so an item is small (under a
// hundred bytes): images and actions are numbers naming one shared object
// each (SharedImage, SharedAction), the attributed title and the identifier
// are held out of line and shared by copies (Shared), the check mark is the
// one shared image, and what few items have (a submenu, a view, a target, a
// key equivalent, a tool tip, the off-state image, indentation, being an
// alternate) is kept in a record of its own, made when first set. Items that
// belong together can be made in one allocation (makeBlock).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/widgets/button.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image.h"
#include "platform/widgets/selector.h"
#include "platform/widgets/shared_image.h"
#include "platform/widgets/shared_value.h"
#include "platform/widgets/view.h"

namespace platform {

class Menu;

// The title as styled text: colour and font when set.
struct AttributedTitle {
  std::string text;
  std::optional<Color> color;
  std::optional<Font> font;
  bool operator==(const AttributedTitle&) const = default;
};

class MenuItem : public Object {
 public:
  MenuItem();
  MenuItem(std::string title, SharedAction action, std::string keyEquivalent = "");
  ~MenuItem() override;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;
  std::string kind() const override { return isSeparator_ ? "separator" : "menuItem"; }

  static std::shared_ptr<MenuItem> make(std::string title, SharedAction action = std::nullopt,
                                        std::string keyEquivalent = "");
  static std::shared_ptr<MenuItem> separator();
  // What an item of a block is made as.
  enum class Kind : bool { item, separator };
  // One item per entry of `kinds`, all made in one allocation that lives as
  // long as any of them is held: for menus built whole, item by item.
  static std::vector<std::shared_ptr<MenuItem>> makeBlock(std::span<const Kind> kinds);
  // The check mark items show when on, unless told otherwise.
  static SharedImage checkmark();

  std::string title;
  std::int64_t tag = 0;
  SharedAction action;
  SharedImage image;
  // The check mark by default; cleared (none) by owners that show their own images.
  SharedImage onStateImage = checkmark();
  ControlState state = ControlState::off;
  bool isEnabled = true;
  bool isHidden = false;

 private:
  bool isSeparator_ = false;  // here, beside the flags, to keep the item small

 public:
  Shared<AttributedTitle> attributedTitle;
  Shared<std::string> identifier;

  std::shared_ptr<Responder> target() const;
  void setTarget(const std::shared_ptr<Responder>& t);
  const std::string& keyEquivalent() const;
  void setKeyEquivalent(std::string key);
  std::uint64_t keyEquivalentModifierMask() const;
  void setKeyEquivalentModifierMask(std::uint64_t mask);
  SharedImage offStateImage() const;
  void setOffStateImage(SharedImage image);
  bool isAlternate() const;
  void setAlternate(bool alternate);
  int indentationLevel() const;
  void setIndentationLevel(int level);
  const std::string& toolTip() const;
  void setToolTip(std::string tip);

  bool isSeparatorItem() const { return isSeparator_; }
  // The text shown: the attributed title's when set, else the title.
  const std::string& displayedTitle() const { return attributedTitle ? attributedTitle->text : title; }

  const std::shared_ptr<Menu>& submenu() const;
  // Gives the item a submenu (its supermenu becomes this item's menu).
  void setSubmenu(std::shared_ptr<Menu> submenu);
  bool hasSubmenu() const { return rare_ && rare_->submenu; }

  // A view shown in place of the title; its views know the item (enclosingMenuItem).
  const std::shared_ptr<View>& view() const;
  void setView(std::shared_ptr<View> view);

  // The menu the item belongs to (null when none).
  std::shared_ptr<Menu> menu() const;

  // Whether the item shows enabled: with automatic enabling, it is enabled
  // when it has an action that someone would receive (its target, or the
  // responder chain) and that receiver's validateMenuItem agrees; without it,
  // isEnabled. An item with a submenu is enabled.
  bool effectiveEnabled() const;

 private:
  friend class Menu;
  // What few items have.
  struct Rare {
    std::shared_ptr<Menu> submenu;
    std::shared_ptr<View> view;
    std::weak_ptr<Responder> target;
    std::string keyEquivalent;
    std::uint64_t keyEquivalentModifierMask = 0;
    std::string toolTip;
    SharedImage offStateImage;
    int indentationLevel = 0;
    bool isAlternate = false;
  };
  Rare& rare();

  // Set by the menu that holds the item, which clears it when it lets the item go.
  Menu* menu_ = nullptr;
  std::unique_ptr<Rare> rare_;
};

}  // namespace platform
