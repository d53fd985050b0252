/*
 * Reads and writes each simulated display's red, green and blue gamma tables in the shared
 * window-server state, holding its mutex for the whole call. A read resamples the stored table to
 * the smallest of the table and the three caller spans. A write resamples the caller's first
 * `sampleCount` entries to the display's own size and clamps levels to 0 ... 1. The red table's
 * size stands for all three, and an empty one means the tables are unavailable. Writes mark the
 * system as the last writer; a ColorSync restore sets every display to an identity ramp.
 */
#include "platform/graphics/gamma.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

std::uint32_t displayGammaTableCapacity(DisplayID id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  return d ? static_cast<std::uint32_t>(d->red.size()) : 0;
}

GraphicsStatus displayTransferTables(DisplayID id, std::span<float> red, std::span<float> green, std::span<float> blue,
                                     std::uint32_t& sampleCount) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // Cleared first, so every failing return reports zero entries written.
  sampleCount = 0;
  const SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  if (d->red.empty() || d->faults.failGammaRead) return GraphicsStatus::failure;
  // Example: a 256-entry table with spans of 1024, 1024 and 512 gives 256; a 1024-entry table with
  // 256-entry spans is resampled down to 256. An empty span gives 0, but only after the failure
  // checks above.
  const std::size_t count = std::min({d->red.size(), red.size(), green.size(), blue.size()});
  if (count == 0) return GraphicsStatus::illegalArgument;
  auto copy = [count](const std::vector<float>& from, std::span<float> to) {
    auto t = graphics_detail::resample(from, count);
    std::copy(t.begin(), t.end(), to.begin());
  };
  copy(d->red, red);
  copy(d->green, green);
  copy(d->blue, blue);
  // A forced count replaces what is reported, even though `count` entries were written.
  sampleCount = d->forcedGammaSampleCount.value_or(static_cast<std::uint32_t>(count));
  return GraphicsStatus::success;
}

GraphicsStatus setDisplayTransferTables(DisplayID id, std::uint32_t sampleCount, std::span<const float> red,
                                        std::span<const float> green, std::span<const float> blue) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  SimDisplay* d = s.find(id);
  // The count must fit the tables handed over: the call never reads past them.
  if (!d || sampleCount == 0 || sampleCount > red.size() || sampleCount > green.size() || sampleCount > blue.size())
    return GraphicsStatus::illegalArgument;
  // Non-finite input is rejected before the display's tables are checked, so it yields
  // illegalArgument even on a display that has none.
  for (auto table : {red, green, blue})
    for (std::size_t i = 0; i < sampleCount; ++i)
      if (!std::isfinite(table[i])) return GraphicsStatus::illegalArgument;
  if (d->red.empty() || d->faults.refuseGammaWrite) return GraphicsStatus::failure;
  auto stored = [&](std::span<const float> from) {
    // Example: a `sampleCount` of 3 is stretched to the display's 256 entries before clamping.
    auto table = graphics_detail::resample(from.first(sampleCount), d->red.size());
    for (float& v : table) v = std::clamp(v, 0.0f, 1.0f);
    return table;
  };
  s.replaceGammaTables(*d, stored(red), stored(green), stored(blue));
  d->gammaWriter = sim::GammaWriter::system;
  ++d->systemGammaWrites;
  return GraphicsStatus::success;
}

void restoreColorSyncSettings() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  for (auto& d : s.displays) {
    const auto identity = graphics_detail::identityRamp(d.red.size());
    s.replaceGammaTables(d, identity, identity, identity);
    d.gammaWriter = sim::GammaWriter::colorSync;
  }
  // Counted once per call, not once per display.
  ++s.colorSyncRestores;
}

}  // namespace platform
