// Window-level stand-in: the levels of the window server's window layers that
// the system places its windows at. Higher levels are in front.
#pragma once

#include <cstdint>

namespace platform {

namespace WindowLevel {
inline constexpr std::int32_t normal = 0;
inline constexpr std::int32_t floating = 3;
inline constexpr std::int32_t modalPanel = 8;
inline constexpr std::int32_t mainMenu = 24;
inline constexpr std::int32_t status = 25;
inline constexpr std::int32_t statusBar = status;
inline constexpr std::int32_t popUpMenu = 101;
inline constexpr std::int32_t screenSaver = 1000;
// The level of the window that shields every display (above everything else).
inline constexpr std::int32_t shielding = 2147483630;
}  // namespace WindowLevel

// The shielding window level.
inline std::int32_t shieldingWindowLevel() { return WindowLevel::shielding; }

}  // namespace platform
