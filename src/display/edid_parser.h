// An EDID base block decoded into named properties. Creation checks the block
// (length, header, byte sum); each property is decoded from the first 128
// bytes the first time it is read and kept, and can be set from outside.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/iokit/detailed_timing.h"

namespace orvane {

// The most bytes an EDID can hold: 256 blocks of 128 bytes.
inline constexpr std::size_t kMaxEDIDBytes = 256 * 128;

// The nested types of EDIDParser (EDIDParser::VideoInputDefinition, ...).
namespace edid {

struct AnalogSignalLevel {
  float video = 0;  // volts
  float sync = 0;
  bool operator==(const AnalogSignalLevel&) const = default;
};

struct AnalogVideoInput {
  using SignalLevel = AnalogSignalLevel;
  enum class VideoSetup { blankLevelIsBlackLevel, blankToBlackSetupOrPedestal };
  SignalLevel signalLevel;
  VideoSetup videoSetup = VideoSetup::blankLevelIsBlackLevel;
  bool separateSyncHorizontalAndVerticalSignalsSupported = false;
  bool compositeSyncSignalOnHorizontalSupported = false;
  bool compositeSyncSignalOnGreenVideoSupported = false;
  bool serrationOnVerticalSyncSupported = false;
  bool operator==(const AnalogVideoInput&) const = default;
};

struct ColorBitDepth {
  enum class Kind { bitsPerPrimaryColor, undefined, reserved };
  Kind kind = Kind::undefined;
  std::uint8_t bitsPerPrimaryColor = 0;  // with Kind::bitsPerPrimaryColor
  bool operator==(const ColorBitDepth&) const = default;
};

struct DigitalVideoInput {
  using ColorBitDepth = edid::ColorBitDepth;
  enum class DigitalVideoInterfaceStandardSupported { undefined, dvi, hdmiA, hdmiB, mddi, displayPort, reserved };
  ColorBitDepth colorBitDepth;
  DigitalVideoInterfaceStandardSupported digitalVideoInterfaceStandardSupported =
      DigitalVideoInterfaceStandardSupported::undefined;
  bool operator==(const DigitalVideoInput&) const = default;
};

struct VideoInputDefinition {
  using Analog = AnalogVideoInput;
  using Digital = DigitalVideoInput;
  std::variant<Analog, Digital> input;
  const Analog* analog() const { return std::get_if<Analog>(&input); }
  const Digital* digital() const { return std::get_if<Digital>(&input); }
};

struct FeatureSupport {
  enum class DisplayColorType { monochromeOrGrayscale, rgbColor, nonRgbColor, undefined };
  enum class SupportedColorEncodingFormat { rgb444, rgb444AndYCrCb444, rgb444AndYCrCb422, rgb444AndYCrCb444AndYCrCb422 };
  bool standbyModeSupported = false;
  bool suspendModeSupported = false;
  bool veryLowPowerModeSupported = false;
  std::optional<DisplayColorType> displayColorType;                          // analog inputs
  std::optional<SupportedColorEncodingFormat> supportedColorEncodingFormat;  // digital inputs
  bool srgbStandardIsDefaultColorSpace = false;
  bool preferredTimingModeIncludesNativePixelFormatAndPreferredRefreshRateOfDisplayDevice = false;
  bool displayIsContinuousFrequency = false;
};

// One two-byte standard timing identifier: the horizontal size as stored
// ((pixels / 8) - 31), the aspect-ratio code (bits 7 and 6 of the second
// byte) and the vertical frequency in Hz (its low six bits plus 60).
struct StandardTimingInformation {
  std::uint8_t resolution = 0;
  std::uint8_t aspectRatio = 0;
  std::uint8_t verticalFrequency = 0;
  bool operator==(const StandardTimingInformation&) const = default;
};

struct Descriptor {
  enum class Kind {
    timing,
    serialNumber,
    text,
    rangeLimits,
    displayName,
    whitePoint,
    additionalStandardTimingInformation,
    displayColorManagement,
    cvtTimingCodes,
    additionalStandardTiming3,
    dummy,
    reserved
  };
  Kind kind = Kind::reserved;
  platform::DetailedTimingInformation timing;  // Kind::timing
  std::string text;                            // serialNumber, text, displayName
  std::array<std::uint8_t, 18> bytes{};        // rangeLimits, whitePoint, displayColorManagement, cvt..., ...3
  std::array<std::optional<StandardTimingInformation>, 6> standardTimings;  // additionalStandardTimingInformation
};

}  // namespace edid

class EDIDParser {
 public:
  // A property decoded on its first read; a value set replaces it.
  template <class T>
  class Lazy {
   public:
    explicit Lazy(std::function<T()> decode) : decode_(std::move(decode)) {}
    const T& get() {
      if (!value_) value_ = decode_();
      return *value_;
    }
    void set(T value) { value_ = std::move(value); }
    // Changes the value in place (decoding it first when needed).
    template <class F>
    void modify(F&& change) {
      get();
      change(*value_);
    }

