/*
 * Builds a display's info dictionary from the shared window server state, read under its mutex, in
 * one of two views selected by an index. The fixed description fields go in first, then any JSON
 * extras from the description, then that view's edits. Each layer overwrites keys set by the ones
 * before it.
 */
#include "platform/graphics/display_info.h"

#include <nlohmann/json.hpp>

#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

namespace {

// Integers become int64 and other numbers double. Null, arrays and objects all become a dictionary
// that keeps only an object's string-valued members.
Value fromJSON(const nlohmann::json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  if (j.is_number_integer() || j.is_number_unsigned()) return Value(j.get<std::int64_t>());
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  Dictionary d;
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.value().is_string()) d[it.key()] = Value(it.value().get<std::string>());
  return Value(std::move(d));
}

std::optional<Dictionary> infoDictionary(DisplayID id, std::size_t which) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  // The index picks both the availability flag and the edit list: 0 gives the CoreDisplay view, 1
  // the SkyLight one.
  if (!d || !d->infoAvailable[which]) return std::nullopt;
  const auto& desc = d->description;
  Dictionary info;
  if (!desc.productName.empty()) {
    Dictionary names;
    for (auto& [language, name] : desc.productName) names[language] = Value(name);
    info[DisplayInfoKey::productName] = Value(std::move(names));
  }
  // A vendor or model equal to 0xFFFFFFFF, or a serial of 0, leaves that key out.
  if (desc.vendor != 0xFFFFFFFF) info[DisplayInfoKey::vendorID] = Value(desc.vendor);
  if (desc.model != 0xFFFFFFFF) info[DisplayInfoKey::productID] = Value(desc.model);
  if (desc.serial != 0) info[DisplayInfoKey::serialNumber] = Value(desc.serial);
  info[DisplayInfoKey::isAirPlay] = Value(desc.kind == machine::DisplayKind::airPlay);
  info[DisplayInfoKey::supportsRotation] = Value(desc.canRotate);
  info[DisplayInfoKey::supportsUnderscan] = Value(desc.underscanSupported);
  info[DisplayInfoKey::isTV] = Value(desc.kind == machine::DisplayKind::television);
  if (!desc.edid.empty()) info[DisplayInfoKey::edid] = Value(Data(desc.edid));
  if (desc.info)
    for (auto it = desc.info->begin(); it != desc.info->end(); ++it) info[it.key()] = fromJSON(it.value());
  // Edits come last: a present value replaces the key, and an empty one erases it even when the
  // description set it.
  for (auto& [key, value] : d->infoEdits[which]) {
    if (value)
      info[key] = *value;
    else
      info.erase(key);
  }
  return info;
}

}  // namespace

std::optional<Dictionary> coreDisplayInfoDictionary(DisplayID id) { return infoDictionary(id, 0); }
std::optional<Dictionary> skyLightInfoDictionary(DisplayID id) { return infoDictionary(id, 1); }

}  // namespace platform
