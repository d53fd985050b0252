// IOKit graphics-types stand-in: the detailed timing record of a display mode
// (IODetailedTimingInformationV2), as an EDID detailed timing descriptor fills it.
#pragma once

#include <cstdint>

namespace platform {

// Every field starts at zero, and the defaulted == compares all fields member by member, so two
// records that differ in any field, scaler flags included, are unequal.
struct DetailedTimingInformation {
  std::uint32_t scalerFlags = 0;
  std::uint32_t horizontalScaled = 0;
  std::uint32_t verticalScaled = 0;
  std::uint32_t signalConfig = 0;
  std::uint32_t signalLevels = 0;
  std::uint64_t pixelClock = 0;
  std::uint64_t minPixelClock = 0;
  std::uint64_t maxPixelClock = 0;
  std::uint32_t horizontalActive = 0;
  // As in an EDID detailed timing descriptor, blanking spans the whole interval after the active
  // pixels, so a line's total is active plus blanking; the sync offset and the pulse width fall
  // inside it.
  std::uint32_t horizontalBlanking = 0;
  std::uint32_t horizontalSyncOffset = 0;
  std::uint32_t horizontalSyncPulseWidth = 0;
  std::uint32_t verticalActive = 0;
  std::uint32_t verticalBlanking = 0;
  std::uint32_t verticalSyncOffset = 0;
  std::uint32_t verticalSyncPulseWidth = 0;
  std::uint32_t horizontalBorderLeft = 0;
  std::uint32_t horizontalBorderRight = 0;
  std::uint32_t verticalBorderTop = 0;
  std::uint32_t verticalBorderBottom = 0;
  std::uint32_t horizontalSyncConfig = 0;
  std::uint32_t horizontalSyncLevel = 0;
  std::uint32_t verticalSyncConfig = 0;
  std::uint32_t verticalSyncLevel = 0;
  std::uint32_t numLinks = 0;
  bool operator==(const DetailedTimingInformation&) const = default;
};

}  // namespace platform