   private:
    std::function<T()> decode_;
    std::optional<T> value_;
  };

  using VideoInputDefinition = edid::VideoInputDefinition;
  using FeatureSupport = edid::FeatureSupport;
  using StandardTimingInformation = edid::StandardTimingInformation;
  using Descriptor = edid::Descriptor;

  // A parser for `bytes`; empty unless they hold at least 128 bytes, the
  // header 00 FF FF FF FF FF FF 00 and a byte sum of 0 over the first 128.
  static std::shared_ptr<EDIDParser> make(std::vector<std::uint8_t> bytes);

  EDIDParser(const EDIDParser&) = delete;
  EDIDParser& operator=(const EDIDParser&) = delete;

  // The bytes it was made from, whole.
  const std::vector<std::uint8_t> rawValue;

  Lazy<std::uint64_t> header{[this] { return bigEndian(0, 8); }};
  Lazy<std::uint16_t> manufacturerId{[this] { return static_cast<std::uint16_t>(bigEndian(8, 2)); }};
  Lazy<std::uint16_t> productCode{[this] { return static_cast<std::uint16_t>(littleEndian(10, 2)); }};
  Lazy<std::uint32_t> serialNumber{[this] { return static_cast<std::uint32_t>(littleEndian(12, 4)); }};
  Lazy<std::uint8_t> week{[this] { return byte(16); }};
  Lazy<std::int64_t> year{[this] { return std::int64_t{byte(17)} + 1990; }};
  Lazy<std::uint8_t> edidVersion{[this] { return byte(18); }};
  Lazy<std::uint8_t> edidRevision{[this] { return byte(19); }};
  Lazy<VideoInputDefinition> videoInputDefinition{[this] { return decodeVideoInput(); }};
  Lazy<std::optional<std::uint8_t>> screenWidth{[this] { return centimetres(21); }};   // centimetres
  Lazy<std::optional<std::uint8_t>> screenHeight{[this] { return centimetres(22); }};  // centimetres
  Lazy<std::optional<float>> aspectRatio{[this] { return decodeAspectRatio(); }};
  Lazy<float> gamma{[this] { return decodeGamma(); }};
  Lazy<FeatureSupport> features{[this] { return decodeFeatures(); }};
  Lazy<std::uint8_t> redAndGreenLeastSignificantBits{[this] { return byte(25); }};
  Lazy<std::uint8_t> blueAndWhiteLeastSignificantBits{[this] { return byte(26); }};
  Lazy<std::uint8_t> redXValueMostSignificantBits{[this] { return byte(27); }};
  Lazy<std::uint8_t> redYValueMostSignificantBits{[this] { return byte(28); }};
  Lazy<std::uint8_t> greenXValueMostSignificantBits{[this] { return byte(29); }};
  Lazy<std::uint8_t> greenYValueMostSignificantBits{[this] { return byte(30); }};
  Lazy<std::uint8_t> blueXValueMostSignificantBits{[this] { return byte(31); }};
  Lazy<std::uint8_t> blueYValueMostSignificantBits{[this] { return byte(32); }};
  Lazy<std::uint8_t> whitePointXValueMostSignificantBits{[this] { return byte(33); }};
  Lazy<std::uint8_t> whitePointYValueMostSignificantBits{[this] { return byte(34); }};
  // Established timings I (byte 35), II (byte 36) and the manufacturer's (byte 37), bit 7 first.
  Lazy<bool> timing720x400At70Hz{[this] { return bit(35, 7); }};
  Lazy<bool> timing720x400At88Hz{[this] { return bit(35, 6); }};
  Lazy<bool> timing640x480At60Hz{[this] { return bit(35, 5); }};
  Lazy<bool> timing640x480At67Hz{[this] { return bit(35, 4); }};
  Lazy<bool> timing640x480At72Hz{[this] { return bit(35, 3); }};
  Lazy<bool> timing640x480At75Hz{[this] { return bit(35, 2); }};
  Lazy<bool> timing800x600At56Hz{[this] { return bit(35, 1); }};
  Lazy<bool> timing800x600At60Hz{[this] { return bit(35, 0); }};
  Lazy<bool> timing800x600At72Hz{[this] { return bit(36, 7); }};
  Lazy<bool> timing800x600At75Hz{[this] { return bit(36, 6); }};
  Lazy<bool> timing832x624At75Hz{[this] { return bit(36, 5); }};
  Lazy<bool> timing1024x768At87Hz{[this] { return bit(36, 4); }};
  Lazy<bool> timing1024x768At60Hz{[this] { return bit(36, 3); }};
  Lazy<bool> timing1024x768At72Hz{[this] { return bit(36, 2); }};  // the standard's 1024x768 at 70 Hz
  Lazy<bool> timing1024x768At75Hz{[this] { return bit(36, 1); }};
  Lazy<bool> timing1280x1024At75Hz{[this] { return bit(36, 0); }};
  Lazy<bool> timing1152x870At75Hz{[this] { return bit(37, 7); }};
  Lazy<bool> timingModeA{[this] { return bit(37, 6); }};
  Lazy<bool> timingModeB{[this] { return bit(37, 5); }};
  Lazy<bool> timingModeC{[this] { return bit(37, 4); }};
  Lazy<bool> timingModeD{[this] { return bit(37, 3); }};
  Lazy<bool> timingModeE{[this] { return bit(37, 2); }};
  Lazy<bool> timingModeF{[this] { return bit(37, 1); }};
  Lazy<bool> timingModeG{[this] { return bit(37, 0); }};
  Lazy<std::array<std::optional<StandardTimingInformation>, 8>> standardDisplayModes{
      [this] { return decodeStandardDisplayModes(); }};
  Lazy<std::array<Descriptor, 4>> descriptors{[this] { return decodeDescriptors(); }};
  Lazy<std::uint8_t> extensions{[this] { return byte(126); }};
  // The sum of the first 128 bytes modulo 256; 0 for a valid block.
  Lazy<std::uint8_t> checksum{[this] { return decodeChecksum(); }};

  // The three letters of the manufacturer ID ("ABC" for 0x0443).
  std::string manufacturerString();
  // "1.4".
  std::string versionString();

 private:
  explicit EDIDParser(std::vector<std::uint8_t> bytes) : rawValue(std::move(bytes)) {}

  std::uint8_t byte(std::size_t i) const { return rawValue[i]; }
  bool bit(std::size_t i, int b) const { return (rawValue[i] >> b) & 1; }
  std::uint64_t bigEndian(std::size_t at, std::size_t count) const;
  std::uint64_t littleEndian(std::size_t at, std::size_t count) const;
  std::optional<std::uint8_t> centimetres(std::size_t i) const;
  VideoInputDefinition decodeVideoInput() const;
  std::optional<float> decodeAspectRatio() const;
  float decodeGamma() const;
  FeatureSupport decodeFeatures() const;
  std::optional<StandardTimingInformation> standardTiming(std::size_t at) const;
  std::array<std::optional<StandardTimingInformation>, 8> decodeStandardDisplayModes() const;
  Descriptor decodeDescriptor(std::size_t at) const;
  std::array<Descriptor, 4> decodeDescriptors() const;
  std::uint8_t decodeChecksum() const;
};

}  // namespace orvane
