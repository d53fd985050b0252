/*
 * Builds one table from the name-list macro, which gives each ShortcutName its spelled name and
 * whether it repeats, and indexes that table by the enumerator's value. Two orders over the names
 * are served from it: the registration list as written, and a matcher order that differs from it
 * only in that backlightOff and backlightOn trade places.
 */
#include "keyboard/shortcut_name.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvane {
namespace {

// One row per name; raw is the enumerator's own spelling, produced by stringizing it in kEntries.
struct Entry {
  ShortcutName name;
  std::string_view raw;
  bool repeats;
};

constexpr Entry kEntries[] = {
#define ORVANE_SHORTCUT_NAME_ENTRY(name, repeats) {ShortcutName::name, #name, repeats},
    ORVANE_SHORTCUT_NAME_LIST(ORVANE_SHORTCUT_NAME_ENTRY)
#undef ORVANE_SHORTCUT_NAME_ENTRY
};

using S = ShortcutName;

// The registration order differs from the declaration order: the blue-light
// and display-connection names come after the volume names, the main-screen
// and rotation names before the resolution steps.
const std::vector<ShortcutName> kRegistration = {
    S::brightnessUp, S::brightnessDown, S::brightnessFineUp, S::brightnessFineDown, S::contrastUp, S::contrastsDown,
    S::contrastFineUp, S::contrastFineDown, S::gammaUp, S::gammaDown, S::temperatureUp, S::temperatureDown,
    S::resetDisplayController, S::ddcInput1, S::ddcInput2, S::ddcInput3, S::ddcInput4, S::ddcInput5, S::powerOff,
    S::backlightOff, S::backlightOn, S::volumeUp, S::volumeDown, S::volumeFineUp, S::volumeFineDown, S::mute,
    S::blueLightUp, S::blueLightDown, S::toggleBlueLight, S::toggleTrueTone, S::disconnectDummyWithMouse,
    S::reconnectDummyWithMouse, S::disconnectAllDummies, S::connectAllDummies, S::reconnectConnectedDummies,
    S::disconnectDisplayWithMouse, S::connectAllDisplays, S::disconnectAllDisplaysButMain, S::setMainScreen,
    S::swapIdenticalDisplays, S::rotate0, S::rotate90, S::rotate180, S::rotate270, S::resolutionUp,
    S::resolutionDown, S::toggleHDR, S::stopAllStreaming, S::toggleHideAllStreaming, S::togglePauseStreaming,
    S::startStopPIPWindow, S::streamPartialToggle, S::streamPartialWidthUp, S::streamPartialWidthDown,
    S::streamPartialHeightUp, S::streamPartialHeightDown, S::streamPartialOriginXUp, S::streamPartialOriginXDown,
    S::streamPartialOriginYUp, S::streamPartialOriginYDown, S::pipPartialToggle, S::pipPartialWidthUp,
    S::pipPartialWidthDown, S::pipPartialHeightUp, S::pipPartialHeightDown, S::pipPartialOriginXUp,
    S::pipPartialOriginXDown, S::pipPartialOriginYUp, S::pipPartialOriginYDown, S::toggleLowResolution,
    S::resolutionDefault, S::resolutionNative, S::resolutionNativeHiDPI, S::resolutionPrevious,
    S::resolutionFavorite1, S::resolutionFavorite2, S::resolutionFavorite3, S::resolutionFavorite4,
    S::resolutionFavorite5, S::quitApp,
};

std::vector<ShortcutName> makeMatcherOrder() {
  auto order = kRegistration;
  auto off = std::find(order.begin(), order.end(), S::backlightOff);
  auto on = std::find(order.begin(), order.end(), S::backlightOn);
  // Both names are in the registration list, so both iterators are valid; backlightOff sits at
  // index 19 and backlightOn at 20, and after the swap backlightOn comes first.
  std::iter_swap(off, on);
  return order;
}

}  // namespace

// Both lookups index kEntries by the enumerator's value, so they rely on the list macro producing
// rows in the enum's declaration order.
std::string_view rawValue(ShortcutName name) { return kEntries[static_cast<std::size_t>(name)].raw; }
bool isRepeatable(ShortcutName name) { return kEntries[static_cast<std::size_t>(name)].repeats; }
std::span<const ShortcutName> registrationOrder() { return kRegistration; }
std::span<const ShortcutName> matcherOrder() {
  // Built on the first call and kept for the program's run, so the returned span stays valid.
  static const std::vector<ShortcutName> order = makeMatcherOrder();
  return order;
}

template <>
std::optional<ShortcutName> initRawValue<ShortcutName>(std::string_view raw) {
  // Linear search for an exact, case-sensitive match; the first matching row wins, and an unknown
  // string gives nothing.
  for (auto& e : kEntries)
    if (e.raw == raw) return e.name;
  return std::nullopt;
}

template <>
std::span<const ShortcutName> allCases<ShortcutName>() {
  // Declaration order, taken from the table once and kept, so the returned span stays valid.
  static const std::vector<ShortcutName> all = [] {
    std::vector<ShortcutName> v;
    for (auto& e : kEntries) v.push_back(e.name);
    return v;
  }();
  return all;
}

}  // namespace orvane
