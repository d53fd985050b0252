// Decoding the window server's mode descriptions, refresh texts and the orders
// of a mode list, from crafted records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "display/display_resolution.h"
#include "display/resolution_order.h"

using namespace orvane;

namespace {

// Builds a mode description one field at a time over a zero-filled buffer of
// kModeDescriptionLength bytes, so a test sets only the fields it checks and every other field
// decodes from zeros.
struct Record {
  std::array<std::uint8_t, kModeDescriptionLength> bytes{};
  // Writes v little-endian at offset, lowest byte first: put(8, 1920) stores 0x80 0x07 0x00 0x00
  // in bytes 8 to 11, the same bytes the short record below spells out by hand. It returns the
  // record so that calls chain.
  Record& put(std::size_t offset, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return *this;
  }
  // Stores the float's bit pattern rather than a converted integer, so 2.0f, 1.99f, NaN and
  // infinity reach the decoder at offset 208 exactly as given.
  Record& scale(float s) {
    std::uint32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    return put(208, bits);
  }
  DisplayResolution decode() const { return decodeDisplayResolution(bytes); }
};

// Converts hertz to 16.16 fixed point, rounding to nearest: 60 gives 3932160, and 59.94 gives
// lround(3928227.84) = 3928228.
std::uint32_t fixedPoint(double hz) { return static_cast<std::uint32_t>(std::lround(hz * 65536.0)); }

TEST(ModeDescription, EveryFieldIsReadFromItsOffset) {
  Record r;
  // Offset 196 gets 0xFFFFFFFE, so the assertion on ioDisplayModeNumber shows that field is read
  // as signed and comes out as -2.
  r.put(0, 17).put(4, 0xDEADBEEF).put(8, 1920).put(12, 1080).put(16, 4).put(20, 15360).put(24, 32).put(28, 10)
      .put(32, 3).put(36, 60).put(40, 144).put(44, 144).put(184, 216).put(188, fixedPoint(60)).put(192, 0x2000007)
      .put(196, 0xFFFFFFFE).put(200, 3840).put(204, 2160).scale(2.0f);
  const DisplayResolution m = r.decode();
  EXPECT_EQ(m.displayModeNumber, 17);
  EXPECT_EQ(m.width, 1920u);
  EXPECT_EQ(m.height, 1080u);
  EXPECT_EQ(m.depth, 4u);
  EXPECT_EQ(m.rowBytes, 15360u);
  EXPECT_EQ(m.bitsPerPixel, 32u);
  EXPECT_EQ(m.bitsPerSample, 10u);
  EXPECT_EQ(m.samplesPerPixel, 3u);
  EXPECT_EQ(m.refreshRate, 60u);
  EXPECT_EQ(m.horizontalResolution, 144u);
  EXPECT_EQ(m.verticalResolution, 144u);
  EXPECT_EQ(m.length, 216u);
  EXPECT_EQ(m.fixPtRefreshRate, fixedPoint(60));
  EXPECT_EQ(m.ioModeInfoFlags, 0x2000007u);
  EXPECT_EQ(m.ioDisplayModeNumber, -2);
  EXPECT_EQ(m.pixelsWide, 3840u);
  EXPECT_EQ(m.pixelsHigh, 2160u);
  EXPECT_TRUE(m.hiDPI);
  EXPECT_TRUE(m.isNativeBased);
  EXPECT_TRUE(m.isNative);
  EXPECT_TRUE(m.isDefault);
  EXPECT_FALSE(m.isActive || m.isVRR || m.isInvalid);
}

struct RefreshCase {
  std::uint32_t refreshRate;
  std::uint32_t fixPt;
  const char* text;
  std::uint32_t storedRate;
  std::uint32_t minRefreshRate;
};

TEST(ModeDescription, RefreshTextsAndTheZeroRate) {
  // In these rows the text follows the fixed-point rate whenever it is above 1, so the row with 24
  // and 23.976 still reads 23.98Hz. The stored refreshRate follows the integer field, except that
  // a zero becomes 60 while minRefreshRate keeps the zero.
  const RefreshCase cases[] = {
      {59, fixedPoint(59.94), "59.94Hz", 59, 59},
      {60, fixedPoint(60.0), "60Hz", 60, 60},
      {60, fixedPoint(59.999), "60.0Hz", 60, 60},
      {23, fixedPoint(23.976), "23.98Hz", 23, 23},
      {24, fixedPoint(23.976), "23.98Hz", 24, 24},
      {0, 0, "60Hz", 60, 0},                   // no rate at all: 60, the text of the whole rate
      {60, fixedPoint(1.0), "60Hz", 60, 60},   // a fixed-point rate of at most 1 is not believed
      {50, fixedPoint(50.0), "50Hz", 50, 50},
      {120, fixedPoint(119.88), "119.88Hz", 120, 120},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh all-zero record, so only offsets 36 and 188 differ between
    // rows.
    const auto m = Record().put(36, c.refreshRate).put(188, c.fixPt).decode();
    EXPECT_EQ(m.refreshString, c.text) << c.refreshRate << " " << c.fixPt;
    EXPECT_EQ(m.refreshRate, c.storedRate) << c.text;
    EXPECT_EQ(m.minRefreshRate, c.minRefreshRate) << c.text;
  }
}

TEST(ModeDescription, DepthAndScaleNormalisations) {
  // A bitsPerSample of 13 or 16 comes out as 8, while 12 is kept as it is.
  EXPECT_EQ(Record().put(28, 16).decode().bitsPerSample, 8u);
  EXPECT_EQ(Record().put(28, 13).decode().bitsPerSample, 8u);
  EXPECT_EQ(Record().put(28, 12).decode().bitsPerSample, 12u);
  // A scale of 2.5 marks the mode HiDPI; 1.99, NaN and infinity do not.
  EXPECT_TRUE(Record().scale(2.5f).decode().hiDPI);
  EXPECT_FALSE(Record().scale(1.99f).decode().hiDPI);
  EXPECT_FALSE(Record().scale(std::numeric_limits<float>::quiet_NaN()).decode().hiDPI);
  EXPECT_FALSE(Record().scale(std::numeric_limits<float>::infinity()).decode().hiDPI);
  // A short buffer reads as zeros beyond its end.
  std::array<std::uint8_t, 12> shortRecord{5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x07, 0, 0};
  // The array is 12 bytes long: bytes 0 to 3 hold 5 and bytes 8 to 11 hold 1920 little-endian, so
  // the height at offset 12 lies wholly past the end.
  const auto m = decodeDisplayResolution(shortRecord);
  EXPECT_EQ(m.displayModeNumber, 5);
  EXPECT_EQ(m.width, 1920u);
  EXPECT_EQ(m.height, 0u);
}

// Pairs a mode number with a resolution that sets only the number, size and HiDPI flag the orders
// compare.
ResolutionEntry entry(std::int64_t number, std::uint32_t w, std::uint32_t h, bool hiDPI) {
  DisplayResolution r;
  r.displayModeNumber = number;
  r.width = w;
  r.height = h;
  r.hiDPI = hiDPI;
  return {number, r};
}

// Keeps only each entry's mode number, so an order can be compared as a plain list.
std::vector<std::int64_t> numbers(const ResolutionList& list) {
  std::vector<std::int64_t> out;
  for (auto& e : list) out.push_back(e.first);
  return out;
}

TEST(ResolutionOrder, SliderSizeAndHiDPIFirstOrdersAreStableCompositions) {
  const ResolutionList list = {entry(1, 1920, 1080, false), entry(2, 1280, 720, true), entry(3, 1920, 1080, true),
                               entry(4, 1920, 1200, false), entry(5, 1280, 800, false), entry(6, 1280, 720, false),
                               entry(7, 1920, 1080, false)};
  // Ascending width, then height, HiDPI first; equal modes keep their order (1 before 7).
  EXPECT_EQ(numbers(sliderOrder(list)), (std::vector<std::int64_t>{2, 6, 5, 3, 1, 7, 4}));
  // sizeOrder compares width and height only, so the three 1920 x 1080 modes keep their list order
  // 1, 3, 7 whatever their HiDPI flag.
  EXPECT_EQ(numbers(sizeOrder(list)), (std::vector<std::int64_t>{2, 6, 5, 1, 3, 7, 4}));
  // The HiDPI modes 2 and 3 come first in list order, then 1, 4, 5, 6, 7, also in list order, with
  // size ignored.
  EXPECT_EQ(numbers(hiDPIFirstOrder(list)), (std::vector<std::int64_t>{2, 3, 1, 4, 5, 6, 7}));
}

}  // namespace
