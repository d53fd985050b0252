// Event-state stand-in: NSEvent's current modifier flags and mouse location.
#pragma once

#include <cstdint>

namespace platform {

// Device-independent modifier flag bits, as AppKit gives them.
namespace ModifierFlag {
inline constexpr std::uint64_t capsLock = 1ull << 16;
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
inline constexpr std::uint64_t numericPad = 1ull << 21;
inline constexpr std::uint64_t help = 1ull << 22;
inline constexpr std::uint64_t function = 1ull << 23;
inline constexpr std::uint64_t deviceIndependentMask = 0xffff0000ull;
}  // namespace ModifierFlag

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// The modifier keys held now (device-independent bits only).
std::uint64_t currentModifierFlags();
// The mouse position in AppKit screen coordinates (origin bottom-left of the main screen, y up).
Point mouseLocation();

}  // namespace platform
