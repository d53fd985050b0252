// Gamma transfer-table stand-in (CoreGraphics and ColorSync): each display's
// red, green and blue tables of output levels from 0 to 1.
#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics/display_types.h"

namespace platform {

// The number of samples the display's tables hold (0: they cannot be read).
std::uint32_t displayGammaTableCapacity(DisplayID display);
// Copies the display's tables into the three spans; `sampleCount` gets the
// number of entries written to each: the table's own size, or the smallest
// span's size when that is less (the table is then resampled to fit).
GraphicsStatus displayTransferTables(DisplayID display, std::span<float> red, std::span<float> green,
                                     std::span<float> blue, std::uint32_t& sampleCount);
// Sets the display's tables from the first `sampleCount` entries of each span
// (resampled to the display's size, levels limited to 0 ... 1).
GraphicsStatus setDisplayTransferTables(DisplayID display, std::uint32_t sampleCount, std::span<const float> red,
                                        std::span<const float> green, std::span<const float> blue);
// Gives every display its ColorSync tables back (the identity ramp).
void restoreColorSyncSettings();

}  // namespace platform
