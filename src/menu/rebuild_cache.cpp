#include "menu/rebuild_cache.h"

#include <algorithm>
#include <map>
#include <utility>

#include "display/display.h"
#include "display/display_lookup.h"

namespace orvane {
namespace {

RebuildCache* openCache = nullptr;

// The places menus of one rebuild, by the tag numbers of the display and of
// the other display.
struct KeptPlaces {
  ArrangementImages images;
  std::shared_ptr<platform::Menu> menu;
};
using PlacesMenus = std::map<std::pair<std::int64_t, std::int64_t>, KeptPlaces>;
// Those the last rebuild showed, and those this one shows: at its end the
// second replaces the first, so menus no longer shown are let go.
PlacesMenus& lastPlaces() {
  static PlacesMenus places;
  return places;
}
PlacesMenus& nextPlaces() {
  static PlacesMenus places;
  return places;
}

// Whether a places menu is as it was made: closed, at the defaults of a new
// menu, its items shown, off and with their tags. The enabled state, which
// opening a menu works out again, goes back to that of a new item.
bool takeOver(platform::Menu& menu) {
  if (menu.isOpen() || menu.font || menu.sizeOverride || menu.minimumWidth != 0 || !menu.autoenablesItems ||
      !menu.delegate.expired() || !menu.title.empty())
    return false;
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const auto& item = menu.itemAt(i);
    if (item->isHidden || item->state != platform::ControlState::off || item->hasSubmenu() || item->view()) return false;
  }
  for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
    const auto& item = menu.itemAt(i);
    item->isEnabled = !item->isSeparatorItem();
  }
  menu.timesOpened = 0;
  return true;
}

// The app's own pictures of the places beside another display, in menu order.
constexpr const char* kArrangementImageNames[] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                                  "9", "10", "11", "12", "13", "14", "15", "16"};

}  // namespace

RebuildCache::RebuildCache() {
  if (openCache) return;
  openCache = this;
  outermost_ = true;
}

RebuildCache::~RebuildCache() {
  if (!outermost_) return;
  openCache = nullptr;
  lastPlaces() = std::move(nextPlaces());
  nextPlaces().clear();
}

std::shared_ptr<platform::Menu> RebuildCache::takePlacesMenu(std::int64_t display, std::int64_t other,
                                                             const ArrangementImages& images) {
  auto& last = lastPlaces();
  auto it = last.find({display, other});
  if (it == last.end()) return nullptr;
  // Taken once: a second request in the same rebuild gets a menu of its own.
  auto kept = std::move(it->second);
  last.erase(it);
  if (kept.images != images || !kept.menu || !takeOver(*kept.menu)) return nullptr;
  return std::move(kept.menu);
}

void RebuildCache::keepPlacesMenu(std::int64_t display, std::int64_t other, const ArrangementImages& images,
                                  std::shared_ptr<platform::Menu> menu) {
  nextPlaces()[{display, other}] = KeptPlaces{images, std::move(menu)};
}

RebuildCache& RebuildCache::current(std::optional<RebuildCache>& own) {
  return openCache ? *openCache : own.emplace();
}

const std::vector<DisplayFacts>& RebuildCache::displays() {
  if (displays_) return *displays_;
  auto& list = displays_.emplace();
  for (auto& display : allDisplays(IncludeMementos::no)) {
    DisplayFacts facts;
    facts.name = display->displayedName();
    facts.isMain = isMainDisplay(display->identifier);
    facts.display = display;
    list.push_back(std::move(facts));
  }
  for (auto& facts : list) {
    const Display& display = *facts.display;
    auto shown = std::find_if(list.begin(), list.end(), [&](const DisplayFacts& other) {
      return other.display->identifier == display.mirroring.effectiveDisplayId;
    });
    if (shown == list.end()) continue;
    const auto& targets = shown->display->mirroring.mirrorTargetDisplayIdList;
    facts.showsMirroredPicture = std::find(targets.begin(), targets.end(), display.identifier) != targets.end();
  }
  return list;
}

const DisplayFacts* RebuildCache::facts(const Display& display) {
  for (const auto& facts : displays())
    if (facts.display.get() == &display) return &facts;
  return nullptr;
}

const ArrangementImages& RebuildCache::arrangementImages() {
  if (arrangementImages_ && GUI::MenuImageScope::isSharing()) return *arrangementImages_;
  auto& images = arrangementImages_.emplace();
  for (std::size_t i = 0; i < images.size(); ++i) images[i] = GUI::menuItemImage(kArrangementImageNames[i]);
  return images;
}

void RebuildCache::forgetKeptMenus() {
  lastPlaces().clear();
  nextPlaces().clear();
}

}  // namespace orvane
