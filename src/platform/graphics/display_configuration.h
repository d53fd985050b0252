// CoreGraphics display-configuration stand-in: transactions that move, mirror,
// switch the mode of and enable displays (with SkyLight's private mode and
// enable calls), and the display-reconfiguration callback.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/display_types.h"

namespace platform {

// A handle on an open configuration transaction.
struct ConfigurationRef {
  std::uint64_t id = 0;
};

// How long a completed configuration lasts.
enum class ConfigureOption { forAppOnly, forSession, permanently };

// Opens a transaction; nothing changes until it is completed.
GraphicsStatus beginConfiguration(ConfigurationRef& config);
// Places the display's top-left corner at (x, y) in global coordinates.
GraphicsStatus configureDisplayOrigin(ConfigurationRef config, DisplayID display, std::int32_t x, std::int32_t y);
// Makes `display` mirror `source`; kNoDisplay as the source ends the display's
// mirroring (for a source, the whole mirror set's).
GraphicsStatus configureDisplayMirrorOfDisplay(ConfigurationRef config, DisplayID display, DisplayID source);
// Switches the display to the mode with this number (private mode call).
GraphicsStatus configureDisplayMode(ConfigurationRef config, DisplayID display, std::uint32_t modeNumber);
// Enables or disables the display; a disabled display stays listed but offline.
GraphicsStatus configureDisplayEnabled(ConfigurationRef config, DisplayID display, bool enabled);
// Applies every change at once (synchronously): the queries, the mode list
// included, answer with the new state as soon as it returns. The
// reconfiguration callbacks and the screen-parameters notification follow
// asynchronously on the main queue. The window server may refuse the whole
// transaction (failure, nothing changes). The handle is spent either way.
GraphicsStatus completeConfiguration(ConfigurationRef config, ConfigureOption option);
// Drops the transaction without changing anything.
GraphicsStatus cancelConfiguration(ConfigurationRef config);

// What changed for a display in a reconfiguration (bits of the callback's flags).
namespace ReconfigurationFlag {
inline constexpr std::uint32_t beginConfiguration = 1u << 0;  // sent first, before the change flags
inline constexpr std::uint32_t moved = 1u << 1;
inline constexpr std::uint32_t setMain = 1u << 2;
inline constexpr std::uint32_t setMode = 1u << 3;
inline constexpr std::uint32_t added = 1u << 4;
inline constexpr std::uint32_t removed = 1u << 5;
inline constexpr std::uint32_t enabled = 1u << 8;
inline constexpr std::uint32_t disabled = 1u << 9;
inline constexpr std::uint32_t mirror = 1u << 10;
inline constexpr std::uint32_t unMirror = 1u << 11;
inline constexpr std::uint32_t desktopShapeChanged = 1u << 12;
}  // namespace ReconfigurationFlag

using ReconfigurationCallback = std::function<void(DisplayID display, std::uint32_t flags)>;
using ReconfigurationCallbackToken = std::uint64_t;

// Calls `callback` on the main queue for every display a reconfiguration
// touches: once with beginConfiguration, then once with what changed.
ReconfigurationCallbackToken registerReconfigurationCallback(ReconfigurationCallback callback);
// Stops the callback (calls already queued for it are dropped); illegalArgument for an unknown token.
GraphicsStatus removeReconfigurationCallback(ReconfigurationCallbackToken token);

}  // namespace platform
