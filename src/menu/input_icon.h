// The connector kinds a monitor input can be shown with. The raw value of each
// is the name of the app's image for that connector, so an input's icon is
// stored and passed around as that text and turned back into an image by name.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "base/enum_cases.h"

namespace orvane {

// Two values are equal when their raw values are; a value hashes as its raw value.
enum class InputIcon { DisplayPort, HDMI, USBC, VGA, DVI, RCA, SVideo, Tuner, none };

// The image name: "input_hdmi" for HDMI, "input_component" for RCA (the
// component-video connector), "" for none.
std::string_view rawValue(InputIcon icon);

// The case whose image name is exactly `raw` (case-sensitive; "" gives none);
// empty for any other text.
template <>
std::optional<InputIcon> initRawValue<InputIcon>(std::string_view raw);
// The nine cases, DisplayPort first and none last.
template <>
std::span<const InputIcon> allCases<InputIcon>();

// Equality by raw value.
inline bool inputIconsEqual(InputIcon a, InputIcon b) { return rawValue(a) == rawValue(b); }

}  // namespace orvane

template <>
struct std::hash<orvane::InputIcon> {
  std::size_t operator()(orvane::InputIcon icon) const noexcept { return std::hash<std::string_view>()(orvane::rawValue(icon)); }
};
