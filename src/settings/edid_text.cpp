/*
 * Renders EDID bytes as text in the layout a stored format number selects. hexByte is the shared
 * upper-case hexadecimal formatting that each layout builds on. formatEDIDData casts the number to
 * EDIDDataFormat and hands the bytes to the matching layout helper.
 */
#include "settings/edid_text.h"

#include <cstdio>

#include "platform/core/base64.h"

namespace orvane {

// The 24-byte buffer holds the up to 16 hexadecimal digits of any 64-bit value plus the
// terminator, so offsets of any size print in full.
std::string hexByte(std::uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%02llX", static_cast<unsigned long long>(value));
  return buffer;
}

namespace {

std::string hexLines(const platform::Data& data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // A newline goes before every 16th byte except the first; a space follows every byte that does
    // not end a line, so 3 bytes give "00 01 02 " with a trailing space.
    if (i % 16 == 0 && i != 0) out += "\n";
    out += hexByte(data[i]);
    if ((i + 1) % 16 != 0) out += " ";
  }
  return out;
}

std::string cArray(const platform::Data& data) {
  std::string out = "{";
  int counter = 1;
  for (std::uint8_t byte : data) {
    // Because the counter starts at 1 and is checked before each byte, a line holds 12 bytes and
    // the 13th byte opens the next one.
    if (counter > 12) {
      out += "\n";
      counter = 1;
    }
    out += "0x" + hexByte(byte) + ", ";
    ++counter;
  }
  // Drops the ", " after the last byte; empty data skips this and yields "{}".
  if (!data.empty()) out.resize(out.size() - 2);
  return out + "}";
}

std::string hexEditor(const platform::Data& data) {
  std::string out = "     ";
  for (int column = 0; column < 16; ++column) {
    out += hexByte(static_cast<std::uint64_t>(column)) + " ";
    if ((column + 1) % 4 == 0) out += " ";
  }
  out += "\n     -----------  -----------  -----------  -----------";
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Each 16-byte row starts on a new line with its offset, e.g. i = 16 gives "10 | ".
    if (i % 16 == 0) out += "\n" + hexByte(i) + " | ";
    out += hexByte(data[i]);
    // A byte that ends a group of four gets an extra space, which together with the usual
    // separator widens the gap between groups.
    if ((i + 1) % 4 == 0) out += " ";
    if ((i + 1) % 16 != 0) out += " ";
    // After 64 bytes this newline, followed by the next row's own "\n", leaves an empty line
    // between blocks.
    if ((i + 1) % 64 == 0) out += "\n";
  }
  return out;
}

}  // namespace

std::string formatEDIDData(const platform::Data& data, std::int64_t format) {
  switch (static_cast<EDIDDataFormat>(format)) {
    case EDIDDataFormat::hex:
      return hexLines(data);
    case EDIDDataFormat::cArray:
      return cArray(data);
    case EDIDDataFormat::hexEditor:
      return hexEditor(data);
    case EDIDDataFormat::lengthOnly:
      return "EDID data is available - " + std::to_string(data.size()) + " bytes";
    case EDIDDataFormat::base64:
      // Base64 and any unlisted format number both reach the encodeBase64 call after the switch.
      break;
  }
  return platform::encodeBase64(data);
}

}  // namespace orvane
