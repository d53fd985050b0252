// The EDID parser on crafted base blocks and on the monitors of the default machine.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "display/edid_parser.h"
#include "platform/sim/machine.h"
#include "support/results.h"
#include "support/test_paths.h"

using namespace orvane;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A valid base block with `changes` (offset -> byte) and its checksum fixed.
Bytes block(const std::map<std::size_t, std::uint8_t>& changes = {}, std::size_t size = 128) {
  // Starts zero-filled and sets bytes 1 to 6 to 0xFF, giving the fixed 00 FF FF FF FF FF FF 00
  // header with bytes 0 and 7 left at zero.
  Bytes b(size, 0);
  for (std::size_t i = 1; i < 7; ++i) b[i] = 0xFF;
  // Changes go in before the sum is taken, so every crafted block stays valid; a change at offset
  // 127 would be overwritten.
  for (auto [at, value] : changes) b[at] = value;
  unsigned sum = 0;
  // Sums bytes 0 to 126 and sets byte 127 so that the first 128 bytes add up to a multiple of 256.
  // The bare header sums to 6 x 255 = 1530, and 1530 % 256 = 250, so byte 127 is 6. The outer %
  // 256 turns a sum that is already a multiple into 0 rather than 256. Bytes after 127 are not
  // covered.
  for (std::size_t i = 0; i < 127; ++i) sum += b[i];
  b[127] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
  return b;
}

TEST(EDIDParser, CreationChecksLengthHeaderAndSum) {
  EXPECT_TRUE(EDIDParser::make(block()));
  Bytes shortBlock = block();
  // A block of 127 bytes is refused.
  shortBlock.pop_back();
  EXPECT_FALSE(EDIDParser::make(shortBlock));
  Bytes header = block();
  header[3] = 0xFE;
  header[127] += 1;  // the sum stays 0
  EXPECT_FALSE(EDIDParser::make(header));
  Bytes sum = block();
  // Only the sum is wrong here, with the header intact.
  sum[127] += 1;
  EXPECT_FALSE(EDIDParser::make(sum));

  // 256 bytes: the sum covers the base block only; extensions come from byte 126.
  Bytes whole = block({{126, 1}}, 256);
  // Byte 200 belongs to the extension and is changed after the sum was set, so the block must
  // still be accepted.
  whole[200] = 0x55;
  auto parser = EDIDParser::make(whole);
  ASSERT_TRUE(parser);
  EXPECT_EQ(parser->checksum.get(), 0);
  EXPECT_EQ(parser->extensions.get(), 1);
  EXPECT_EQ(parser->rawValue.size(), 256u);
}

TEST(EDIDParser, IdentificationSizeAndGamma) {
  // Bytes 8 and 9 form 0x0443 big-endian, whose three five-bit groups 1, 2, 3 are the letters ABC.
  // Bytes 10 and 11 give the product code 0x1234 and bytes 12 to 15 the serial number, both
  // little-endian. Then come week 7, year 1990 + 33 = 2023, version 1 and revision 4, a size of 60
  // x 34 cm, and gamma (120 + 100) / 100 = 2.20.
  auto p = EDIDParser::make(block({{8, 0x04}, {9, 0x43}, {10, 0x34}, {11, 0x12}, {12, 0x78}, {13, 0x56}, {14, 0x34},
                                   {15, 0x12}, {16, 7}, {17, 33}, {18, 1}, {19, 4}, {21, 60}, {22, 34}, {23, 120}}));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->header.get(), 0x00FFFFFFFFFFFF00ull);
  EXPECT_EQ(p->manufacturerId.get(), 0x0443);
  EXPECT_EQ(p->manufacturerString(), "ABC");
  EXPECT_EQ(p->productCode.get(), 0x1234);
  EXPECT_EQ(p->serialNumber.get(), 0x12345678u);
  EXPECT_EQ(p->week.get(), 7);
  EXPECT_EQ(p->year.get(), 2023);
  EXPECT_EQ(p->versionString(), "1.4");
  EXPECT_EQ(p->screenWidth.get(), 60);
  EXPECT_EQ(p->screenHeight.get(), 34);
  // Both size bytes are nonzero, so they are sizes and there is no aspect ratio.
  EXPECT_FALSE(p->aspectRatio.get());
  EXPECT_FLOAT_EQ(p->gamma.get(), 2.20f);
  EXPECT_FLOAT_EQ(EDIDParser::make(block({{23, 200}}))->gamma.get(), 2.99f);
  // One size byte 0: the other is an aspect ratio, and the sizes are empty.
  auto landscape = EDIDParser::make(block({{21, 79}}));
  EXPECT_FALSE(landscape->screenHeight.get());
  EXPECT_FLOAT_EQ(*landscape->aspectRatio.get(), 1.78f);
  // A value set from outside replaces the decoded one.
  p->week.set(9);
  EXPECT_EQ(p->week.get(), 9);
  // modify works on the value currently held, 2023, and stores 2024.
  p->year.modify([](std::int64_t& y) { y += 1; });
  EXPECT_EQ(p->year.get(), 2024);
}

