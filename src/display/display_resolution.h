// One display mode as the window server reports it, and a saved favourite mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

}  // namespace orvane
