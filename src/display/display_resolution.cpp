/*
 * Turns the window server's binary mode description into a DisplayResolution and builds the mode's
 * plain refresh text. decodeDisplayResolution reads every field through read32 at a fixed offset
 * and normalises bits per sample, the refresh rate and the scale. refreshText then compares the
 * whole-Hz rate with the 16.16 fixed-point rate to choose between "60Hz" and a two-decimal form
 * produced by shortestFloatText.
 */
#include "display/display_resolution.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace orvane {
namespace {

// Builds the value little-endian. Any byte at or past the span's end counts as 0, so a truncated
// description yields zero or partial fields and never reads out of bounds.
std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (offset + i < bytes.size()) v |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return v;
}

// The shortest decimal text that reads back as the same float, always with a
// fraction ("60.0", "59.94").
std::string shortestFloatText(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // A whole float such as 60 comes back from to_chars as "60". It has no '.', exponent or 'n' (as
  // in "inf" or "nan"), so ".0" is appended to give "60.0".
  if (text.find_first_of(".en") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string refreshText(std::uint32_t refreshRate, std::uint32_t fixPtRefreshRate) {
  // The arithmetic stays in 32-bit floats, as the window server's own texts do.
  const float fix = static_cast<float>(fixPtRefreshRate >> 16) + static_cast<float>(fixPtRefreshRate & 0xFFFF) / 65536.0f;
  const float hundredths = fix * 100.0f;
  // The whole rate wins when it equals the truncated hundredths. For example, a fixed rate of 60.0
  // gives 6000 == 60*100, so the text is "60Hz". A fixed rate of 59.94 gives 5994 != 6000, so the
  // text is "59.94Hz".
  if (fix <= 1.0f || static_cast<std::int64_t>(refreshRate) * 100 == static_cast<std::int64_t>(hundredths))
    return std::to_string(refreshRate) + "Hz";
  return shortestFloatText(std::round(hundredths) / 100.0f) + "Hz";
}

DisplayResolution decodeDisplayResolution(std::span<const std::uint8_t> d) {
  DisplayResolution r;
  r.displayModeNumber = read32(d, 0);
  r.width = read32(d, 8);
  r.height = read32(d, 12);
  r.depth = read32(d, 16);
  r.rowBytes = read32(d, 20);
  r.bitsPerPixel = read32(d, 24);
  r.bitsPerSample = read32(d, 28);
  if (r.bitsPerSample >= 13) r.bitsPerSample = 8;
  r.samplesPerPixel = read32(d, 32);
  const std::uint32_t reportedRefresh = read32(d, 36);
  r.refreshRate = reportedRefresh == 0 ? 60 : reportedRefresh;
  r.minRefreshRate = reportedRefresh;
  r.horizontalResolution = read32(d, 40);
  r.verticalResolution = read32(d, 44);
  r.length = read32(d, 184);
  r.fixPtRefreshRate = read32(d, 188);
  r.ioModeInfoFlags = read32(d, 192);
  r.ioDisplayModeNumber = static_cast<std::int32_t>(read32(d, 196));
  r.pixelsWide = read32(d, 200);
  r.pixelsHigh = read32(d, 204);
  const std::uint32_t scaleBits = read32(d, 208);
  float scale = 0;
  // Reinterprets the field's 32 bits as an IEEE float. This is not a numeric conversion.
  std::memcpy(&scale, &scaleBits, sizeof scale);
  // A scale that is not a finite number counts as low resolution.
  r.hiDPI = std::isfinite(scale) && std::trunc(scale) >= 2.0f;
  r.isNativeBased = (r.ioModeInfoFlags & kModeFlagSafe) != 0;
  r.isNative = (r.ioModeInfoFlags & kModeFlagNative) != 0;
  r.isDefault = (r.ioModeInfoFlags & kModeFlagDefault) != 0;
  r.refreshString = refreshText(r.refreshRate, r.fixPtRefreshRate);
  return r;
}

}  // namespace orvane
