/*
 * Keeps a dummy's whole state in its per-dummy settings and works on it from there. init fills in
 * any missing settings, then connects as asked. The name, displayed name and icon are worked out
 * from those settings on each call. Associations with real displays are kept in one of two ways: a
 * dictionary when "allowMultipleAssociatedDisplays" is on, otherwise a single id and name pair.
 * The typed reads replace Device's reads for the dummy's own keys. The free functions at the end
 * look dummies up in the device list.
 */
#include "virtual/dummy.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "platform/core/random.h"
#include "ui/gui_symbol_image.h"

namespace orvane {

namespace {

// The type each per-dummy setting is stored with.
enum class StoredType { integer, boolean, text, dictionary };

// Lists the per-dummy keys whose reads are checked against a type. Any other key gives none, so
// the Dummy read overrides hand it on to Device's reads.
std::optional<StoredType> storedType(PrefKey key) {
  switch (key) {
    case PrefKey::aspectWidth:
    case PrefKey::aspectHeight:
    case PrefKey::multiplierStep:
      return StoredType::integer;
    case PrefKey::isConnected:
    case PrefKey::isAspectFlipped:
    case PrefKey::wasEverConnected:
    case PrefKey::wasLastConnectAspectFlipped:
    case PrefKey::allowMultipleAssociatedDisplays:
    case PrefKey::isDisableEnforceAssociatedConnect:
    case PrefKey::isFollowAssociatedOrientation:
    case PrefKey::isEnforceAssociatedMirror:
    case PrefKey::isActivateFullScreenStream:
      return StoredType::boolean;
    case PrefKey::customName:
    case PrefKey::virtualDisplayUUID:
    case PrefKey::associatedDisplayPrefsId:
    case PrefKey::associatedDisplayName:
    case PrefKey::customDisplayedName:
    case PrefKey::customDisplayedImage:
      return StoredType::text;
    case PrefKey::associatedDisplays:
      return StoredType::dictionary;
    default:
      return std::nullopt;
  }
}

bool hasType(const platform::Value& value, StoredType type) {
  switch (type) {
    // A stored real number also counts as an integer setting; integerOf then truncates it, so 16.7
    // reads as 16.
    case StoredType::integer: return value.isInteger() || value.isReal();
    case StoredType::boolean: return value.isBool();
    case StoredType::text: return value.isString();
    case StoredType::dictionary: return value.isDictionary();
  }
  // Reached only for a value outside the enum's four cases.
  return false;
}

// The integer of a stored number: a real one is truncated toward zero, and
// one beyond the integers reads as 0.
std::int64_t integerOf(const platform::Value& value) {
  // A stored integer is returned as it is. Anything else is read as a real number, and 0.0 when it
  // is not one.
  if (auto i = value.asInteger()) return *i;
  const double d = value.asReal().value_or(0.0);
  if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) return 0;
  return static_cast<std::int64_t>(d);
}

}  // namespace

// The serial, written in decimal, is the device's identifying text: serial 42 gives "42".
Dummy::Dummy(std::uint32_t serialNumber) : Device(kClassName, std::to_string(serialNumber)) { serial = serialNumber; }

std::shared_ptr<Dummy> Dummy::init(std::int64_t aspectWidth, std::int64_t aspectHeight, std::int64_t multiplierStep,
                                   std::optional<std::uint32_t> serial, InitialConnection connection,
                                   const std::optional<std::string>& customName) {
  // The random range starts at 1, so a generated serial is never 0.
  const std::uint32_t serialNumber = serial ? *serial : platform::randomInRange(1, 0xFFFFFFFFu);
  // The constructor is private, so the object is made with new inside this member rather than with
  // make_shared.
  std::shared_ptr<Dummy> dummy(new Dummy(serialNumber));
  // Stored values win: only a missing (or 0) setting takes the given one.
  if (dummy->prefsInteger(PrefKey::aspectWidth) == 0)
    prefs().set(dummy->prefsKey(PrefKey::aspectWidth), std::max<std::int64_t>(aspectWidth, 1));
  // A term of 0 or below is stored as 1; for example, a height of -3 is written as 1.
  if (dummy->prefsInteger(PrefKey::aspectHeight) == 0)
    prefs().set(dummy->prefsKey(PrefKey::aspectHeight), std::max<std::int64_t>(aspectHeight, 1));
  // The step is written after both terms because defaultMultiplierStep reads the terms just
  // stored. A given step of 0 asks for that default.
  if (dummy->prefsInteger(PrefKey::multiplierStep) == 0)
    prefs().set(dummy->prefsKey(PrefKey::multiplierStep),
                multiplierStep != 0 ? multiplierStep : dummy->defaultMultiplierStep());
  const auto storedName = dummy->prefsString(PrefKey::customName);
  // The given name is written only when the stored name is missing or empty and the given one is
  // not empty.
  if ((!storedName || storedName->empty()) && customName && !customName->empty())
    prefs().set(dummy->prefsKey(PrefKey::customName), *customName);
  log("Dummy initialized with serial " + std::to_string(serialNumber));
  // Connecting comes last because connect reads the terms, step and name written above.
  switch (connection) {
    case InitialConnection::asStored:
      if (dummy->prefsBool(PrefKey::isConnected)) dummy->connect(Dummy::ConnectIf::always);
      break;
    case InitialConnection::connect:
      dummy->connect(Dummy::ConnectIf::always);
      break;
    case InitialConnection::disconnected:
      // Only the setting is written: a new dummy has no virtual display to drop.
      prefs().set(dummy->prefsKey(PrefKey::isConnected), false);
      break;
  }
  return dummy;
}

