// The adjustable controls of a device; the key of every controller map.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/control_list.h"
#include "base/enum_cases.h"

namespace orvane {

// Two controls are equal when they are the same case (their raw values are the case names).
enum class Control : std::uint8_t {
#define ORVANE_CONTROL_CASE(name) name,
  ORVANE_CONTROL_LIST(ORVANE_CONTROL_CASE)
#undef ORVANE_CONTROL_CASE
};

// The control's name ("combinedBrightness").
std::string_view rawValue(Control control);
inline std::string describe(Control control) { return std::string(rawValue(control)); }

template <>
std::optional<Control> initRawValue<Control>(std::string_view raw);
template <>
std::span<const Control> allCases<Control>();

}  // namespace orvane
