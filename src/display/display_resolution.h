// One display mode as the window server reports it, and a saved favourite mode.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

struct DisplayResolution {
  std::int64_t displayModeNumber = 0;
  std::uint32_t width = 0;  // points
  std::uint32_t height = 0;
  std::uint32_t depth = 0;
  std::uint32_t rowBytes = 0;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t bitsPerSample = 0;  // 13 and above are stored as 8
  std::uint32_t samplesPerPixel = 0;
  std::uint32_t refreshRate = 0;  // whole Hz; a reported 0 is stored as 60
  std::uint32_t horizontalResolution = 0;
  std::uint32_t verticalResolution = 0;
  std::uint32_t length = 0;
  std::uint32_t fixPtRefreshRate = 0;  // 16.16 fixed point
  std::uint32_t ioModeInfoFlags = 0;
  std::int32_t ioDisplayModeNumber = 0;
  std::uint32_t pixelsWide = 0;
  std::uint32_t pixelsHigh = 0;
  bool isNativeBased = false;  // the mode is safe for the display
  bool hiDPI = false;
  bool isActive = false;
  std::string refreshString;
  bool isVRR = false;
  std::uint32_t minRefreshRate = 0;
  bool isInvalid = false;
  bool isNative = false;
  bool isDefault = false;
};

struct DisplayResolutionFavorite {
  DisplayResolution resolution;
  // True: a current mode matches in every respect; false: only in size, rate and HiDPI state, or none.
  std::optional<bool> perfectMatch;
  // The mode to switch to; empty when no current mode matches.
  std::optional<std::int64_t> actionableDisplayNumber;
};

// One stop of the resolution slider.
struct DisplayResolutionSlider {
  DisplayResolution resolution;
  std::optional<std::string> text;    // "Favorite k", "Current", "Default" or "Native"
  std::optional<std::string> letter;  // k, "C", "D" or "N"
  bool isFavorite = false;
  bool matchesActive = false;
};

// Bits of a mode's IOKit mode-information flags the app reads.
inline constexpr std::uint32_t kModeFlagSafe = 0x2;
inline constexpr std::uint32_t kModeFlagDefault = 0x4;
inline constexpr std::uint32_t kModeFlagNative = 0x2000000;

// Size of one mode description the window server fills.
inline constexpr std::size_t kModeDescriptionLength = 216;

// Decodes one mode description (little-endian fields; a shorter buffer reads
// as zeros beyond its end). Bits per sample of 13 or more become 8, a refresh
// rate of 0 becomes 60 (minRefreshRate keeps the value as read), and the refresh
// text is the plain one (no ProMotion or variable-refresh form). isActive is false.
DisplayResolution decodeDisplayResolution(std::span<const std::uint8_t> description);

// The plain refresh text of a mode: "60Hz" when the fixed-point rate agrees
// with the whole rate (or is at most 1), else the fixed-point rate to two
// decimals ("59.94Hz", "60.0Hz" for 59.999).
std::string refreshText(std::uint32_t refreshRate, std::uint32_t fixPtRefreshRate);

// A mode table walked as a list: (mode number, mode) pairs.
using ResolutionEntry = std::pair<std::int64_t, DisplayResolution>;
using ResolutionList = std::vector<ResolutionEntry>;

}  // namespace orvane
