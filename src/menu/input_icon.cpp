/*
 * Maps each input connector to its image name through one table. Both directions scan that table
 * in order, and the case list is built from it at compile time, so the table's order is the order
 * of allCases.
 */
#include "menu/input_icon.h"

#include <array>
#include <utility>

namespace orvane {
namespace {

// Names must be distinct for the reverse lookup to be exact; the empty name makes "" parse as
// none.
constexpr std::array<std::pair<InputIcon, std::string_view>, 9> kIcons = {{
    {InputIcon::DisplayPort, "input_displayport"},
    {InputIcon::HDMI, "input_hdmi"},
    {InputIcon::USBC, "input_usbc"},
    {InputIcon::VGA, "input_vga"},
    {InputIcon::DVI, "input_dvi"},
    {InputIcon::RCA, "input_component"},
    {InputIcon::SVideo, "input_svideo"},
    {InputIcon::Tuner, "input_tuner"},
    {InputIcon::none, ""},
}};

// Built from kIcons so the case list and the name table cannot disagree.
constexpr std::array<InputIcon, kIcons.size()> kCases = [] {
  std::array<InputIcon, kIcons.size()> cases{};
  for (std::size_t i = 0; i < kIcons.size(); ++i) cases[i] = kIcons[i].first;
  return cases;
}();

}  // namespace

std::string_view rawValue(InputIcon icon) {
  for (const auto& [value, raw] : kIcons)
    if (value == icon) return raw;
  // An empty view for a value not in the table.
  return {};
}

template <>
std::optional<InputIcon> initRawValue<InputIcon>(std::string_view raw) {
  for (const auto& [value, name] : kIcons)
    if (name == raw) return value;
  return std::nullopt;
}

template <>
std::span<const InputIcon> allCases<InputIcon>() {
  return kCases;
}

}  // namespace orvane
