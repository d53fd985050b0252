// AppKit menu-item stand-in (NSMenuItem): a title (or attributed title), tag,
// identifier, action and weak target, key equivalent, images, state, enabled
// and hidden flags, a submenu or a view, and a back-pointer to its menu. A
// separator is an item of its own kind. Items are shared references.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/widgets/button.h"
#include "platform/widgets/color.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image.h"
#include "platform/widgets/selector.h"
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

class MenuItem : public Object, public std::enable_shared_from_this<MenuItem> {
 public:
  MenuItem() = default;
  MenuItem(std::string title, Action action, std::string keyEquivalent = "");
  ~MenuItem() override;
  std::string kind() const override { return isSeparator_ ? "separator" : "menuItem"; }

  static std::shared_ptr<MenuItem> make(std::string title, Action action = std::nullopt, std::string keyEquivalent = "");
  static std::shared_ptr<MenuItem> separator();

  std::string title;
  std::optional<AttributedTitle> attributedTitle;
  std::int64_t tag = 0;
  std::optional<std::string> identifier;
  Action action;
  std::weak_ptr<Responder> target;
  std::string keyEquivalent;
  std::uint64_t keyEquivalentModifierMask = 0;
  std::optional<Image> image;
  // The check mark by default; cleared (none) by owners that show their own images.
  std::optional<Image> onStateImage = Image::named("NSMenuCheckmark");
  std::optional<Image> offStateImage;
  ControlState state = ControlState::off;
  bool isEnabled = true;
  bool isHidden = false;
  bool isAlternate = false;
  int indentationLevel = 0;
  std::string toolTip;

  void setTarget(const std::shared_ptr<Responder>& t) { target = t; }
  bool isSeparatorItem() const { return isSeparator_; }
  // The text shown: the attributed title's when set, else the title.
  const std::string& displayedTitle() const { return attributedTitle ? attributedTitle->text : title; }

  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  // Gives the item a submenu (its supermenu becomes this item's menu).
  void setSubmenu(std::shared_ptr<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }

  // A view shown in place of the title; its views know the item (enclosingMenuItem).
  const std::shared_ptr<View>& view() const { return view_; }
  void setView(std::shared_ptr<View> view);

  // The menu the item belongs to (null when none).
  std::shared_ptr<Menu> menu() const { return menu_.lock(); }

  // Whether the item shows enabled: with automatic enabling, it is enabled
  // when it has an action that someone would receive (its target, or the
  // responder chain) and that receiver's validateMenuItem agrees; without it,
  // isEnabled. An item with a submenu is enabled.
  bool effectiveEnabled() const;

 private:
  friend class Menu;
  bool isSeparator_ = false;
  std::shared_ptr<Menu> submenu_;
  std::shared_ptr<View> view_;
  std::weak_ptr<Menu> menu_;
};

}  // namespace platform
