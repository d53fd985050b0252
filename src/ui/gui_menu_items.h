// The three kinds of status-menu item: ordinary items with a symbol image,
// items whose state shows as a symbol (never the system check mark), and
// informational items with a styled title.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/color.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/selector.h"
#include "platform/widgets/shared_image.h"

namespace orvane::GUI {

// While one lives (a rebuild of the status menu, on the main thread), the
// image of each name that menu items show is looked up once, and every item
// naming it shares that one image: within a rebuild the settings, the system
// and the app's images stay as they are. Only where a lookup has no other
// effect, on systems with symbols: on older ones, whose lookups log, each item
// looks its image up as it would without. An inner scope leaves the outer one
// in charge.
class MenuImageScope {
 public:
  MenuImageScope();
  ~MenuImageScope();
  MenuImageScope(const MenuImageScope&) = delete;
  MenuImageScope& operator=(const MenuImageScope&) = delete;
  // Whether images are shared now (a scope is open and the system has symbols).
  static bool isSharing();

 private:
  bool outermost_ = false;
};

// The image of a menu item's symbol (GUI.symbolImage in menu-item style);
// none when the system has no such symbol.
platform::SharedImage menuSymbolImage(const std::string& name);
// The symbol image of that name, else the app's image of exactly that name;
// none when neither exists.
platform::SharedImage menuItemImage(const std::string& name);

struct MenuItemParams {
  std::string title{};
  std::optional<std::int64_t> tag{};
  platform::Action action{};
  std::shared_ptr<platform::Responder> target{};
  std::string keyEquivalent{};
  // A symbol, else the app's image of exactly that name; empty for none.
  std::string imageName{};
  bool enabled = true;
};
// An item; a disabled one keeps everything but sends the empty selector.
std::shared_ptr<platform::MenuItem> makeMenuItem(const MenuItemParams& params);

struct StateMenuItemParams {
  bool on = false;
  std::string title{};
  std::optional<std::int64_t> tag{};
  std::optional<std::string> identifier{};
  platform::Action action{};
  // A radio choice ("record.circle" when on) rather than a switch ("checkmark.circle").
  bool radioStyle = false;
  bool enabled = true;
};
// An item whose image shows its state: "checkmark.circle" or "record.circle"
// when on, "circle" when off; the system check mark never shows.
std::shared_ptr<platform::MenuItem> makeStateMenuItem(const StateMenuItemParams& params);

struct InfoMenuItemParams {
  std::string title{};
  std::string imageName{};
  platform::Color textColor{};
  bool bold = false;
  double fontSize = 13;
};
// An informational item: its title in the colour and the system font of the
// size. With an image it sends "none:" (which the app answers by doing
// nothing), so it does not look disabled; without one it has no action.
std::shared_ptr<platform::MenuItem> makeInfoMenuItem(const InfoMenuItemParams& params);

}  // namespace orvane::GUI