TEST(EDIDParser, VideoInputAndFeatureBytes) {
  using Digital = EDIDParser::VideoInputDefinition::Digital;
  using Analog = EDIDParser::VideoInputDefinition::Analog;
  using Features = EDIDParser::FeatureSupport;
  // 0xA5 has bit 7 set, so the input is digital; bits 6 to 4 (010) give 8 bits per primary, and
  // bits 3 to 0 (0101) give DisplayPort. 0xFA sets bits 7 to 5, the three power modes, and bits 4
  // and 3 (11), the widest encoding set. It clears bit 2 (sRGB) and bit 0 (continuous frequency)
  // and sets bit 1 (preferred timing).
  auto digital = EDIDParser::make(block({{20, 0xA5}, {24, 0xFA}}));
  const Digital* d = digital->videoInputDefinition.get().digital();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->colorBitDepth.kind, edid::ColorBitDepth::Kind::bitsPerPrimaryColor);
  EXPECT_EQ(d->colorBitDepth.bitsPerPrimaryColor, 8);
  EXPECT_EQ(d->digitalVideoInterfaceStandardSupported, Digital::DigitalVideoInterfaceStandardSupported::displayPort);
  Features f = digital->features.get();
  EXPECT_TRUE(f.standbyModeSupported && f.suspendModeSupported && f.veryLowPowerModeSupported);
  EXPECT_EQ(f.supportedColorEncodingFormat, Features::SupportedColorEncodingFormat::rgb444AndYCrCb444AndYCrCb422);
  // For a digital input, bits 4 and 3 are read as the encoding format, so no colour type is given.
  EXPECT_FALSE(f.displayColorType);
  EXPECT_TRUE(f.preferredTimingModeIncludesNativePixelFormatAndPreferredRefreshRateOfDisplayDevice);
  EXPECT_FALSE(f.srgbStandardIsDefaultColorSpace || f.displayIsContinuousFrequency);

  // 0x5E clears bit 7, so the input is analog. Bits 6 and 5 (10) give levels of 1.0 and 0.4, bit 4
  // gives blank-to-black setup, bits 3 to 1 give the three sync kinds, and bit 0 clear means no
  // serration. The same 0xFA now yields a colour type from bits 4 and 3 (11, undefined) and no
  // encoding format.
  auto analog = EDIDParser::make(block({{20, 0x5E}, {24, 0xFA}}));
  const Analog* a = analog->videoInputDefinition.get().analog();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->signalLevel, (Analog::SignalLevel{1.0f, 0.4f}));
  EXPECT_EQ(a->videoSetup, Analog::VideoSetup::blankToBlackSetupOrPedestal);
  EXPECT_TRUE(a->separateSyncHorizontalAndVerticalSignalsSupported && a->compositeSyncSignalOnHorizontalSupported &&
              a->compositeSyncSignalOnGreenVideoSupported);
  EXPECT_FALSE(a->serrationOnVerticalSyncSupported);
  EXPECT_EQ(analog->features.get().displayColorType, Features::DisplayColorType::undefined);
  EXPECT_FALSE(analog->features.get().supportedColorEncodingFormat);

  // 0xF9 is digital with 111 in bits 6 to 4 and 1001 in bits 3 to 0, both outside the defined
  // values, so both decode as reserved.
  auto reserved = EDIDParser::make(block({{20, 0xF9}}));
  EXPECT_EQ(reserved->videoInputDefinition.get().digital()->colorBitDepth.kind, edid::ColorBitDepth::Kind::reserved);
  EXPECT_EQ(reserved->videoInputDefinition.get().digital()->digitalVideoInterfaceStandardSupported,
            Digital::DigitalVideoInterfaceStandardSupported::reserved);
}

