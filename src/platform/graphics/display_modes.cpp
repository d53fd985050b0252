/*
 * Answers mode queries about a simulated display from the shared window server's state, holding
 * its mutex for the whole lookup. The count, current-index and description calls address the
 * display's mode list by position. The refresh queries address a mode by its number through
 * `modeNumbered` and go through `queryableMode`, which also honours the display's
 * `refuseRefreshQueries` fault.
 */
#include "platform/graphics/display_modes.h"

#include "platform/graphics/detail/window_server.h"

namespace platform {

using graphics_detail::ModeRecord;
using graphics_detail::SimDisplay;
using graphics_detail::WindowServer;

GraphicsStatus displayModeCount(DisplayID id, std::int32_t& count) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  count = static_cast<std::int32_t>(d->modes.size());
  return GraphicsStatus::success;
}

GraphicsStatus currentDisplayModeIndex(DisplayID id, std::int32_t& index) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  if (!d) return GraphicsStatus::illegalArgument;
  index = static_cast<std::int32_t>(d->currentMode);
  return GraphicsStatus::success;
}

GraphicsStatus displayModeDescription(DisplayID id, std::int32_t index, std::span<std::uint8_t> buffer) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  // An index is valid only from 0 to count minus 1. With 3 modes, both -1 and 3 give
  // illegalArgument, and the buffer is left untouched.
  if (!d || index < 0 || static_cast<std::size_t>(index) >= d->modes.size()) return GraphicsStatus::illegalArgument;
  // The flag is true only at 90 or 270 degrees. A display at 180 degrees describes its modes
  // unturned.
  graphics_detail::encodeModeRecord(d->modes[static_cast<std::size_t>(index)], d->rotation == 90 || d->rotation == 270,
                                    buffer);
  return GraphicsStatus::success;
}

namespace {

// The mode with this number, unless the display is unknown, has no such mode
// or refuses refresh queries.
const ModeRecord* queryableMode(const WindowServer& s, DisplayID id, std::uint32_t number) {
  const SimDisplay* d = s.find(id);
  if (!d || d->faults.refuseRefreshQueries) return nullptr;
  return d->modeNumbered(number);
}

}  // namespace

bool displayModeIsProMotion(DisplayID id, std::uint32_t modeNumber) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const ModeRecord* m = queryableMode(s, id, modeNumber);
  return m && m->proMotion;
}

bool displayModeIsVariableRefresh(DisplayID id, std::uint32_t modeNumber) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const ModeRecord* m = queryableMode(s, id, modeNumber);
  // A ProMotion mode counts as variable even when its minimum rate is 0. Otherwise, only a
  // positive minimum rate makes a mode variable.
  return m && (m->proMotion || m->minimumRefreshRate > 0);
}

GraphicsStatus displayModeMinimumRefreshRate(DisplayID id, std::uint32_t modeNumber, float& rate) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(id);
  // This is checked before `queryableMode` so that a refusing display answers failure and not the
  // illegalArgument that the null from `queryableMode` would give. An unknown display or mode
  // number falls through to illegalArgument.
  if (d && d->faults.refuseRefreshQueries) return GraphicsStatus::failure;
  const ModeRecord* m = queryableMode(s, id, modeNumber);
  if (!m) return GraphicsStatus::illegalArgument;
  rate = static_cast<float>(m->minimumRefreshRate);
  return GraphicsStatus::success;
}

}  // namespace platform
