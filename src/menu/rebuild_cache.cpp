#include "menu/rebuild_cache.h"

#include <algorithm>

#include "app/display_registry.h"
#include "display/display.h"

namespace orvane {
namespace {

RebuildCache* openCache = nullptr;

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
  if (outermost_) openCache = nullptr;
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
    auto shown = std::find_if(list.begin(), list.end(),
                              [&](const DisplayFacts& other) { return other.display->identifier == display.effectiveDisplayId; });
    if (shown == list.end()) continue;
    const auto& targets = shown->display->mirrorTargetDisplayIdList;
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

}  // namespace orvane