TEST(EDIDParser, EstablishedAndStandardTimings) {
  // Byte 35 (0x21) sets bits 5 and 0, the third and eighth flags below. Byte 36 (0x04) sets bit 2,
  // and byte 37 (0x80) sets bit 7. Bytes 38 and 39 are a standard timing: (0xD1 + 31) x 8 = 1920
  // wide, 0xC0 gives aspect code 3 in bits 7 and 6 and 60 + 0 Hz in bits 5 to 0. The pair 0x01
  // 0x01 marks an unused slot.
  auto p = EDIDParser::make(block({{35, 0x21}, {36, 0x04}, {37, 0x80}, {38, 0xD1}, {39, 0xC0}, {40, 0x01}, {41, 0x01}}));
  const bool byte35[] = {p->timing720x400At70Hz.get(), p->timing720x400At88Hz.get(), p->timing640x480At60Hz.get(),
                         p->timing640x480At67Hz.get(), p->timing640x480At72Hz.get(), p->timing640x480At75Hz.get(),
                         p->timing800x600At56Hz.get(), p->timing800x600At60Hz.get()};
  EXPECT_EQ(std::vector<bool>(std::begin(byte35), std::end(byte35)),
            (std::vector<bool>{false, false, true, false, false, false, false, true}));
  EXPECT_TRUE(p->timing1024x768At72Hz.get());
  EXPECT_FALSE(p->timing1024x768At60Hz.get());
  EXPECT_TRUE(p->timing1152x870At75Hz.get());
  EXPECT_FALSE(p->timingModeA.get());
  const auto modes = p->standardDisplayModes.get();
  ASSERT_TRUE(modes[0]);
  EXPECT_EQ(*modes[0], (EDIDParser::StandardTimingInformation{0xD1, 3, 60}));  // 1920 wide, 16:9, 60 Hz
  EXPECT_FALSE(modes[1]);
}

TEST(EDIDParser, DescriptorsOfEachKind) {
  // Descriptors are 18 bytes each, from offsets 54, 72, 90 and 108. The timing's clock is 0x3A02 =
  // 14850, in 10 kHz units. Active width is 0x80 + 7 x 256 = 1920 and blanking 0x18 + 1 x 256 =
  // 280; active height is 0x38 + 4 x 256 = 1080, blanking 45. The image size is 0x58 + 2 x 256 =
  // 600 by 0x54 + 1 x 256 = 340. The other descriptors start with a zero clock, and their tag sits
  // at their offset 3, so byte 95 is bytes[5] of the third.
  std::map<std::size_t, std::uint8_t> bytes = {
      // A detailed timing: 148.5 MHz, 1920x1080, blanking 280/45, sync 88/44 and 4/5, 600x340 mm.
      {54, 0x02}, {55, 0x3A}, {56, 0x80}, {57, 0x18}, {58, 0x71}, {59, 0x38}, {60, 0x2D}, {61, 0x40}, {62, 0x58},
      {63, 0x2C}, {64, 0x45}, {65, 0x00}, {66, 0x58}, {67, 0x54}, {68, 0x21}, {69, 0x00}, {70, 0x00}, {71, 0x1E},
      // The display name "NAME", ended by a line feed and spaces.
      {75, 0xFC}, {77, 'N'}, {78, 'A'}, {79, 'M'}, {80, 'E'}, {81, 0x0A}, {82, ' '}, {83, ' '}, {84, ' '},
      {85, ' '}, {86, ' '}, {87, ' '}, {88, ' '}, {89, ' '},
      // Range limits, then a dummy descriptor.
      {93, 0xFD}, {95, 48}, {96, 144}, {111, 0x10}};
  auto p = EDIDParser::make(block(bytes));
  ASSERT_TRUE(p);
  const auto d = p->descriptors.get();
  using Kind = EDIDParser::Descriptor::Kind;
  ASSERT_EQ(d[0].kind, Kind::timing);
  const auto& t = d[0].timing;
  EXPECT_EQ(t.pixelClock, 14850u);
  EXPECT_EQ(t.horizontalActive, 1920u);
  EXPECT_EQ(t.horizontalBlanking, 280u);
  EXPECT_EQ(t.verticalActive, 1080u);
  EXPECT_EQ(t.verticalBlanking, 45u);
  EXPECT_EQ(t.horizontalSyncOffset, 88u);
  EXPECT_EQ(t.horizontalSyncPulseWidth, 44u);
  EXPECT_EQ(t.verticalSyncOffset, 4u);
  EXPECT_EQ(t.verticalSyncPulseWidth, 5u);
  EXPECT_EQ(t.horizontalScaled, 600u);
  EXPECT_EQ(t.verticalScaled, 340u);
  EXPECT_EQ(d[1].kind, Kind::displayName);
  EXPECT_EQ(d[1].text, "NAME");
  EXPECT_EQ(d[2].kind, Kind::rangeLimits);
  EXPECT_EQ(d[2].bytes[5], 48);
  EXPECT_EQ(d[3].kind, Kind::dummy);
}

