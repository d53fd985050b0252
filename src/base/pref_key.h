// The names of every setting the app keeps in its settings store.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/enum_cases.h"
#include "base/pref_key_list.h"

namespace orvane {

enum class PrefKey : std::uint16_t {
#define ORVANE_PREF_KEY_CASE(name) name,
#define ORVANE_PREF_KEY_CASE_RAW(name, raw) name,
  ORVANE_PREF_KEY_LIST(ORVANE_PREF_KEY_CASE, ORVANE_PREF_KEY_CASE_RAW)
#undef ORVANE_PREF_KEY_CASE
#undef ORVANE_PREF_KEY_CASE_RAW
};

// The key's stored name ("hideMenuIcon").
std::string_view rawValue(PrefKey key);
inline std::string describe(PrefKey key) { return std::string(rawValue(key)); }

template <>
std::optional<PrefKey> initRawValue<PrefKey>(std::string_view raw);
template <>
std::span<const PrefKey> allCases<PrefKey>();

}  // namespace orvane
