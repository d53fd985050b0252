// Private display-mode stand-in: the window server's mode list of a display
// (count, current index, one fixed-size description per mode) and SkyLight's
// ProMotion and variable-refresh queries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/display_types.h"

namespace platform {

// Layout of one mode description: 216 bytes, every field little-endian, 32 bits
// wide (unsigned unless said otherwise). Bytes not listed are zero.
namespace ModeDescriptionLayout {
inline constexpr std::size_t length = 216;
inline constexpr std::size_t modeNumber = 0;
inline constexpr std::size_t flags = 4;               // the window server's own flags (zero here)
inline constexpr std::size_t width = 8;               // points
inline constexpr std::size_t height = 12;
inline constexpr std::size_t depth = 16;              // bytes per pixel
inline constexpr std::size_t rowBytes = 20;
inline constexpr std::size_t bitsPerPixel = 24;
inline constexpr std::size_t bitsPerSample = 28;
inline constexpr std::size_t samplesPerPixel = 32;
inline constexpr std::size_t refreshRate = 36;        // whole Hz (0 for a panel that reports none)
inline constexpr std::size_t horizontalResolution = 40;  // dots per inch
inline constexpr std::size_t verticalResolution = 44;
inline constexpr std::size_t recordLength = 184;      // the description's own length (216)
inline constexpr std::size_t fixedPointRefresh = 188; // 16.16 fixed point
inline constexpr std::size_t ioFlags = 192;           // IOKit mode flags, see ModeFlag
inline constexpr std::size_t ioDisplayModeNumber = 196;  // signed
inline constexpr std::size_t pixelsWide = 200;
inline constexpr std::size_t pixelsHigh = 204;
inline constexpr std::size_t scale = 208;             // 32-bit IEEE float: the backing scale factor
}  // namespace ModeDescriptionLayout

// Bits of a mode's IOKit flags.
namespace ModeFlag {
inline constexpr std::uint32_t valid = 0x1;
inline constexpr std::uint32_t safe = 0x2;
inline constexpr std::uint32_t isDefault = 0x4;
inline constexpr std::uint32_t native = 0x2000000;
}  // namespace ModeFlag

// The number of modes of the display.
GraphicsStatus displayModeCount(DisplayID display, std::int32_t& count);
// The index (into the mode list) of the display's current mode.
GraphicsStatus currentDisplayModeIndex(DisplayID display, std::int32_t& index);
// Fills `buffer` with the description of the mode at `index`: the layout above,
// cut to the buffer's size, zeros beyond 216 bytes. A rotated display (90 or
// 270 degrees) describes its modes turned (width and height exchanged).
GraphicsStatus displayModeDescription(DisplayID display, std::int32_t index, std::span<std::uint8_t> buffer);

// Whether the mode (by number) is a ProMotion mode of the display.
bool displayModeIsProMotion(DisplayID display, std::uint32_t modeNumber);
// Whether the mode (by number) has a variable refresh rate.
bool displayModeIsVariableRefresh(DisplayID display, std::uint32_t modeNumber);
// The lowest refresh rate of a variable-refresh mode; 0 for a fixed-rate mode.
GraphicsStatus displayModeMinimumRefreshRate(DisplayID display, std::uint32_t modeNumber, float& rate);

}  // namespace platform
