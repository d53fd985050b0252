// The private mode list: 216-byte descriptions decoded byte by byte, turned
// modes of rotated displays, and the refresh-rate queries.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/graphics/display_modes.h"
#include "platform/graphics/display_settings.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

// Each test boots the fixture file it needs on a fresh machine.
class GraphicsModes : public orvane_test::FreshMachine {
 protected:
  void boot(const std::string& fixture) { bootMachineFile(fixture); }
};

// The fields as a reader of the description decodes them, written out by hand
// from the byte layout (not from the platform's own constants).
struct Decoded {
  // The member order must match the positional initializers in DescriptionsRoundTripFieldByField.
  // The defaulted operator== compares every member, scale included.
  std::uint32_t number, width, height, depth, rowBytes, bitsPerPixel, bitsPerSample, samplesPerPixel, refresh,
      hResolution, vResolution, length, fixedRefresh, ioFlags;
  std::int32_t ioModeNumber;
  std::uint32_t pixelsWide, pixelsHigh;
  float scale;
  bool operator==(const Decoded&) const = default;
};

// Builds a little-endian 32-bit word. Only the top byte is cast to unsigned before shifting,
// because shifting a promoted int by 24 can overflow. For example, bytes C0 06 00 00 give 0x6C0 =
// 1728.
std::uint32_t le32(const std::uint8_t* b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Offsets 4 to 7, 48 to 183 and 212 to 215 are not decoded here; the round-trip test checks
// separately that they are zero.
Decoded decode(const std::array<std::uint8_t, 216>& b) {
  Decoded d{};
  d.number = le32(b.data(), 0);
  d.width = le32(b.data(), 8);
  d.height = le32(b.data(), 12);
  d.depth = le32(b.data(), 16);
  d.rowBytes = le32(b.data(), 20);
  d.bitsPerPixel = le32(b.data(), 24);
  d.bitsPerSample = le32(b.data(), 28);
  d.samplesPerPixel = le32(b.data(), 32);
  d.refresh = le32(b.data(), 36);
  d.hResolution = le32(b.data(), 40);
  d.vResolution = le32(b.data(), 44);
  d.length = le32(b.data(), 184);
  d.fixedRefresh = le32(b.data(), 188);
  d.ioFlags = le32(b.data(), 192);
  // The mode number is the one signed field of the layout.
  d.ioModeNumber = static_cast<std::int32_t>(le32(b.data(), 196));
  d.pixelsWide = le32(b.data(), 200);
  d.pixelsHigh = le32(b.data(), 204);
  std::uint32_t bits = le32(b.data(), 208);
  // memcpy reinterprets the four bytes as a float's bit pattern, so the exact comparison with
  // literals such as 2.0f holds.
  std::memcpy(&d.scale, &bits, 4);
  return d;
}

// The buffer is filled with 0xAA first, so any byte the call leaves unwritten shows up as nonzero
// in the zero checks. EXPECT is used because gtest's ASSERT cannot return from a function with a
// return value.
std::array<std::uint8_t, 216> description(DisplayID display, int index) {
  std::array<std::uint8_t, 216> buffer;
  buffer.fill(0xAA);
  EXPECT_EQ(displayModeDescription(display, index, buffer), GraphicsStatus::success);
  return buffer;
}

TEST_F(GraphicsModes, DescriptionsRoundTripFieldByField) {
  boot("quirks.json");
  struct Case {
    const char* name;
    DisplayID display;
    int index;
    Decoded expected;
  };
  // In the first case, 1728 x 1117 points at scale 2 give 3456 x 2234 pixels, and rowBytes is 3456
  // pixels times 4 bytes. fixedRefresh is 120 in 16.16 fixed point (120 << 16). The third case's
  // 3932094 lies just under 60 << 16 = 3932160, and its 8-byte pixels give 3024 * 8.
  const std::vector<Case> cases = {
      {"HiDPI at 120 Hz, default", 1, 0,
       {1, 1728, 1117, 4, 3456 * 4, 32, 8, 3, 120, 144, 144, 216, 120u << 16, 0x7, 0x1000, 3456, 2234, 2.0f}},
      {"native panel without a refresh rate", 1, 1,
       {2, 3456, 2234, 4, 3456 * 4, 32, 8, 3, 0, 72, 72, 216, 0, 0x2000003, 0x1001, 3456, 2234, 1.0f}},
      {"16 bits per sample, just under 60 Hz, not safe", 1, 2,
       {3, 1512, 982, 8, 3024 * 8, 64, 16, 3, 60, 144, 144, 216, 3932094, 0x1, 0x1002, 3024, 1964, 2.0f}},
      {"pinned number and flags", 7, 0,
       {40, 1920, 1080, 4, 1920 * 4, 32, 8, 3, 144, 72, 72, 216, 144u << 16, 0x2000007, 0x1000, 1920, 1080, 1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = description(c.display, c.index);
    EXPECT_EQ(decode(bytes), c.expected);
    // The bytes no field uses are zero.
    for (std::size_t i : {4, 5, 6, 7, 212, 213, 214, 215}) EXPECT_EQ(bytes[i], 0) << "byte " << i;
    // The whole span between offset 48 and the trailing fields at 184 must also be zero.
    for (std::size_t i = 48; i < 184; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
  }
}

// Display 1 has three modes, so only indexes 0 to 2 are valid; index 3, index -1 and the unknown
// display 55 are refused.
TEST_F(GraphicsModes, ListCountCurrentIndexAndBufferSizes) {
  boot("quirks.json");
  std::int32_t count = 0, current = -1;
  ASSERT_EQ(displayModeCount(1, count), GraphicsStatus::success);
  ASSERT_EQ(currentDisplayModeIndex(1, current), GraphicsStatus::success);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(displayModeCount(55, count), GraphicsStatus::illegalArgument);
  std::array<std::uint8_t, 216> buffer{};
  EXPECT_EQ(displayModeDescription(1, 3, buffer), GraphicsStatus::illegalArgument);
  EXPECT_EQ(displayModeDescription(1, -1, buffer), GraphicsStatus::illegalArgument);

  // A short buffer gets the start of the record; a long one zeros past 216.
  std::vector<std::uint8_t> shortBuffer(12, 0xAA), longBuffer(300, 0xAA);
  // The 12-byte buffer gets the first 12 bytes of the record, enough to read the width at offset
  // 8.
  ASSERT_EQ(displayModeDescription(1, 0, shortBuffer), GraphicsStatus::success);
  ASSERT_EQ(displayModeDescription(1, 0, longBuffer), GraphicsStatus::success);
  EXPECT_EQ(le32(shortBuffer.data(), 8), 1728u);
  EXPECT_EQ(le32(longBuffer.data(), 200), 3456u);
  for (std::size_t i = 216; i < longBuffer.size(); ++i) EXPECT_EQ(longBuffer[i], 0) << i;
}

// At 270 degrees both the point and pixel dimensions swap, and rowBytes follows the turned pixel
// width: 2880 * 4.
TEST_F(GraphicsModes, ARotatedDisplayDescribesItsModesTurned) {
  boot("three_displays.json");
  ASSERT_EQ(setDisplayRotation(2, 270), GraphicsStatus::success);
  auto d = decode(description(2, 1));  // 2560 x 1440 HiDPI
  EXPECT_EQ(d.width, 1440u);
  EXPECT_EQ(d.height, 2560u);
  EXPECT_EQ(d.pixelsWide, 2880u);
  EXPECT_EQ(d.pixelsHigh, 5120u);
  EXPECT_EQ(d.rowBytes, 2880u * 4);
}

TEST_F(GraphicsModes, ProMotionAndVariableRefreshAnswersAndRefusals) {
  boot("quirks.json");
  float rate = -1;
  // These queries take mode numbers, not indexes. Number 1 of display 1 is the mode at index 0,
  // number 2 is at index 1, and display 7's mode is number 40.
  EXPECT_TRUE(displayModeIsProMotion(1, 1));
  EXPECT_TRUE(displayModeIsVariableRefresh(1, 1));
  ASSERT_EQ(displayModeMinimumRefreshRate(1, 1, rate), GraphicsStatus::success);
  EXPECT_EQ(rate, 24.0f);
  // A mode of the same display that pins itself to a fixed rate.
  EXPECT_FALSE(displayModeIsProMotion(1, 2));
  EXPECT_FALSE(displayModeIsVariableRefresh(1, 2));
  ASSERT_EQ(displayModeMinimumRefreshRate(1, 2, rate), GraphicsStatus::success);
  // A mode without variable refresh still answers with success, with a minimum rate of 0.
  EXPECT_EQ(rate, 0.0f);
  // Variable refresh without ProMotion.
  EXPECT_FALSE(displayModeIsProMotion(7, 40));
  EXPECT_TRUE(displayModeIsVariableRefresh(7, 40));
  ASSERT_EQ(displayModeMinimumRefreshRate(7, 40, rate), GraphicsStatus::success);
  EXPECT_EQ(rate, 48.0f);
  // Unknown mode numbers (indexes are not numbers).
  EXPECT_FALSE(displayModeIsVariableRefresh(7, 0));
  // Display 7 has no mode numbered 0, so the call is refused with illegalArgument.
  EXPECT_EQ(displayModeMinimumRefreshRate(7, 0, rate), GraphicsStatus::illegalArgument);

  sim::DisplayFaults faults;
  faults.refuseRefreshQueries = true;
  // While refresh queries are refused, both boolean queries answer false and the rate query
  // returns failure, not illegalArgument.
  ASSERT_TRUE(sim::setDisplayFaults(1, faults));
  EXPECT_FALSE(displayModeIsProMotion(1, 1));
  EXPECT_FALSE(displayModeIsVariableRefresh(1, 1));
  EXPECT_EQ(displayModeMinimumRefreshRate(1, 1, rate), GraphicsStatus::failure);
}

}  // namespace
