/*
 * Maps each PrefKey to its stored name and back, from one macro list expanded twice: once into the
 * array of cases and once into their names, so position i in both describes the same key. rawValue
 * indexes the names by the key's integer, initRawValue looks a name up in a hash map built on
 * first use, and allCases hands out the case array.
 */
#include "base/pref_key.h"

#include <array>
#include <string>
#include <unordered_map>

namespace orvane {
namespace {

// The element type is spelled out: deducing it from some three hundred
// initialisers exceeds a compiler's limit on nested expressions.
constexpr PrefKey kPrefKeyList[] = {
#define ORVANE_PREF_KEY_CASE(name) PrefKey::name,
#define ORVANE_PREF_KEY_CASE_RAW(name, raw) PrefKey::name,
    ORVANE_PREF_KEY_LIST(ORVANE_PREF_KEY_CASE, ORVANE_PREF_KEY_CASE_RAW)
#undef ORVANE_PREF_KEY_CASE
#undef ORVANE_PREF_KEY_CASE_RAW
};
constexpr std::span<const PrefKey> kPrefKeys(kPrefKeyList);

constexpr std::array<std::string_view, kPrefKeys.size()> kPrefKeyRawValues = {
#define ORVANE_PREF_KEY_CASE(name) #name,
#define ORVANE_PREF_KEY_CASE_RAW(name, raw) raw,
    ORVANE_PREF_KEY_LIST(ORVANE_PREF_KEY_CASE, ORVANE_PREF_KEY_CASE_RAW)
#undef ORVANE_PREF_KEY_CASE
#undef ORVANE_PREF_KEY_CASE_RAW
};

const std::unordered_map<std::string_view, PrefKey>& keysByRawValue() {
  static const std::unordered_map<std::string_view, PrefKey> map = [] {
    std::unordered_map<std::string_view, PrefKey> m;
    // If two keys share a stored name, emplace keeps the first one in list order, so initRawValue
    // returns the earlier key.
    for (std::size_t i = 0; i < kPrefKeys.size(); ++i) m.emplace(kPrefKeyRawValues[i], kPrefKeys[i]);
    return m;
  }();
  return map;
}

}  // namespace

std::string_view rawValue(PrefKey key) {
  auto index = static_cast<std::size_t>(key);
  // The enum takes its values from the same list without explicit numbers, so a key's integer is
  // its position; a value outside the list gives an empty name.
  return index < kPrefKeyRawValues.size() ? kPrefKeyRawValues[index] : std::string_view();
}

template <>
std::optional<PrefKey> initRawValue<PrefKey>(std::string_view raw) {
  // The map is built once and kept, so later lookups only hash the name; an unknown name gives no
  // key.
  auto& map = keysByRawValue();
  auto it = map.find(raw);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

template <>
std::span<const PrefKey> allCases<PrefKey>() {
  return kPrefKeys;
}

}  // namespace orvane
