/*
 * Answers image lookups from two catalogues: symbol names parsed once from compiled-in text, and
 * asset sizes kept in a mutex-guarded map that loadAssetCatalog replaces wholesale and imageNamed
 * reads.
 */
#include "platform/widgets/image_catalog.h"

#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/core/detail/reset_hooks.h"
#include "platform/core/log_sink.h"
#include "platform/system/system_info.h"

namespace platform {
namespace {

constexpr const char* kSystemSymbols =
#include "system_symbols.inc"
    ;

const std::set<std::string>& symbols() {
  // Built once, on the first call, with one name a line; empty lines and lines starting with '#'
  // are skipped.
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    std::istringstream in(kSystemSymbols);
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') out.insert(line);
    return out;
  }();
  return names;
}

struct Assets {
  std::mutex mutex;
  std::map<std::string, Size> sizes;
  Assets() {
    // The hook clears the sizes under the mutex the loaders take, so a reset drops any loaded
    // catalogue.
    core_detail::registerResetHook("widgets.assets", [this] {
      std::lock_guard lock(mutex);
      sizes.clear();
    });
  }
};

Assets& assets() {
  static Assets a;
  return a;
}

}  // namespace

bool systemSymbolExists(const std::string& name) { return symbols().contains(name); }

std::optional<Image> systemSymbolImage(const std::string& name, const std::string& description) {
  if (!isOperatingSystemAtLeast(11) || !systemSymbolExists(name)) return std::nullopt;
  Image image = Image::symbol(name, description);
  image.size = {Font::systemFontSize + 2, Font::systemFontSize + 2};
  image.isTemplate = true;
  return image;
}

bool loadAssetCatalog(const std::string& text) {
  std::map<std::string, Size> loaded;
  bool ok = true;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string name, rest;
    double w = 0, h = 0;
    if (!(words >> name)) continue;
    // A line must hold a name and two positive numbers and nothing more: "icon 16 16" is kept,
    // while "icon 16" or "icon 16 16 x" is logged and skipped.
    if (!(words >> w >> h) || (words >> rest) || w <= 0 || h <= 0) {
      logInfo("Asset catalogue: malformed line \"" + line + "\"");
      ok = false;
      continue;
    }
    loaded[name] = {w, h};
  }
  // Lines are parsed into a local map without the lock; only the swap takes it, and the swap
  // happens even when some lines failed.
  std::lock_guard lock(assets().mutex);
  assets().sizes = std::move(loaded);
  return ok;
}

std::optional<Image> imageNamed(const std::string& name) {
  std::lock_guard lock(assets().mutex);
  auto it = assets().sizes.find(name);
  if (it == assets().sizes.end()) return std::nullopt;
  return Image::named(name, it->second);
}

}  // namespace platform
