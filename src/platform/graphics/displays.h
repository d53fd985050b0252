// CoreGraphics display-query stand-in: the online and active display lists, the
// main display, identity numbers, UUIDs, bounds, rotation and mirror sets.
// Coordinates are global display coordinates: the main display's top-left
// corner is (0, 0), x grows to the right and y downwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

struct DisplayList {
  GraphicsStatus status = GraphicsStatus::success;
  std::vector<DisplayID> displays;  // the main display first; empty on failure
};

// At most `maxDisplays` of the displays that are connected, the main display
// first; more displays may exist than fit. A display disabled by a
// configuration is still listed (and reports itself offline).
DisplayList onlineDisplayList(std::uint32_t maxDisplays);
// At most `maxDisplays` of the displays that can be drawn to: online, awake and
// not the target of a hardware mirror set.
DisplayList activeDisplayList(std::uint32_t maxDisplays);
// The display whose top-left corner is (0, 0); kNoDisplay when none is online.
DisplayID mainDisplayID();

bool displayIsOnline(DisplayID display);
bool displayIsActive(DisplayID display);
bool displayIsAsleep(DisplayID display);
bool displayIsBuiltin(DisplayID display);
bool displayIsMain(DisplayID display);

// The EDID-derived identity numbers: 0xFFFFFFFF for an unknown vendor or model,
// 0 for no serial number (and for an unknown display's serial and unit).
std::uint32_t displayVendorNumber(DisplayID display);
std::uint32_t displayModelNumber(DisplayID display);
std::uint32_t displaySerialNumber(DisplayID display);
std::uint32_t displayUnitNumber(DisplayID display);

// The display's UUID as the uppercase canonical text; empty when it has none.
std::optional<std::string> displayUUID(DisplayID display);

// The display's rectangle in global coordinates, in points (its current mode,
// turned by its rotation); all zero for an unknown or disabled display.
Rect displayBounds(DisplayID display);
// The rotation in degrees (0, 90, 180 or 270).
double displayRotation(DisplayID display);

// The display this one mirrors, kNoDisplay when it mirrors none.
DisplayID displayMirrorsDisplay(DisplayID display);
// Whether the display is the source or a target of a mirror set (hardware or software).
bool displayIsInMirrorSet(DisplayID display);
// Whether the display is the source or a target of a hardware mirror set.
bool displayIsInHardwareMirrorSet(DisplayID display);
// The source of the display's hardware mirror set; the display itself otherwise.
DisplayID displayPrimaryDisplay(DisplayID display);

}  // namespace platform