std::int64_t Dummy::defaultMultiplierStep() const {
  const std::int64_t width = std::max<std::int64_t>(prefsInteger(PrefKey::aspectWidth), 1);
  const std::int64_t height = std::max<std::int64_t>(prefsInteger(PrefKey::aspectHeight), 1);
  const std::int64_t larger = std::max(width, height);
  // Integer division. With 4:3 the larger term is 4, so base is 10 / 4 = 2, and the odd 3 doubles
  // it to 4. With 16:9, 16 is above 9, so base is 1, and the odd 9 doubles it to 2. With 20:20 the
  // result is 1.
  const std::int64_t base = larger > 9 ? 1 : 10 / larger;
  return (width % 2 != 0 || height % 2 != 0) ? base * 2 : base;
}

std::string Dummy::name() const {
  if (auto custom = prefsString(PrefKey::customName); custom && !custom->empty()) return *custom;
  // With no custom name and stored terms 16 and 9, this gives "Dummy 16:9".
  return "Dummy " + std::to_string(prefsInteger(PrefKey::aspectWidth)) + ":" +
         std::to_string(prefsInteger(PrefKey::aspectHeight));
}

std::string Dummy::displayedName() const {
  if (auto custom = prefsString(PrefKey::customDisplayedName); custom && !custom->empty()) return *custom;
  return name();
}

std::optional<platform::Image> Dummy::iconImage(std::uint8_t renderingMode,
                                                const std::vector<platform::Color>& paletteColors, double pointSize,
                                                double padding) const {
  const auto mode = static_cast<GUI::SymbolMode>(renderingMode);
  // When the custom symbol gives no image, the code falls through to the default paperclip symbol.
  if (auto custom = prefsString(PrefKey::customDisplayedImage); custom && !custom->empty())
    if (auto image = GUI::symbolImage(*custom, "", mode, {}, pointSize, padding)) return image;
  // Follows the stored "isConnected" setting, not whether virtualDisplay is set.
  const char* symbol = prefsBool(PrefKey::isConnected) ? "rectangle.and.paperclip" : "rectangle.dashed.and.paperclip";
  return GUI::symbolImage(symbol, "", mode, paletteColors, pointSize, padding);
}

std::map<std::string, std::string> Dummy::storedAssociationDictionary() const {
  std::map<std::string, std::string> out;
  auto stored = prefs().object(prefsKey(PrefKey::associatedDisplays));
  const platform::Dictionary* dictionary = stored ? stored->asDictionary() : nullptr;
  if (!dictionary) return out;
  for (const auto& [id, value] : *dictionary) {
    const std::string* text = value.asString();
    // A single value that is not text makes the whole stored dictionary read as empty.
    if (!text) return {};  // not a dictionary of texts: none at all
    out[id] = *text;
  }
  return out;
}

void Dummy::storeAssociationDictionary(const std::map<std::string, std::string>& associations) {
  platform::Dictionary dictionary;
  // Rewrites the whole stored dictionary from the map.
  for (const auto& [id, name] : associations) dictionary[id] = platform::Value(name);
  prefs().set(prefsKey(PrefKey::associatedDisplays), platform::Value(std::move(dictionary)));
}

void Dummy::associateDisplay(const Display& display) { associateDisplayById(display.prefsId(), display.name); }