// Each field of a detailed timing descriptor comes from its own bits: a row
// sets one bit field of a base descriptor (whose only byte is the pixel
// clock's low one) and names the one field of the timing record that follows
// it; every other field stays as in the base. The two-bit and four-bit fields
// are set in full, so a wrong shift or mask shows.
TEST(EDIDParser, EachFieldOfADetailedTimingComesFromItsOwnBits) {
  using Timing = platform::DetailedTimingInformation;
  // Prints every field of the record, defaults included, so a mismatch shows the whole record and
  // which field moved.
  auto describe = [](const Timing& t) {
    std::ostringstream out;
    out << "clock " << t.pixelClock << " min " << t.minPixelClock << " max " << t.maxPixelClock << ", h "
        << t.horizontalActive << "+" << t.horizontalBlanking << " sync " << t.horizontalSyncOffset << "/"
        << t.horizontalSyncPulseWidth << ", v " << t.verticalActive << "+" << t.verticalBlanking << " sync "
        << t.verticalSyncOffset << "/" << t.verticalSyncPulseWidth << ", image " << t.horizontalScaled << "x"
        << t.verticalScaled << ", borders " << t.horizontalBorderLeft << "/" << t.horizontalBorderRight << " "
        << t.verticalBorderTop << "/" << t.verticalBorderBottom << ", flags " << t.scalerFlags << " "
        << t.signalConfig << " " << t.signalLevels << " " << t.horizontalSyncConfig << " " << t.horizontalSyncLevel
        << " " << t.verticalSyncConfig << " " << t.verticalSyncLevel << " links " << t.numLinks;
    return out.str();
  };
  struct Case {
    const char* what;
    std::map<std::size_t, std::uint8_t> bytes;  // descriptor byte -> value, over the base
    std::function<void(Timing&)> change;        // the record's change from the base
  };
  // High bits sit above an 8-bit low byte, so the two-bit sync fields from byte 11 give 3 x 256
  // and the nibble fields give 15 x 256. The vertical sync fields are 4-bit, so byte 11's two bits
  // above them give 3 x 16.
  const Case cases[] = {
      {"the base: the pixel clock's low byte", {}, [](Timing&) {}},
      {"the pixel clock's high byte alone still makes a timing", {{0, 0x00}, {1, 0x3A}},
       [](Timing& t) { t.pixelClock = 0x3A00; }},
      {"horizontal active, low byte", {{2, 0x80}}, [](Timing& t) { t.horizontalActive = 0x80; }},
      {"horizontal active, high nibble of byte 4", {{4, 0xF0}}, [](Timing& t) { t.horizontalActive = 0xF00; }},
      {"horizontal blanking, low byte", {{3, 0x18}}, [](Timing& t) { t.horizontalBlanking = 0x18; }},
      {"horizontal blanking, low nibble of byte 4", {{4, 0x0F}}, [](Timing& t) { t.horizontalBlanking = 0xF00; }},
      {"vertical active, low byte", {{5, 0x38}}, [](Timing& t) { t.verticalActive = 0x38; }},
      {"vertical active, high nibble of byte 7", {{7, 0xF0}}, [](Timing& t) { t.verticalActive = 0xF00; }},
      {"vertical blanking, low byte", {{6, 0x2D}}, [](Timing& t) { t.verticalBlanking = 0x2D; }},
      {"vertical blanking, low nibble of byte 7", {{7, 0x0F}}, [](Timing& t) { t.verticalBlanking = 0xF00; }},
      {"horizontal sync offset, low byte", {{8, 0x58}}, [](Timing& t) { t.horizontalSyncOffset = 0x58; }},
      {"horizontal sync offset, bits 7 and 6 of byte 11", {{11, 0xC0}},
       [](Timing& t) { t.horizontalSyncOffset = 3 * 256; }},
      {"horizontal sync width, low byte", {{9, 0x2C}}, [](Timing& t) { t.horizontalSyncPulseWidth = 0x2C; }},
      {"horizontal sync width, bits 5 and 4 of byte 11", {{11, 0x30}},
       [](Timing& t) { t.horizontalSyncPulseWidth = 3 * 256; }},
      {"vertical sync offset, high nibble of byte 10", {{10, 0xF0}}, [](Timing& t) { t.verticalSyncOffset = 15; }},
      {"vertical sync offset, bits 3 and 2 of byte 11", {{11, 0x0C}},
       [](Timing& t) { t.verticalSyncOffset = 3 * 16; }},
      {"vertical sync width, low nibble of byte 10", {{10, 0x0F}}, [](Timing& t) { t.verticalSyncPulseWidth = 15; }},
      {"vertical sync width, bits 1 and 0 of byte 11", {{11, 0x03}},
       [](Timing& t) { t.verticalSyncPulseWidth = 3 * 16; }},
      {"horizontal image size, low byte", {{12, 0x58}}, [](Timing& t) { t.horizontalScaled = 0x58; }},
      {"horizontal image size, high nibble of byte 14", {{14, 0xF0}}, [](Timing& t) { t.horizontalScaled = 0xF00; }},
      {"vertical image size, low byte", {{13, 0x54}}, [](Timing& t) { t.verticalScaled = 0x54; }},
      {"vertical image size, low nibble of byte 14", {{14, 0x0F}}, [](Timing& t) { t.verticalScaled = 0xF00; }},
      {"horizontal border, both sides", {{15, 0x21}},
       [](Timing& t) { t.horizontalBorderLeft = t.horizontalBorderRight = 0x21; }},
      {"vertical border, top and bottom", {{16, 0x12}},
       [](Timing& t) { t.verticalBorderTop = t.verticalBorderBottom = 0x12; }},
      {"the flags byte is not decoded", {{17, 0xFE}}, [](Timing&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The base sets only byte 54 to 0x01. A nonzero clock makes the first descriptor a timing, and
    // row offsets count from 54.
    std::map<std::size_t, std::uint8_t> bytes = {{54, 0x01}};
    for (auto [at, value] : c.bytes) bytes[54 + at] = value;
    auto p = EDIDParser::make(block(bytes));
    ASSERT_TRUE(p);
    const auto d = p->descriptors.get();
    ASSERT_EQ(d[0].kind, EDIDParser::Descriptor::Kind::timing);
    // The expected record starts from defaults with the base clock of 1, and each row changes only
    // the field it names.
    Timing expected;
    expected.pixelClock = 0x01;
    c.change(expected);
    EXPECT_EQ(describe(d[0].timing), describe(expected));
  }
}

// Text descriptors as monitors really send them: the text ends at the first
// line feed or NUL, and is trimmed of white space at both ends.
TEST(EDIDParser, DescriptorTextEndsAtItsTerminator) {
  struct Case {
    const char* what;
    Bytes descriptor;  // the 18 bytes of the descriptor
    const char* text;
  };
  // Offset 3 of each row is the tag: 0xFC is a display name, 0xFF a serial number and 0xFE free
  // text. The text occupies bytes 5 to 17, at most 13 characters.
  const Case cases[] = {
      {"line feed then NULs", {0, 0, 0, 0xFC, 0, 0x4E, 0x6F, 0x72, 0x76, 0x69, 0x6B, 0x20, 0x48, 0x44, 0x0A, 0, 0, 0},
       "Norvik HD"},
      {"NUL then line feed", {0, 0, 0, 0xFC, 0, 0x54, 0x65, 0x76, 0x72, 0x61, 0x35, 0x35, 0, 0x0A, 0, 0, 0, 0},
       "Tevra55"},
      {"text after the line feed",
       {0, 0, 0, 0xFC, 0, 0x4C, 0x39, 0x57, 0x0A, 0x34, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
       "L9W"},
      {"line feed then spaces",
       {0, 0, 0, 0xFC, 0, 'H', 'e', 'l', 'm', 'a', 'r', '2', '4', 0x0A, 0x20, 0x20, 0x20, 0x20},
       "Helmar24"},
      {"NUL padding, no line feed", {0, 0, 0, 0xFF, 0, 'A', 'B', '1', '2', 0, 0, 0, 0, 0, 0, 0, 0, 0}, "AB12"},
      {"13 characters, no terminator",
       {0, 0, 0, 0xFE, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'},
       "ABCDEFGHIJKLM"},
      {"leading blanks",
       {0, 0, 0, 0xFC, 0, ' ', ' ', 'W', 'i', 'd', 'e', ' ', '2', '4', 0x0A, 0x20, 0x20, 0x20},
       "Wide 24"},
      {"control characters only", {0, 0, 0, 0xFC, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0B, 0x1B, 0x7F, 0x1F}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.descriptor.size(), 18u);
    std::map<std::size_t, std::uint8_t> bytes;
    // Each row is placed at offset 72, as the second descriptor, after an all-zero first one.
    for (std::size_t i = 0; i < 18; ++i) bytes[72 + i] = c.descriptor[i];
    auto p = EDIDParser::make(block(bytes));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->descriptors.get()[1].text, c.text);
  }
}

// A text byte above 0x7F is the ISO 8859-1 character of that code, given as
// UTF-8: at either end of the text too, where only the two Latin-1 blanks
// (next line 0x85, no-break space 0xA0) are trimmed, as white space.
TEST(EDIDParser, DescriptorTextBytesAbove7FAreLatin1Characters) {
  struct Case {
    const char* what;
    Bytes descriptor;  // the 18 bytes of the descriptor
    std::string text;  // UTF-8
  };
  // The expected texts are UTF-8, so each Latin-1 byte above 0x7F becomes two bytes.
  const Case cases[] = {
      {"a name that begins and ends with a letter above 0x7F",
       {0, 0, 0, 0xFC, 0, 0xC9, 'c', 'r', 'a', 'n', ' ', 'c', 'a', 'f', 0xE9, 0x0A, 0x20, 0x20},
       "\xC3\x89" "cran caf\xC3\xA9"},
      {"the lowest and highest codes, in a serial number",
       {0, 0, 0, 0xFF, 0, 'A', 0x80, 0xFF, 'B', 0x0A, 0, 0, 0, 0, 0, 0, 0, 0},
       "A\xC2\x80\xC3\xBF" "B"},
      {"Latin-1 blanks trimmed at the ends, kept inside, in free text",
       {0, 0, 0, 0xFE, 0, 0xA0, 0x85, '2', '7', 0xB0, 0xA0, 'Q', 0xA0, 0x85, 0x0A, 0, 0, 0},
       "27\xC2\xB0\xC2\xA0Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.descriptor.size(), 18u);
    std::map<std::size_t, std::uint8_t> bytes;
    // Placed at offset 90, as the third descriptor.
    for (std::size_t i = 0; i < 18; ++i) bytes[90 + i] = c.descriptor[i];
    auto p = EDIDParser::make(block(bytes));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->descriptors.get()[2].text, c.text);
  }
}

TEST(EDIDParser, EveryMonitorOfTheDefaultMachineParses) {
  auto machine = platform::sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  ASSERT_TRUE(orvane_test::succeeded(machine));
  int parsed = 0;
  // Displays without EDID bytes are skipped; every other one must parse.
  for (const auto& display : machine->displays) {
    if (display.edid.empty()) continue;
    auto p = EDIDParser::make(display.edid);
    ASSERT_TRUE(p) << display.name;
    // The product code holds 16 bits, so it is compared with the low 16 bits of the registry's
    // model number.
    EXPECT_EQ(p->productCode.get(), display.model & 0xFFFF) << display.name;
    ++parsed;
  }
  // Requires at least two monitors to have parsed, so the loop cannot pass by skipping every
  // display.
  EXPECT_GE(parsed, 2);
}

}  // namespace
