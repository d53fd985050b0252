// AppKit appearance stand-in (NSAppearance): the named appearances a view,
// window or the whole application may be given, inherited down the view tree.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class AppearanceName { aqua, darkAqua, vibrantLight, vibrantDark };

inline bool isDarkAppearance(AppearanceName name) {
  return name == AppearanceName::darkAqua || name == AppearanceName::vibrantDark;
}

inline const char* appearanceText(AppearanceName name) {
  switch (name) {
    case AppearanceName::aqua: return "aqua";
    case AppearanceName::darkAqua: return "darkAqua";
    case AppearanceName::vibrantLight: return "vibrantLight";
    case AppearanceName::vibrantDark: return "vibrantDark";
  }
  return "aqua";
}

inline std::optional<AppearanceName> appearanceNamed(const std::string& text) {
  for (auto n : {AppearanceName::aqua, AppearanceName::darkAqua, AppearanceName::vibrantLight, AppearanceName::vibrantDark})
    if (text == appearanceText(n)) return n;
  return std::nullopt;
}

}  // namespace platform
