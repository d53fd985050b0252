// The text views of EDID bytes that the Displays pane offers: Base64, plain
// hexadecimal, a C array, a hex editor's layout, or only the length.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/value.h"

namespace orvane {

// Upper-case hexadecimal with at least two digits ("0A", "FF", "1F4"): a byte
// of the EDID views, and the identity numbers of the Displays pane.
std::string hexByte(std::uint64_t value);

// The stored value of a view setting ("displayEDIDFormat"); any value not
// listed shows as Base64.
enum class EDIDDataFormat : std::int64_t { base64 = 0, hex = 1, cArray = 2, hexEditor = 3, lengthOnly = 10 };

// The bytes as the view `format` shows them:
//   base64      one line of standard, padded Base64;
//   hex         16 bytes a line, "%02X" separated by spaces, no space at a
//               line's end (the last line of a short buffer keeps one);
//   cArray      "{0x00, 0xFF, ...}" with 12 bytes a line;
//   hexEditor   a column header and a dashed line, then rows of 16 bytes
//               after their offset ("00 | "), grouped by four, with an empty
//               line after every 64 bytes;
//   lengthOnly  "EDID data is available - N bytes".
std::string formatEDIDData(const platform::Data& data, std::int64_t format);

}  // namespace orvane
