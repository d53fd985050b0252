/*
 * Expands the control list twice, once into enum cases and once into their names, so index i of
 * both arrays describes the same control. rawValue indexes the names by the enum's number, and
 * initRawValue searches the names to find the matching case.
 */
#include "base/control.h"

#include <array>

namespace orvane {
namespace {

constexpr std::array kControls = {
#define ORVANE_CONTROL_CASE(name) Control::name,
    ORVANE_CONTROL_LIST(ORVANE_CONTROL_CASE)
#undef ORVANE_CONTROL_CASE
};

constexpr std::array<std::string_view, kControls.size()> kRawValues = {
#define ORVANE_CONTROL_CASE(name) #name,
    ORVANE_CONTROL_LIST(ORVANE_CONTROL_CASE)
#undef ORVANE_CONTROL_CASE
};

}  // namespace

std::string_view rawValue(Control control) {
  auto index = static_cast<std::size_t>(control);
  // A value outside the list, such as one cast from a bad integer, gives an empty view.
  return index < kRawValues.size() ? kRawValues[index] : std::string_view();
}

template <>
std::optional<Control> initRawValue<Control>(std::string_view raw) {
  // Few enough cases for a straight walk.
  for (std::size_t i = 0; i < kRawValues.size(); ++i)
    if (kRawValues[i] == raw) return kControls[i];
  return std::nullopt;
}

template <>
std::span<const Control> allCases<Control>() {
  // The span refers to the static array, so it stays valid for the whole run.
  return kControls;
}

}  // namespace orvane
