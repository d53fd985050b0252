/*
 * Builds status-menu items and looks up the images they show, sharing one lookup per name while a
 * MenuImageScope is open. The first scope to open, on systems at least 11, installs a file-wide
 * cache that only it deletes, so scopes opened inside it reuse it. menuSymbolImage and
 * menuItemImage go through that cache when it exists and look up directly otherwise; the three
 * item builders take their images from these two functions. Symbol lookups use symbolImage in
 * menu-item mode at the system font size with padding 2.
 */
#include "ui/gui_menu_items.h"

#include <unordered_map>

#include "platform/system/system_info.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_symbol_image.h"

namespace orvane::GUI {
namespace {

// The images of the scope that is open, by name: the symbol alone, and the
// symbol or else the app's image.
struct ImageCache {
  // Two maps because one name can resolve differently: a name that exists only as an app image is
  // cached as empty here but as that image in `items`.
  std::unordered_map<std::string, platform::SharedImage> symbols;
  std::unordered_map<std::string, platform::SharedImage> items;
};
// Owned by the outermost scope; null when no scope is open or the system is older than 11.
ImageCache* openCache = nullptr;

platform::SharedImage lookUpSymbol(const std::string& name) {
  return symbolImage(name, "", SymbolMode::menuItem, {}, platform::Font::systemFontSize, 2.0);
}

platform::SharedImage lookUpItemImage(const std::string& name) {
  // The app image of the exact name is tried only when the symbol lookup yields nothing.
  if (auto image = lookUpSymbol(name)) return image;
  return platform::imageNamed(name);
}

// The cached image of `name`, looked up on first use.
template <class LookUp>
platform::SharedImage cached(std::unordered_map<std::string, platform::SharedImage>& cache, const std::string& name,
                             LookUp lookUp) {
  // An empty result is cached as well, so a missing name is looked up once per scope.
  if (auto found = cache.find(name); found != cache.end()) return found->second;
  return cache.emplace(name, lookUp(name)).first->second;
}

}  // namespace

MenuImageScope::MenuImageScope() {
  // Older systems log their lookups: every item keeps its own.
  if (openCache || !platform::isOperatingSystemAtLeast(11)) return;
  openCache = new ImageCache();
  // Only this instance deletes the cache; nested scopes keep outermost_ false and leave it alone.
  outermost_ = true;
}

MenuImageScope::~MenuImageScope() {
  if (!outermost_) return;
  delete openCache;
  // Reset so isSharing reports false and a later scope can open a fresh cache.
  openCache = nullptr;
}

bool MenuImageScope::isSharing() { return openCache != nullptr; }

platform::SharedImage menuSymbolImage(const std::string& name) {
  return openCache ? cached(openCache->symbols, name, lookUpSymbol) : lookUpSymbol(name);
}

platform::SharedImage menuItemImage(const std::string& name) {
  return openCache ? cached(openCache->items, name, lookUpItemImage) : lookUpItemImage(name);
}

std::shared_ptr<platform::MenuItem> makeMenuItem(const MenuItemParams& p) {
  // A disabled item still gets its target, image and tag; only its action is swapped.
  const platform::Action action = p.enabled ? p.action : platform::emptySelector();
  auto item = platform::MenuItem::make(p.title, action, p.keyEquivalent);
  if (p.target) item->setTarget(p.target);
  if (!p.imageName.empty()) item->image = menuItemImage(p.imageName);
  if (p.tag) item->tag = *p.tag;
  item->isEnabled = p.enabled;
  return item;
}

std::shared_ptr<platform::MenuItem> makeStateMenuItem(const StateMenuItemParams& p) {
  const platform::Action action = p.enabled ? p.action : platform::emptySelector();
  auto item = platform::MenuItem::make(p.title, action, "");
  if (p.tag) item->tag = *p.tag;
  if (p.identifier) item->identifier = *p.identifier;
  item->state = p.on ? platform::ControlState::on : platform::ControlState::off;
  // The item shows its state through its own image.
  item->onStateImage.reset();
  // menuSymbolImage has no app-image fallback, so a missing symbol leaves the item without an
  // image.
  item->image = menuSymbolImage(p.on ? (p.radioStyle ? "record.circle" : "checkmark.circle") : "circle");
  item->isEnabled = p.enabled;
  return item;
}

std::shared_ptr<platform::MenuItem> makeInfoMenuItem(const InfoMenuItemParams& p) {
  // The plain title is set here and again as the attributed title that carries the colour and
  // font.
  auto item = platform::MenuItem::make(p.title);
  platform::AttributedTitle title;
  title.text = p.title;
  title.color = p.textColor;
  title.font = platform::Font::systemFont(p.fontSize, p.bold ? platform::FontWeight::bold : platform::FontWeight::regular);
  item->attributedTitle = title;
  if (!p.imageName.empty()) {
    item->image = menuSymbolImage(p.imageName);
    item->action = "none:";
  }
  return item;
}

}  // namespace orvane::GUI