void Dummy::associateDisplayById(const std::string& displayPrefsId, const std::string& displayName) {
  // Only the active storage mode is written; the other mode's keys stay as they are. Associating
  // the same prefsId again replaces its name.
  if (prefsBool(PrefKey::allowMultipleAssociatedDisplays)) {
    auto associations = storedAssociationDictionary();
    associations[displayPrefsId] = displayName;
    storeAssociationDictionary(associations);
    return;
  }
  prefs().set(prefsKey(PrefKey::associatedDisplayPrefsId), displayPrefsId);
  prefs().set(prefsKey(PrefKey::associatedDisplayName), displayName);
}

void Dummy::disassociateDisplay(const std::optional<std::string>& displayPrefsId) {
  // With no id, all three keys are removed whatever the current mode.
  if (!displayPrefsId) {
    for (auto key : {PrefKey::associatedDisplayPrefsId, PrefKey::associatedDisplayName, PrefKey::associatedDisplays})
      prefs().remove(prefsKey(key));
    return;
  }
  if (prefsBool(PrefKey::allowMultipleAssociatedDisplays)) {
    auto associations = storedAssociationDictionary();
    // An id that is not in the dictionary writes nothing.
    if (associations.erase(*displayPrefsId) == 0) return;
    storeAssociationDictionary(associations);
    return;
  }
  // The single pair is removed only when its stored id matches the one given.
  if (prefsString(PrefKey::associatedDisplayPrefsId).value_or("") != *displayPrefsId) return;
  prefs().remove(prefsKey(PrefKey::associatedDisplayPrefsId));
  prefs().remove(prefsKey(PrefKey::associatedDisplayName));
}

std::map<std::string, std::string> Dummy::associatedDisplays() const {
  if (prefsBool(PrefKey::allowMultipleAssociatedDisplays)) return storedAssociationDictionary();
  auto id = prefsString(PrefKey::associatedDisplayPrefsId);
  // An empty stored id counts as no association.
  if (!id || id->empty()) return {};
  // A missing name is given as "".
  return {{*id, prefsString(PrefKey::associatedDisplayName).value_or("")}};
}

bool Dummy::hasAssociatedDisplays() const { return !associatedDisplays().empty(); }

bool Dummy::prefsExists(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  // The typed check applies only to a known per-dummy key asked without a specific suffix. Every
  // other case goes to Device.
  const auto type = key && !specific ? storedType(*key) : std::nullopt;
  if (!type) return Device::prefsExists(key, specific);
  auto value = prefs().object(prefsKey(key));
  // A value of the wrong type counts as absent; for example, text stored under aspectWidth gives
  // false.
  return value && hasType(*value, *type);
}

std::int64_t Dummy::prefsInteger(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  if (!key || specific || storedType(*key) != StoredType::integer) return Device::prefsInteger(key, specific);
  auto value = prefs().object(prefsKey(key));
  // A missing value, or one of another type, reads as 0.
  return value && hasType(*value, StoredType::integer) ? integerOf(*value) : 0;
}

bool Dummy::prefsBool(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  if (!key || specific || storedType(*key) != StoredType::boolean) return Device::prefsBool(key, specific);
  auto value = prefs().object(prefsKey(key));
  // A value that is not a Boolean reads as false.
  return value && value->asBool().value_or(false);
}

std::optional<std::string> Dummy::prefsString(std::optional<PrefKey> key,
                                              std::optional<std::string_view> specific) const {
  if (!key || specific || storedType(*key) != StoredType::text) return Device::prefsString(key, specific);
  auto value = prefs().object(prefsKey(key));
  // A value that is not text reads as none, the same as a missing one.
  if (!value || !value->asString()) return std::nullopt;
  return *value->asString();
}

std::vector<std::shared_ptr<Dummy>> allDummies() {
  std::vector<std::shared_ptr<Dummy>> out;
  for (auto& device : devices())
    if (auto dummy = std::dynamic_pointer_cast<Dummy>(device)) out.push_back(dummy);
  return out;
}

std::shared_ptr<Dummy> dummyWithTag(std::int64_t tagNumber) {
  for (auto& dummy : allDummies())
    if (dummy->tagNumber == tagNumber) return dummy;
  return nullptr;
}

bool isHeldByAssociation(const Dummy& dummy) {
  return dummy.hasAssociatedDisplays() && !dummy.prefsBool(PrefKey::isDisableEnforceAssociatedConnect);
}

}  // namespace orvane
