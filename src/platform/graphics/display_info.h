// Display-information stand-in: the info dictionaries that CoreDisplay and
// SkyLight give for a display (product names, identity numbers, capabilities).
#pragma once

#include <optional>

#include "platform/core/value.h"
#include "platform/graphics/display_types.h"

namespace platform {

// Keys the dictionaries may hold.
namespace DisplayInfoKey {
inline constexpr const char* productName = "DisplayProductName";  // dictionary: language -> name
inline constexpr const char* vendorID = "DisplayVendorID";
inline constexpr const char* productID = "DisplayProductID";
inline constexpr const char* serialNumber = "DisplaySerialNumber";
inline constexpr const char* isVirtualDevice = "kCGDisplayIsVirtualDevice";
inline constexpr const char* isAirPlay = "kCGDisplayIsAirPlay";
inline constexpr const char* supportsRotation = "kCGDisplaySupportsRotation";
inline constexpr const char* supportsUnderscan = "DisplaySupportsUnderscan";
inline constexpr const char* isTV = "DisplayIsTV";
inline constexpr const char* edid = "IODisplayEDID";  // data
}  // namespace DisplayInfoKey

// CoreDisplay's info dictionary of the display; empty when it gives none.
std::optional<Dictionary> coreDisplayInfoDictionary(DisplayID display);
// SkyLight's copy of the display's info dictionary; empty when it gives none.
std::optional<Dictionary> skyLightInfoDictionary(DisplayID display);

}  // namespace platform
