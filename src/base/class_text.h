// The class text that per-device and per-controller settings keys carry.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The module that qualifies every class name of the app.
inline constexpr std::string_view kModuleName = "Orvane";

// The qualified name of the app's class `className` ("Orvane.Display") with
// every occurrence of the bundle name replaced by the bundle's legacy name
// ("Quillet.Display"). Settings written by earlier versions live under this
// text, so each class passes its own fixed name and nothing else.
std::string classText(std::string_view className);

// `text` with every occurrence of `from` replaced by `to`, scanning left to
// right over the original text; an empty `from` leaves it unchanged.
std::string replacingOccurrences(std::string_view text, std::string_view from, std::string_view to);

}  // namespace orvane
