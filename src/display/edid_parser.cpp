/*
 * Reads an EDID base block into typed values. make accepts the bytes only if they fill at least
 * one 128-byte block, carry the fixed header and have a zero checksum. Each decode method reads
 * fixed offsets inside that block: video input, aspect ratio, gamma, features, eight standard
 * timings, and four 18-byte descriptors that are either detailed timings or tagged text and data.
 * The raw readers do no bounds checks, and every offset used here lies within the first 128 bytes
 * that make requires.
 */
#include "display/edid_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/unicode_text.h"

namespace orvane {
namespace {

constexpr std::size_t kBlock = 128;
constexpr std::uint64_t kHeader = 0x00FFFFFFFFFFFF00ull;

// Bytes taken as ISO 8859-1 characters (UTF-8 encoded). The text ends at the
// first line feed or NUL: EDID ends it with 0x0A, and real monitors pad with
// NULs or leave bytes after the terminator. What is left is trimmed of white
// space and other control characters at both ends.
std::string latin1Text(const std::uint8_t* begin, const std::uint8_t* end) {
  // Text such as "Monitor\n   " ends at the line feed, giving "Monitor".
  end = std::find_if(begin, end, [](std::uint8_t c) { return c == 0x0A || c == 0x00; });
  // Blank means space or any control byte below it, DEL, NEL or no-break space.
  auto isBlank = [](std::uint8_t c) { return c <= ' ' || c == 0x7F || c == 0x85 || c == 0xA0; };
  while (begin < end && isBlank(*begin)) ++begin;
  while (end > begin && isBlank(*(end - 1))) --end;
  std::string out;
  // Each byte becomes the code point of the same value, U+0000 to U+00FF.
  for (const std::uint8_t* p = begin; p < end; ++p) platform::appendUtf8(out, *p);
  return out;
}

}  // namespace

std::shared_ptr<EDIDParser> EDIDParser::make(std::vector<std::uint8_t> bytes) {
  // Fewer than 128 bytes gives null. Bytes past the first block, such as extension blocks, are
  // kept in rawValue.
  if (bytes.size() < kBlock) return nullptr;
  std::shared_ptr<EDIDParser> parser(new EDIDParser(std::move(bytes)));
  // A zero checksum means the 128 bytes sum to 0 modulo 256.
  if (parser->header.get() != kHeader || parser->checksum.get() != 0) return nullptr;
  return parser;
}

std::uint64_t EDIDParser::bigEndian(std::size_t at, std::size_t count) const {
  std::uint64_t v = 0;
  // Bytes 12 34 read as 0x1234 here; littleEndian reads them as 0x3412.
  for (std::size_t i = 0; i < count; ++i) v = (v << 8) | rawValue[at + i];
  return v;
}

std::uint64_t EDIDParser::littleEndian(std::size_t at, std::size_t count) const {
  std::uint64_t v = 0;
  for (std::size_t i = count; i-- > 0;) v = (v << 8) | rawValue[at + i];
  return v;
}

std::optional<std::uint8_t> EDIDParser::centimetres(std::size_t i) const {
  // A size byte of 0 means no size is given.
  if (rawValue[i] == 0) return std::nullopt;
  return rawValue[i];
}

EDIDParser::VideoInputDefinition EDIDParser::decodeVideoInput() const {
  const std::uint8_t b = byte(20);
  VideoInputDefinition definition;
  if (b & 0x80) {
    VideoInputDefinition::Digital d;
    using Depth = VideoInputDefinition::Digital::ColorBitDepth;
    // Codes 1 to 6 give 6, 8, 10, 12, 14 or 16 bits per primary colour.
    const int depth = (b >> 4) & 0x7;
    if (depth == 0)
      d.colorBitDepth = {Depth::Kind::undefined, 0};
    else if (depth == 7)
      d.colorBitDepth = {Depth::Kind::reserved, 0};
    else
      d.colorBitDepth = {Depth::Kind::bitsPerPrimaryColor, static_cast<std::uint8_t>(4 + 2 * depth)};
    using Standard = VideoInputDefinition::Digital::DigitalVideoInterfaceStandardSupported;
    static constexpr Standard kStandards[] = {Standard::undefined, Standard::dvi,  Standard::hdmiA,
                                              Standard::hdmiB,     Standard::mddi, Standard::displayPort};
    const int standard = b & 0xF;
    // Interface codes 6 to 15 are reserved.
    d.digitalVideoInterfaceStandardSupported = standard < 6 ? kStandards[standard] : Standard::reserved;
    definition.input = d;
  } else {
    VideoInputDefinition::Analog a;
    static constexpr VideoInputDefinition::Analog::SignalLevel kLevels[] = {
        {0.7f, 0.3f}, {0.714f, 0.286f}, {1.0f, 0.4f}, {0.7f, 0.0f}};
    // Bits 6 and 5 of byte 20 select one of the four signal-level pairs.
    a.signalLevel = kLevels[(b >> 5) & 0x3];
    a.videoSetup = (b & 0x10) ? VideoInputDefinition::Analog::VideoSetup::blankToBlackSetupOrPedestal
                              : VideoInputDefinition::Analog::VideoSetup::blankLevelIsBlackLevel;
    a.separateSyncHorizontalAndVerticalSignalsSupported = b & 0x08;
    a.compositeSyncSignalOnHorizontalSupported = b & 0x04;
    a.compositeSyncSignalOnGreenVideoSupported = b & 0x02;
    a.serrationOnVerticalSyncSupported = b & 0x01;
    definition.input = a;
  }
  return definition;
}

std::optional<float> EDIDParser::decodeAspectRatio() const {
  // With one size byte 0 the other holds an aspect ratio (EDID 1.4): a
  // landscape ratio in byte 21, a portrait ratio in byte 22.
  const std::uint8_t w = byte(21), h = byte(22);
  if ((w == 0) == (h == 0)) return std::nullopt;
  // For example, w=61 with h=0 gives (61+99)/100 = 1.6 (landscape), and h=61 with w=0 gives
  // 100/160 = 0.625. When both bytes are zero or both non-zero, no ratio is given.
  if (h == 0) return (static_cast<float>(w) + 99.0f) / 100.0f;
  return 100.0f / (static_cast<float>(h) + 99.0f);
}

float EDIDParser::decodeGamma() const {
  // Byte 120 gives 120/255*2.54+1 ≈ 2.195, which rounds to 2.2.
  const float g = static_cast<float>(byte(23)) / 255.0f * 2.54f + 1.0f;
  return std::round(g * 100.0f) / 100.0f;
}

EDIDParser::FeatureSupport EDIDParser::decodeFeatures() const {
  const std::uint8_t b = byte(24);
  FeatureSupport f;
  f.standbyModeSupported = b & 0x80;
  f.suspendModeSupported = b & 0x40;
  f.veryLowPowerModeSupported = b & 0x20;
  const int type = (b >> 3) & 0x3;
  // Bits 4 and 3 mean colour encodings for digital input (bit 7 of byte 20) and colour type for
  // analog input. Exactly one of the two fields is set.
  if (byte(20) & 0x80) {
    using Format = FeatureSupport::SupportedColorEncodingFormat;
    static constexpr Format kFormats[] = {Format::rgb444, Format::rgb444AndYCrCb444, Format::rgb444AndYCrCb422,
                                          Format::rgb444AndYCrCb444AndYCrCb422};
    f.supportedColorEncodingFormat = kFormats[type];
  } else {
    using Type = FeatureSupport::DisplayColorType;
    static constexpr Type kTypes[] = {Type::monochromeOrGrayscale, Type::rgbColor, Type::nonRgbColor, Type::undefined};
    f.displayColorType = kTypes[type];
  }
  f.srgbStandardIsDefaultColorSpace = b & 0x04;
  f.preferredTimingModeIncludesNativePixelFormatAndPreferredRefreshRateOfDisplayDevice = b & 0x02;
  f.displayIsContinuousFrequency = b & 0x01;
  return f;
}

std::optional<EDIDParser::StandardTimingInformation> EDIDParser::standardTiming(std::size_t at) const {
  const std::uint8_t first = byte(at), second = byte(at + 1);
  // 01 01 fills an unused entry; a first byte of 0 is not a timing either.
  if ((first == 0x01 && second == 0x01) || first == 0x00) return std::nullopt;
  // The first byte is stored as read, not turned into pixels. The top two bits of the second byte
  // are the aspect code, and its low six bits plus 60 are the rate: 0x40 gives code 1 at 60Hz.
  return StandardTimingInformation{first, static_cast<std::uint8_t>(second >> 6),
                                   static_cast<std::uint8_t>((second & 0x3F) + 60)};
}

std::array<std::optional<EDIDParser::StandardTimingInformation>, 8> EDIDParser::decodeStandardDisplayModes() const {
  std::array<std::optional<StandardTimingInformation>, 8> modes;
  // The eight entries sit at offsets 38 to 52, two bytes each.
  for (std::size_t i = 0; i < 8; ++i) modes[i] = standardTiming(38 + 2 * i);
  return modes;
}

EDIDParser::Descriptor EDIDParser::decodeDescriptor(std::size_t at) const {
  const std::uint8_t* d = rawValue.data() + at;
  Descriptor descriptor;
  // A non-zero pixel clock in the first two bytes marks a detailed timing. The clock is kept in
  // its stored units.
  if (d[0] != 0 || d[1] != 0) {
    descriptor.kind = Descriptor::Kind::timing;
    platform::DetailedTimingInformation& t = descriptor.timing;
    t.pixelClock = static_cast<std::uint64_t>(d[0]) | (static_cast<std::uint64_t>(d[1]) << 8);
    // The high nibble of byte 4 supplies bits 8 to 11: d[2]=0x80 with d[4]=0x70 gives 0x780 =
    // 1920.
    t.horizontalActive = d[2] + (d[4] >> 4) * 256u;
    t.horizontalBlanking = d[3] + (d[4] & 0xF) * 256u;
    t.verticalActive = d[5] + (d[7] >> 4) * 256u;
    t.verticalBlanking = d[6] + (d[7] & 0xF) * 256u;
    t.horizontalSyncOffset = d[8] + ((d[11] >> 6) & 0x3) * 256u;
    t.horizontalSyncPulseWidth = d[9] + ((d[11] >> 4) & 0x3) * 256u;
    // The vertical sync fields are 4-bit nibbles of byte 10, extended by two bits of byte 11 each,
    // so their range is 0 to 63.
    t.verticalSyncOffset = (d[10] >> 4) + ((d[11] >> 2) & 0x3) * 16u;
    t.verticalSyncPulseWidth = (d[10] & 0xF) + (d[11] & 0x3) * 16u;
    t.horizontalScaled = d[12] + (d[14] >> 4) * 256u;
    t.verticalScaled = d[13] + (d[14] & 0xF) * 256u;
    // A single border byte is copied to both sides.
    t.horizontalBorderLeft = t.horizontalBorderRight = d[15];
    t.verticalBorderTop = t.verticalBorderBottom = d[16];
    return descriptor;
  }
  using Kind = Descriptor::Kind;
  // Kinds not decoded further keep all 18 descriptor bytes.
  auto bytes = [&] { std::copy(d, d + 18, descriptor.bytes.begin()); };
  switch (d[3]) {
    case 0xFF: descriptor.kind = Kind::serialNumber; descriptor.text = latin1Text(d + 5, d + 18); break;
    case 0xFE: descriptor.kind = Kind::text; descriptor.text = latin1Text(d + 5, d + 18); break;
    case 0xFD: descriptor.kind = Kind::rangeLimits; bytes(); break;
    case 0xFC: descriptor.kind = Kind::displayName; descriptor.text = latin1Text(d + 5, d + 18); break;
    case 0xFB: descriptor.kind = Kind::whitePoint; bytes(); break;
    case 0xFA:
      descriptor.kind = Kind::additionalStandardTimingInformation;
      // The six timings start at byte 5 of the descriptor. standardTiming takes an absolute
      // offset, hence at + 5.
      for (std::size_t i = 0; i < 6; ++i) descriptor.standardTimings[i] = standardTiming(at + 5 + 2 * i);
      break;
    case 0xF9: descriptor.kind = Kind::displayColorManagement; bytes(); break;
    case 0xF8: descriptor.kind = Kind::cvtTimingCodes; bytes(); break;
    case 0xF7: descriptor.kind = Kind::additionalStandardTiming3; bytes(); break;
    // The dummy descriptor carries no payload.
    case 0x10: descriptor.kind = Kind::dummy; break;
    default: descriptor.kind = Kind::reserved; break;
  }
  return descriptor;
}

std::array<EDIDParser::Descriptor, 4> EDIDParser::decodeDescriptors() const {
  return {decodeDescriptor(54), decodeDescriptor(72), decodeDescriptor(90), decodeDescriptor(108)};
}

std::uint8_t EDIDParser::decodeChecksum() const {
  unsigned sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) sum += rawValue[i];
  // The low byte of the sum; make accepts the block only when this is 0.
  return static_cast<std::uint8_t>(sum & 0xFF);
}

std::string EDIDParser::manufacturerString() {
  const std::uint16_t id = manufacturerId.get();
  char buffer[4];
  // Three 5-bit letters where 1 is 'A', so 0x0443 gives "ABC". A zero field gives '@'. The
  // four-byte buffer holds three characters and the NUL.
  std::snprintf(buffer, sizeof buffer, "%c%c%c", ((id >> 10) & 0x1F) + 64, ((id >> 5) & 0x1F) + 64, (id & 0x1F) + 64);
  return buffer;
}

std::string EDIDParser::versionString() {
  // Joins version and revision with a dot, e.g. "1.4".
  return std::to_string(edidVersion.get()) + "." + std::to_string(edidRevision.get());
}

}  // namespace orvane
