// What a rebuild of the status menu works out once about the displays, for
// every display's entry to read: each display's name as the menu shows it,
// whether it is the main display and whether it shows another display's
// picture as a mirror target, and the pictures of the arrangement positions.
// With many displays every entry lists every other display, so these would
// otherwise be worked out once per pair of displays. The rebuild opens one
// for its whole run (nothing it reads changes meanwhile); a builder called
// on its own, outside a rebuild, makes one for that call.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/menu.h"
#include "platform/widgets/shared_image.h"
#include "ui/gui_menu_items.h"

namespace orvane {

class Display;

// One display as the entries of the others show it.
struct DisplayFacts {
  std::shared_ptr<Display> display;
  std::string name;  // Display.displayedName
  bool isMain = false;
  // It is among the mirror targets of the display whose ID is its effective
  // display ID: it shows that display's picture.
  bool showsMirroredPicture = false;
};

// The pictures of the sixteen places beside another display, in menu order.
using ArrangementImages = std::array<platform::SharedImage, 16>;

class RebuildCache {
 public:
  RebuildCache();
  ~RebuildCache();
  RebuildCache(const RebuildCache&) = delete;
  RebuildCache& operator=(const RebuildCache&) = delete;

  // The cache a builder reads: the one open, else `own`, made for the caller.
  static RebuildCache& current(std::optional<RebuildCache>& own);

  // The displays that are not remembered ones, in the device list's order.
  const std::vector<DisplayFacts>& displays();
  // The facts of `display`; null when it is not among them.
  const DisplayFacts* facts(const Display& display);
  // The arrangement's pictures: looked up once while menu images are shared
  // (GUI::MenuImageScope), else afresh on every call.
  const ArrangementImages& arrangementImages();

  // The menu of the places beside `other` that the last rebuild made for
  // `display` with these pictures, when it is still as made (closed, its
  // items untouched): what it shows depends on nothing else, so this rebuild
  // takes it over instead of making its items anew. Null when there is none.
  // With many displays these menus are most of the menu's items.
  std::shared_ptr<platform::Menu> takePlacesMenu(std::int64_t display, std::int64_t other,
                                                 const ArrangementImages& images);
  // Keeps a places menu this rebuild shows, for the next rebuild to take over.
  void keepPlacesMenu(std::int64_t display, std::int64_t other, const ArrangementImages& images,
                      std::shared_ptr<platform::Menu> menu);
  // Lets go of every kept menu (the app's state is reset).
  static void forgetKeptMenus();

 private:
  GUI::MenuImageScope images_;
  bool outermost_ = false;
  std::optional<std::vector<DisplayFacts>> displays_;
  std::optional<ArrangementImages> arrangementImages_;
};

}  // namespace orvane
