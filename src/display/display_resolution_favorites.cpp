// A display's resolution favourites (stored per display as text and matched
// back to the current mode table) and the stops of its resolution slider.
#include <charconv>
#include <cmath>

#include "base/prefs.h"
#include "display/display.h"
#include "display/mode_table_lookups.h"
#include "display/resolution_order.h"

namespace orvane {
namespace {

// The stored texts of one favourite.
constexpr const char* kModeNumber = "displayModeNumber";
constexpr const char* kWidth = "width";
constexpr const char* kHeight = "height";
constexpr const char* kBitsPerSample = "bitsPerSample";
constexpr const char* kRefreshRate = "refreshRate";
constexpr const char* kHiDPI = "hiDPI";
constexpr const char* kRefreshString = "refreshString";

// Accepts only text that is entirely a decimal number fitting T. Empty text, trailing characters,
// leading spaces or '+', overflow, and a '-' for an unsigned T all give nullopt.
template <class T>
std::optional<T> favoritesDecimal(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A stored favourite's dictionary: text keys, text values only.
using TextDictionary = std::map<std::string, std::string>;

// The whole stored set is rejected (nullopt) if any entry is not a dictionary or any field value
// is not a string. A single malformed favourite therefore drops every favourite.
std::optional<std::map<std::string, TextDictionary>> storedFavorites(const platform::Value& value) {
  const auto* outer = value.asDictionary();
  if (!outer) return std::nullopt;
  std::map<std::string, TextDictionary> out;
  for (const auto& [key, entry] : *outer) {
    const auto* inner = entry.asDictionary();
    if (!inner) return std::nullopt;
    TextDictionary texts;
    for (const auto& [field, text] : *inner) {
      if (!text.asString()) return std::nullopt;
      texts[field] = *text.asString();
    }
    out[key] = std::move(texts);
  }
  return out;
}

// The saved mode of one stored favourite: a missing number reads as "0", one
// that is not a decimal number of its type as 0.
DisplayResolution savedResolution(const TextDictionary& texts) {
  auto text = [&](const char* key) -> std::string {
    auto it = texts.find(key);
    return it == texts.end() ? std::string("0") : it->second;
  };
  DisplayResolution r;
  r.displayModeNumber = favoritesDecimal<std::int64_t>(text(kModeNumber)).value_or(0);
  r.width = favoritesDecimal<std::uint32_t>(text(kWidth)).value_or(0);
  r.height = favoritesDecimal<std::uint32_t>(text(kHeight)).value_or(0);
  r.bitsPerSample = favoritesDecimal<std::uint32_t>(text(kBitsPerSample)).value_or(0);
  r.refreshRate = favoritesDecimal<std::uint32_t>(text(kRefreshRate)).value_or(0);
  auto hiDPI = texts.find(kHiDPI);
  // Only the exact text "1" means HiDPI. "true", "2" and a missing key all read as false.
  r.hiDPI = hiDPI != texts.end() && hiDPI->second == "1";
  auto refresh = texts.find(kRefreshString);
  r.refreshString = refresh == texts.end() ? std::string() : refresh->second;
  return r;
}

// This is the loose tier of favourite matching, covering size, whole refresh rate and density.
// sameDepthAndText adds the strict tier on top.
bool sameSizeRateDensity(const DisplayResolution& a, const DisplayResolution& b) {
  return a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate && a.hiDPI == b.hiDPI;
}

bool sameDepthAndText(const DisplayResolution& a, const DisplayResolution& b) {
  return a.bitsPerSample == b.bitsPerSample && a.refreshString == b.refreshString;
}

}  // namespace

// Any failure to read the stored value clears every favourite. Otherwise each favourite first
// tries its saved mode number in the current table; only if that mode differs does it scan for a
// replacement. perfectMatch ends true or false, never empty, and actionableDisplayNumber stays
// empty when no mode matches even loosely.
void Display::loadResolutionFavorites() {
  std::map<std::int64_t, DisplayResolutionFavorite> loaded;
  const auto value = prefs().object(prefsKey(PrefKey::resolutionFavorites));
  const auto stored = value ? storedFavorites(*value) : std::nullopt;
  if (!stored) {
    resolutionFavorites.clear();
    return;
  }
  for (const auto& [key, texts] : *stored) {
    DisplayResolutionFavorite favorite;
    favorite.resolution = savedResolution(texts);
    const DisplayResolution& saved = favorite.resolution;
    favorite.perfectMatch = false;
    if (auto same = resolutions.find(saved.displayModeNumber);
        same != resolutions.end() && sameSizeRateDensity(same->second, saved) && sameDepthAndText(same->second, saved)) {
      favorite.perfectMatch = true;
      favorite.actionableDisplayNumber = saved.displayModeNumber;
    } else {
      std::optional<std::int64_t> perfect, imperfect;
      // The scan follows the resolutions map's order. imperfect keeps the first loose match, which
      // may come before the perfect one, and the loop stops at the first perfect match.
      for (const auto& [number, mode] : resolutions) {
        if (!sameSizeRateDensity(mode, saved)) continue;
        if (!imperfect) imperfect = number;
        if (sameDepthAndText(mode, saved)) {
          perfect = number;
          break;
        }
      }
      if (perfect) {
        favorite.perfectMatch = true;
        favorite.actionableDisplayNumber = perfect;
      } else {
        favorite.actionableDisplayNumber = imperfect;
      }
    }
    // Keys that are not decimals of 1 or more are dropped. Two keys reading as the same number
    // overwrite each other in key-text order: "01" sorts before "1", so the favourite stored under
    // "1" is kept.
    if (auto number = favoritesDecimal<std::int64_t>(key); number && *number >= 1) loaded[*number] = std::move(favorite);
  }
  resolutionFavorites = std::move(loaded);
}

void Display::saveResolutionFavorites() const {
  platform::Dictionary all;
  for (const auto& [number, favorite] : resolutionFavorites) {
    const DisplayResolution& r = favorite.resolution;
    // Every field is written as text, which is the only form storedFavorites accepts on reload.
    // perfectMatch and actionableDisplayNumber are not saved; loadResolutionFavorites works them
    // out again against the mode table.
    all[std::to_string(number)] = platform::Dictionary{
        {kModeNumber, std::to_string(r.displayModeNumber)},
        {kWidth, std::to_string(r.width)},
        {kHeight, std::to_string(r.height)},
        {kBitsPerSample, std::to_string(r.bitsPerSample)},
        {kRefreshRate, std::to_string(r.refreshRate)},
        {kHiDPI, r.hiDPI ? "1" : "0"},
        {kRefreshString, r.refreshString},
    };
  }
  prefs().set(prefsKey(PrefKey::resolutionFavorites), std::move(all));
}

// The mode whose number equals resolutionModeNumber always passes, ahead of every preference and
// shape test below.
bool Display::isSliderResolution(const DisplayResolution& mode) const {
  const DisplayCurrentMode& cur = currentMode;
  const DisplayReferenceModes& ref = referenceModes;
  if (mode.displayModeNumber == resolutionModeNumber) return true;
  if (mode.isInvalid && !appPrefsBool(PrefKey::allowInvalidSliderResolutions)) return false;
  if (mode.height < 720 && !appPrefsBool(PrefKey::enableLessThan720p)) return false;
  // A negative native size never matches, so atNativeSize is then false.
  const bool atNativeSize = ref.nativeWidth >= 0 && ref.nativeHeight >= 0 &&
                            static_cast<std::int64_t>(mode.width) == ref.nativeWidth &&
                            static_cast<std::int64_t>(mode.height) == ref.nativeHeight;
  bool densityFits;
  // With a HiDPI current mode, only HiDPI modes fit. With a low-resolution current mode at native
  // size, a mode fits when its HiDPI state equals hasHiDPI. Otherwise only low-resolution modes
  // fit.
  if (cur.isHiDPI) {
    densityFits = mode.hiDPI;
  } else if (ref.nativeWidth >= 0 && ref.nativeHeight >= 0 && static_cast<std::int64_t>(cur.width) == ref.nativeWidth &&
             static_cast<std::int64_t>(cur.height) == ref.nativeHeight) {
    densityFits = mode.hiDPI == hasHiDPI;
  } else {
    densityFits = !mode.hiDPI;
  }
  // A mode at native size is kept even when its density does not fit.
  if (!densityFits && !atNativeSize) return false;
  // The mode must share the current mode's refresh text and bits per sample and carry the safe
  // flag.
  if (mode.refreshString != cur.refreshString || mode.bitsPerSample != cur.bitsPerSample || !mode.isNativeBased)
    return false;
  if (appPrefsBool(PrefKey::doNotRestrictResolutionToNativeInSlider)) return true;
  // The aspect test runs in 32-bit floats, so a size whose ratio only a double
  // tells apart from the native one does not pass.
  const float n = static_cast<float>(ref.nativeWidth) / static_cast<float>(ref.nativeHeight);
  const float r = static_cast<float>(mode.width) / static_cast<float>(mode.height);
  const float portrait = static_cast<float>(mode.height) / static_cast<float>(mode.width);
  // Either orientation counts. For example, with a native 2560x1600 (1.6), both 1440x900 (1.6) and
  // 900x1440 (portrait ratio 1.6) pass.
  if (std::fabs(r - n) < 0.0015f || std::fabs(portrait - n) < 0.0015f) return true;
  // Off-aspect modes survive only on dummy or virtual displays.
  return isDummy || isVirtual;
}

ResolutionList Display::filterSliderResolutions(const ResolutionList& list) const {
  ResolutionList out;
  for (const auto& entry : list)
    if (isSliderResolution(entry.second)) out.push_back(entry);
  return out;
}

std::pair<std::vector<DisplayResolutionSlider>, std::size_t> Display::resolutionSliderEntries() const {
  const DisplayCurrentMode& cur = currentMode;
  const DisplayReferenceModes& ref = referenceModes;
  // Limits compare as signed numbers: a negative minimum limits nothing and a
  // negative maximum excludes every mode.
  const std::int64_t minWidth = prefsInteger(PrefKey::resolutionScaleMinWidth);
  const std::int64_t minHeight = prefsInteger(PrefKey::resolutionScaleMinHeight);
  const std::int64_t maxWidth = prefsInteger(PrefKey::resolutionScaleMaxWidth);
  const std::int64_t maxHeight = prefsInteger(PrefKey::resolutionScaleMaxHeight);
  // A maximum of 0 is no maximum.
  const auto aboveMaximum = [](std::int64_t size, std::int64_t maximum) { return maximum != 0 && size > maximum; };
  const bool limited = prefsBool(PrefKey::isResolutionScaleLimit);

  std::vector<DisplayResolutionSlider> stops;
  std::size_t currentIndex = 0;
  std::uint32_t lastWidth = 0, lastHeight = 0;
  // Stops follow sliderOrder's sequence after filtering, so their order comes from sliderOrder
  // alone.
  for (const auto& [number, mode] : filterSliderResolutions(sliderOrder(resolutionList(resolutions)))) {
    const std::int64_t w = mode.width, h = mode.height;
    // The active mode skips both the size limits and the duplicate test, so it always gets a stop.
    if (!mode.isActive) {
      if (limited && (w < minWidth || aboveMaximum(w, maxWidth) || h < minHeight || aboveMaximum(h, maxHeight)))
        continue;
      // The duplicate test only compares against the previous stop's size. The same size
      // reappearing later, after a different one, gets another stop.
      if (mode.width == lastWidth && mode.height == lastHeight) continue;
    }
    DisplayResolutionSlider stop;
    stop.resolution = mode;
    // Labels go by precedence: favourite, then current size, then Default and Native on non-dummy
    // displays. The favourite with the lowest number supplies k.
    const auto favorites = filterFavoritesForResolution(resolutionFavorites, mode);
    if (!favorites.empty()) {
      const std::string k = std::to_string(favorites.begin()->first);
      stop.text = "Favorite " + k;
      stop.letter = k;
      stop.isFavorite = true;
    } else if (mode.width == cur.width && mode.height == cur.height) {
      stop.text = "Current";
      stop.letter = "C";
      stop.matchesActive = true;
    } else if (!isDummy) {
      if (ref.defaultWidth >= 0 && ref.defaultHeight >= 0 && w == ref.defaultWidth && h == ref.defaultHeight) {
        stop.text = "Default";
        stop.letter = "D";
      } else if (ref.nativeWidth >= 0 && ((static_cast<std::int64_t>(mode.pixelsWide) == ref.nativeWidth &&
                                            static_cast<std::int64_t>(mode.pixelsHigh) == ref.nativeHeight) ||
                                           (w == ref.nativeWidth && h == ref.nativeHeight))) {
        stop.text = "Native";
        stop.letter = "N";
      }
    }
    // currentIndex stays 0 when no listed mode is active, pointing at the first stop, or at
    // nothing if there are no stops.
    if (mode.isActive) currentIndex = stops.size();
    stops.push_back(std::move(stop));
    lastWidth = mode.width;
    lastHeight = mode.height;
  }
  return {std::move(stops), currentIndex};
}

}  // namespace orvane
