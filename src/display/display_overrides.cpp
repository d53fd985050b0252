/*
 * Stages per-model display override edits in the settings and installs them as override property
 * lists through one administrator shell command. Before a model's first pending edit,
 * prepareChange copies each setting that has an undo copy and marks the model pending;
 * revertPendingChanges puts those copies back, and commitModel drops them. overrideDictionary
 * builds a model's property list from its native size, identity, default resolution and the scaled
 * sizes (smooth-scaling ladder plus manual sizes). applyOverrides runs prepareInstallation,
 * install and finishInstallation in that order, and only a successful install commits the models
 * and clears the app-wide pending mark.
 */
#include "display/display_overrides.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "base/device.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/system_queries.h"
#include "display/apple_script_shell.h"
#include "display/display.h"
#include "platform/core/base64.h"
#include "platform/core/date_description.h"
#include "platform/core/property_list_file.h"
#include "platform/graphics/displays.h"
#include "platform/system/apple_script.h"
#include "platform/system/system_info.h"
#include "platform/system/temporary_files.h"

namespace orvane {
namespace {

// A key whose raw value contains this marker is an undo copy; the raw value with the marker
// removed names the setting it backs up.
constexpr std::string_view kUndoPrefix = "overrideUndo_";

// The per-model key of a setting.
std::string overrideKey(const Display& d, PrefKey key) { return prefsKey(key, d.overridePrefsId); }

// Each undo copy with the setting it belongs to.
const std::vector<std::pair<PrefKey, PrefKey>>& undoCopies() {
  // Built once, on the first call, from every PrefKey case: a key whose raw value is kUndoPrefix
  // followed by S pairs with the key whose raw value is S. Only the first occurrence of the marker
  // is erased, and a key whose stripped text names no PrefKey is left out.
  static const auto copies = [] {
    std::vector<std::pair<PrefKey, PrefKey>> out;
    for (PrefKey key : allCases<PrefKey>()) {
      const std::string_view raw = rawValue(key);
      if (raw.find(kUndoPrefix) == std::string_view::npos) continue;
      std::string base(raw);
      base.erase(base.find(kUndoPrefix), kUndoPrefix.size());
      if (auto setting = initRawValue<PrefKey>(base)) out.emplace_back(key, *setting);
    }
    return out;
  }();
  return copies;
}

// The displays the overrides consider: not mementos, able to take an override.
std::vector<std::shared_ptr<Display>> overrideDisplays() {
  // The order follows devices(); devices that are not Display objects are skipped by the failed
  // cast.
  std::vector<std::shared_ptr<Display>> out;
  for (const auto& device : devices())
    if (auto d = std::dynamic_pointer_cast<Display>(device); d && !d->isMemento && d->isOverrideCapable)
      out.push_back(d);
  return out;
}

bool isPending(const Display& d) { return prefs().boolForKey(overrideKey(d, PrefKey::isOverrideSettingsRequireApply)); }

// Tells an absent setting from a stored zero: nullopt only when no object exists under the key, so
// callers can fall back with value_or.
std::optional<std::int64_t> storedInteger(const Display& d, PrefKey key) {
  const std::string name = overrideKey(d, key);
  if (!prefs().objectExists(name)) return std::nullopt;
  return prefs().integerForKey(name);
}

bool setting(const Display& d, PrefKey key) { return prefs().boolForKey(overrideKey(d, key)); }

// Numbers as 32-bit big-endian words; empty when one does not fit.
std::optional<platform::Data> words(std::initializer_list<std::int64_t> values) {
  platform::Data out;
  for (std::int64_t v : values) {
    auto bytes = bigEndianBytes(v);
    // One value that does not fit makes the whole result empty, so a caller never writes a record
    // with words missing.
    if (!bytes) return std::nullopt;
    out.insert(out.end(), bytes->begin(), bytes->end());
  }
  return out;
}

std::string hex(std::uint32_t value) {
  char buffer[16];
  // Lowercase hex with no prefix or padding: 0x10ac gives "10ac"; the largest value, "ffffffff",
  // fits the buffer.
  std::snprintf(buffer, sizeof buffer, "%x", value);
  return buffer;
}

std::optional<std::int64_t> decimal(std::string_view text) {
  std::int64_t v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: from_chars skips no whitespace, so " 1080" or "1080px" give
  // nullopt. A leading minus parses, so "-5" gives -5 and callers must reject it.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Drops the undo copies of a model; false when nothing was pending.
bool commitModel(const std::string& overrideId) {
  // Takes the model's id rather than a Display, so finishInstallation can commit ids recorded when
  // the installation was prepared.
  auto& store = prefs();
  const std::string mark = prefsKey(PrefKey::isOverrideSettingsRequireApply, overrideId);
  if (!store.boolForKey(mark)) return false;
  for (const auto& [undo, setting] : undoCopies()) store.remove(prefsKey(undo, overrideId));
  store.set(mark, false);
  return true;
}

}  // namespace

// Keeps the snapshot taken before the first edit of a series; copying again while pending would
// overwrite the undo copies with already-edited values, and revert could no longer restore the
// original state.
void DisplayOverrides::prepareChange(const Display& display) {
  if (isPending(display)) return;
  auto& store = prefs();
  for (const auto& [undo, setting] : undoCopies()) {
    // An absent setting removes its undo copy, so a later revert deletes the setting instead of
    // restoring a stale copy from an earlier series.
    if (auto value = store.object(overrideKey(display, setting)))
      store.set(overrideKey(display, undo), *value);
    else
      store.remove(overrideKey(display, undo));
  }
  store.set(overrideKey(display, PrefKey::isOverrideSettingsRequireApply), true);
}

bool DisplayOverrides::revertPendingChanges(const Display& display) {
  if (!isPending(display)) return false;
  auto& store = prefs();
  for (const auto& [undo, setting] : undoCopies()) {
    // An undo copy means the setting existed before the edits and is restored; no copy means it
    // was absent then, so the edited value is removed.
    if (auto value = store.object(overrideKey(display, undo))) {
      store.set(overrideKey(display, setting), *value);
      store.remove(overrideKey(display, undo));
    } else {
      store.remove(overrideKey(display, setting));
    }
  }
  store.set(overrideKey(display, PrefKey::isOverrideSettingsRequireApply), false);
  return true;
}

bool DisplayOverrides::commitPendingChanges(const Display& display) { return commitModel(display.overridePrefsId); }

void DisplayOverrides::cancelPendingChanges() {
  bool reverted = false;
  // The revert call comes first in the expression so that every display is reverted; with the
  // operands swapped, short-circuiting would skip every display after the first that had pending
  // edits.
  for (const auto& d : overrideDisplays()) reverted = revertPendingChanges(*d) || reverted;
  const std::string appWide = prefsKey(PrefKey::isOverrideSettingsRequireApply);
  // The app-wide pending mark is removed only when it is set and no model had pending edits to
  // revert.
  if (prefs().boolForKey(appWide) && !reverted) prefs().remove(appWide);
}

std::string DisplayOverrides::overrideFolder(std::uint32_t vendor) {
  // Systems at 10.15 or later use the folder under /Library, earlier ones the one under
  // /System/Library; vendor 0x10ac ends the path in "DisplayVendorID-10ac".
  const std::string base = platform::isOperatingSystemAtLeast(10, 15)
                               ? "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-"
                               : "/System/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-";
  return base + hex(vendor);
}

// Model 0x4093 gives "DisplayProductID-4093".
std::string DisplayOverrides::overrideFileName(std::uint32_t model) { return "DisplayProductID-" + hex(model); }

std::vector<std::pair<std::uint32_t, std::uint32_t>> DisplayOverrides::scaledResolutionLadder(
    std::int64_t nativeWidth, std::int64_t nativeHeight, std::int64_t minWidth, std::int64_t minHeight,
    std::int64_t maxWidth, std::int64_t maxHeight, bool enable16K) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
  // A native size that is zero or negative gives no ladder.
  if (nativeWidth <= 0 || nativeHeight <= 0) return sizes;
  // Everything below runs in 32-bit floats: a double would put sizes such as
  // the native 3440 x 1440 on the ladder.
  const std::int64_t g = std::gcd(nativeWidth, nativeHeight);
  // The rung unit is the native aspect ratio reduced by the gcd, with the gcd raised to at least
  // 100. For 1920 x 1080 the gcd is 120, so the units are 16 and 9.
  const float unit = static_cast<float>(std::max<std::int64_t>(g, 100));
  const float wUnit = static_cast<float>(nativeWidth) / unit;
  const float hUnit = static_cast<float>(nativeHeight) / unit;
  const std::int64_t cap = enable16K ? 16384 : 8192;
  // A zero bound means its default: 720 for the minimums, the native size capped at 8192 (16384
  // with enable16K) for the maximums.
  if (minWidth == 0) minWidth = 720;
  if (minHeight == 0) minHeight = 720;
  if (maxWidth == 0) maxWidth = std::min(nativeWidth, cap);
  if (maxHeight == 0) maxHeight = std::min(nativeHeight, cap);
  const float stepsH = std::round(static_cast<float>(maxHeight - minHeight) / 100.0f / hUnit);
  const float stepsW = std::round(static_cast<float>(maxWidth - minWidth) / 100.0f / wUnit);
  // k grows with the span between the bounds, so the rung count stays around a hundred at most.
  // For 1920 x 1080 with default bounds: stepsH rounds 0.4 to 0, stepsW rounds 0.75 to 1, so k is
  // 1.
  const auto k = static_cast<std::int64_t>(std::max({1.0f, stepsH, stepsW}));
  const float wStep = wUnit * static_cast<float>(k);
  const float hStep = hUnit * static_cast<float>(k);
  // Continuing the example, the first rung is max(ceil(720 / 16), ceil(720 / 9)) = 80 and the last
  // is min(120, 120) = 120. That gives 41 sizes from 1280 x 720 up to 1920 x 1080.
  const float first = std::max(std::ceil(static_cast<float>(minWidth) / wStep),
                               std::ceil(static_cast<float>(minHeight) / hStep));
  // last is never below first, so any finite range yields at least the rung at first, even when
  // that rung passes the maximum bounds.
  const float last = std::max(first, std::min(std::floor(static_cast<float>(maxWidth) / wStep),
                                              std::floor(static_cast<float>(maxHeight) / hStep)));
  // Sizes outside 32 bits (possible only with hand-edited bounds) end the ladder.
  if (!std::isfinite(first) || !std::isfinite(last) || first < 0 || last > 1e6f) return sizes;
  for (auto i = static_cast<std::int64_t>(first); i <= static_cast<std::int64_t>(last); ++i) {
    const float w = std::round(wStep * static_cast<float>(i));
    const float h = std::round(hStep * static_cast<float>(i));
    // The first rung that does not fit an unsigned 32-bit value ends the ladder; earlier rungs are
    // kept.
    if (w < 0 || h < 0 || w > 4294967295.0f || h > 4294967295.0f) break;
    sizes.emplace_back(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  }
  return sizes;
}

namespace {

using Size = std::pair<std::int64_t, std::int64_t>;

// Whether the display shows its panel turned a quarter (its sizes swap).
bool isRotated(const Display& d) {
  const int rotation = static_cast<int>(platform::displayRotation(d.identifier));
  // The sizes swap only for displays that can change orientation and are at 90 or 270 degrees.
  return d.canChangeOrientation && (rotation == 90 || rotation == 270);
}

// The native size the ladder is built on (the override's, when one is set and
// stored), written as "DisplayPixelDimensions" when the override is on.
Size addNativeResolution(const Display& d, bool rotated, platform::Dictionary& dict) {
  const bool overrideNative = setting(d, PrefKey::isOverrideNativeResolution);
  // Stored native-override values count only while the native override is switched on; otherwise
  // the reference native size is used, swapped when rotated.
  auto nativeOverride = [&](PrefKey key) { return overrideNative ? storedInteger(d, key) : std::nullopt; };
  const DisplayReferenceModes& ref = d.referenceModes;
  const std::int64_t width =
      nativeOverride(PrefKey::overrideNativeResolutionWidth).value_or(rotated ? ref.nativeHeight : ref.nativeWidth);
  const std::int64_t height =
      nativeOverride(PrefKey::overrideNativeResolutionHeight).value_or(rotated ? ref.nativeWidth : ref.nativeHeight);
  // The key is written only with the override on and both sides positive; the returned size is
  // used either way as the base of the ladder.
  if (overrideNative && width > 0 && height > 0)
    if (auto data = words({width, height})) dict["DisplayPixelDimensions"] = *data;
  return {width, height};
}

// The model's numbers, and the name, EDID and TV flag the overrides replace.
void addIdentity(const Display& d, platform::Dictionary& dict) {
  if (d.modelNumber) dict["DisplayProductID"] = static_cast<std::int64_t>(*d.modelNumber);
  if (d.vendorNumber) dict["DisplayVendorID"] = static_cast<std::int64_t>(*d.vendorNumber);
  if (setting(d, PrefKey::isOverrideDisplayName)) {
    const auto name = prefs().stringForKey(overrideKey(d, PrefKey::overrideDisplayName));
    // A missing or empty stored name falls back to the display's raw name.
    dict["DisplayProductName"] = name && !name->empty() ? *name : d.rawName;
  }
  if (setting(d, PrefKey::isEDIDOverride)) {
    const auto object = prefs().object(overrideKey(d, PrefKey::EDIDOverrideData));
    // The EDID is stored as base64 text; a value that is not text, is empty or does not decode
    // adds no key.
    if (object && object->asString() && !object->asString()->empty())
      if (auto bytes = platform::decodeBase64(*object->asString())) dict["IODisplayEDID"] = *bytes;
  }
  if (setting(d, PrefKey::isOverrideDisplayIsTV))
    dict["DisplayIsTV"] = storedInteger(d, PrefKey::overrideDisplayIsTV).value_or(0) == 1;
}

// "default-resolution": the overridden default size and refresh rate.
void addDefaultResolution(const Display& d, bool rotated, platform::Dictionary& dict) {
  if (!setting(d, PrefKey::isOverrideDefaultResolution)) return;
  const DisplayReferenceModes& ref = d.referenceModes;
  const std::int64_t w = storedInteger(d, PrefKey::overrideDefaultResolutionWidth)
                             .value_or(rotated ? ref.defaultHeight : ref.defaultWidth);
  const std::int64_t h = storedInteger(d, PrefKey::overrideDefaultResolutionHeight)
                             .value_or(rotated ? ref.defaultWidth : ref.defaultHeight);
  std::int64_t rate = 0;
  // The refresh rate starts from the reference default mode's entry, and a stored override
  // replaces it; the key needs width, height and rate all positive, e.g. 2560, 1440 and 60 as
  // three words.
  if (auto it = d.resolutions.find(ref.defaultResolutionModeNumber); it != d.resolutions.end())
    rate = it->second.refreshRate;
  rate = storedInteger(d, PrefKey::overrideDefaultResolutionRefreshRate).value_or(rate);
  if (w > 0 && h > 0 && rate > 0)
    if (auto data = words({w, h, rate})) dict["default-resolution"] = *data;
}

// The smooth-scaling ladder on the native size (within the customised bounds),
// and the size one line short of native that circumvents its prohibition.
void addSmoothScaleSizes(const Display& d, Size native, std::vector<Size>& sizes) {
  const auto [nativeWidth, nativeHeight] = native;
  // Needs the smooth-scale switch and a positive native size; a native override of zero leaves no
  // smooth sizes.
  if (!setting(d, PrefKey::isOverrideAllowSmoothScale) || nativeWidth <= 0 || nativeHeight <= 0) return;
  const bool customize = setting(d, PrefKey::isOverrideSmoothScaleCustomize);
  // Bounds are read only when customising is on; 0 passes through as the ladder's default bound.
  auto bound = [&](PrefKey key) { return customize ? storedInteger(d, key).value_or(0) : 0; };
  for (auto [w, h] : DisplayOverrides::scaledResolutionLadder(
           nativeWidth, nativeHeight, bound(PrefKey::overrideSmoothScaleMinWidth),
           bound(PrefKey::overrideSmoothScaleMinHeight), bound(PrefKey::overrideSmoothScaleMaxWidth),
           bound(PrefKey::overrideSmoothScaleMaxHeight), appPrefsBool(PrefKey::enable16K))) {
    log(d.name, "Smooth resolution added:", w, "x", h);
    sizes.emplace_back(w, h);
  }
  if (setting(d, PrefKey::isCircumventNativeProhibition)) {
    log(d.name, "Circumvent resolution added:", nativeWidth, "x", nativeHeight - 1);
    // For example, a 3840 x 2160 native size adds 3840 x 2159.
    sizes.emplace_back(nativeWidth, nativeHeight - 1);
  }
}

// The user's own sizes.
void addManualSizes(const Display& d, std::vector<Size>& sizes) {
  if (!setting(d, PrefKey::isOverrideManualResolutions)) return;
  const auto stored = prefs().object(overrideKey(d, PrefKey::overrideManualResolutions));
  if (!stored) return;
  for (auto [w, h] : DisplayOverrides::manualResolutions(*stored)) {
    log(d.name, "Custom resolution added:", w, "x", h);
    sizes.emplace_back(w, h);
  }
}

// "scale-resolutions" entries for the sizes, each once: the doubled size with
// its HiDPI flags, the doubled size, the size itself. Empty for none.
platform::Array scaleResolutionEntries(const std::vector<Size>& sizes) {
  platform::Array entries;
  auto add = [&](std::optional<platform::Data> data) {
    if (!data) return;
    const auto same = [&](const platform::Value& entry) { return entry.asData() && *entry.asData() == *data; };
    // Entries are compared byte for byte, so a size reached twice (from the ladder and manually)
    // is listed once; a size whose doubled values do not fit adds nothing for those forms.
    if (std::none_of(entries.begin(), entries.end(), same)) entries.emplace_back(std::move(*data));
  };
  for (auto [w, h] : sizes) {
    // For 1280 x 720 this adds 2560 x 1440 with the two flag words, then 2560 x 1440, then 1280 x
    // 720.
    add(words({2 * w, 2 * h, 1, 0x00200000}));
    add(words({2 * w, 2 * h}));
    add(words({w, h}));
  }
  return entries;
}

}  // namespace

std::vector<std::pair<std::int64_t, std::int64_t>> DisplayOverrides::manualResolutions(const platform::Value& stored) {
  std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
  const auto* entries = stored.asArray();
  if (!entries) return sizes;
  // A single non-text entry makes the whole list yield no sizes.
  for (const auto& e : *entries)
    if (!e.asString()) return sizes;
  for (const auto& e : *entries) {
    const std::string& text = *e.asString();
    const auto comma = text.find(',');
    // An entry without a comma is skipped; "1920,1080" gives 1920 x 1080, while "1920, 1080" and
    // "1,2,3" fail the decimal parse of their height part and are skipped.
    if (comma == std::string::npos) continue;
    const auto w = decimal(std::string_view(text).substr(0, comma));
    const auto h = decimal(std::string_view(text).substr(comma + 1));
    if (!w || !h || *w < 1 || *h < 1) continue;
    sizes.emplace_back(*w, *h);
  }
  return sizes;
}

platform::Dictionary DisplayOverrides::overrideDictionary(const Display& display) {
  platform::Dictionary dict;
  const bool rotated = isRotated(display);
  // The native size is computed first because the smooth-scale ladder is built on it, after any
  // native override and rotation swap.
  const Size native = addNativeResolution(display, rotated, dict);
  addIdentity(display, dict);
  addDefaultResolution(display, rotated, dict);
  std::vector<Size> sizes;
  addSmoothScaleSizes(display, native, sizes);
  addManualSizes(display, sizes);
  platform::Array entries = scaleResolutionEntries(sizes);
  // The pixels-per-millimetre target is written only together with scaled resolutions.
  if (!entries.empty()) {
    dict[kScaleResolutionsKey] = std::move(entries);
    dict["target-default-ppmm"] = 10.0699301;
  }
  return dict;
}

void DisplayOverrides::applyOverrides() {
  const Installation installation = prepareInstallation();
  finishInstallation(installation, install(installation));
}

DisplayOverrides::Installation DisplayOverrides::prepareInstallation() {
  Installation out;
  std::vector<std::string> commands;
  bool scaledResolutionsWritten = false;
  // Every listed display gets a removal command and its id recorded, even when its override is
  // off, so switching the override off deletes the installed file, and success commits that model
  // too.
  for (const auto& d : overrideDisplays()) {
    out.overrideIds.push_back(d->overridePrefsId);
    // Both parts are hexadecimal digits only: the paths stay in the override folder.
    const std::string folder = overrideFolder(d->vendorNumber.value_or(0));
    const std::string file = overrideFileName(d->modelNumber.value_or(0));
    const std::string installed = folder + "/" + file;
    commands.push_back("rm -f '" + installed + "'");
    if (!setting(*d, PrefKey::isOverrideEnabled)) continue;
    platform::Dictionary dict = overrideDictionary(*d);
    // Recorded before the size check, so a dictionary with scaled resolutions always counts here.
    scaledResolutionsWritten = scaledResolutionsWritten || dict.count(kScaleResolutionsKey) > 0;
    // A dictionary with fewer than three keys gets no file.
    if (dict.size() < 3) continue;
    // The UUID keeps each temporary path unique, so files written for different models or applies
    // do not collide.
    const std::string temporary = platform::temporaryDirectory() + file + "." + platform::newUUIDString();
    // The path is embedded in a root shell command between single quotes,
    // inside the double quotes of the script: a quote or a backslash in it
    // would end the quoting.
    if (temporary.find_first_of("'\"\\") != std::string::npos) {
      out.fault = "the temporary path " + temporary + " holds a quote or a backslash";
      return out;
    }
    out.files.push_back({std::move(dict), temporary});
    // The file is moved into place before its owner and mode are set, and each command is joined
    // with the others below.
    commands.push_back("mkdir -p '" + folder + "'");
    commands.push_back("mv '" + temporary + "' '" + installed + "'");
    // Owned by root and not writable by others: no unprivileged process can
    // rewrite a system-wide override afterwards.
    commands.push_back("chown root:wheel '" + installed + "'");
    commands.push_back("chmod 644 '" + installed + "'");
  }
  // The window server setting is written only when some dictionary holds scaled resolutions.
  if (scaledResolutionsWritten)
    commands.push_back("defaults write /Library/Preferences/com.apple.windowserver DisplayResolutionEnabled -bool YES");
  // Commands are joined with "&&", so the shell stops at the first failing command and reports its
  // failure.
  for (const auto& c : commands) out.command += (out.command.empty() ? "" : " && ") + c;
  return out;
}

std::optional<platform::Dictionary> DisplayOverrides::install(const Installation& installation) {
  auto failure = [](const std::string& message) {
    // Failures before the script takes the same shape as a script error, so finishInstallation
    // logs them the same way.
    return platform::Dictionary{{platform::kScriptErrorMessage, message}};
  };
  if (installation.fault) return failure(*installation.fault);
  // Every temporary file is written before the command runs; the first file that cannot be written
  // returns before anything is run.
  for (const auto& file : installation.files)
    if (!platform::writeDictionaryToFile(file.dictionary, file.temporaryPath, platform::WriteMode::direct))
      return failure("the override file " + file.temporaryPath + " cannot be written");
  return runAppleScriptShellCommand(installation.command, ShellScriptForm::doShellScript,
                                    ShellPrivileges::administrator);
}

void DisplayOverrides::finishInstallation(const Installation& installation,
                                          const std::optional<platform::Dictionary>& error) {
  // On failure no model is committed and every pending mark stays, so the edits can still be
  // applied again or cancelled.
  if (error) {
    log("Something did not work out while applying the display configuration", platform::Value(*error));
    return;
  }
  log("Configuration change applied");
  // Commits by the ids recorded at preparation, not by the displays present now.
  for (const auto& id : installation.overrideIds) commitModel(id);
  prefs().remove(prefsKey(PrefKey::isOverrideSettingsRequireApply));
  prefs().set(prefsKey(PrefKey::overrideSettingsLastChangedBootID), currentBootID());
}

std::string DisplayOverrides::currentBootID() {
  const auto boot = bootTime();
  // An unreadable boot time gives the distant past's description, so the stored ID is still a
  // text.
  return platform::dateDescription(boot ? *boot : platform::distantPast());
}

}  // namespace orvane
