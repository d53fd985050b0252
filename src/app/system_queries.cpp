/*
 * Answers questions about the machine with fallbacks in place of failures. The model identifier is
 * decoded as strict UTF-8, filtered to visible characters and re-encoded, falling back to "Mac"
 * when it is missing, undecodable or left empty. The boot time is checked and turned from seconds
 * since 1970 into reference-date time. The lid state comes from a power-management registry
 * property. Small helpers strip device names and split 32-bit values into bytes.
 */
#include "app/system_queries.h"

#include "app/log.h"
#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/iokit/registry.h"
#include "platform/system/system_info.h"

namespace orvane {
namespace {

// Decodes UTF-8; empty when the bytes are not valid UTF-8 (overlong forms,
// surrogates and code points above U+10FFFF included).
std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    int extra;
    char32_t cp;
    char32_t minimum;
    // The lead byte gives the count of continuation bytes, its own payload bits and the smallest
    // code point that length may encode; stray continuation bytes (0x80 to 0xBF) and leads from
    // 0xF8 up are rejected.
    if (lead < 0x80) {
      extra = 0, cp = lead, minimum = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    // Fewer than `extra` bytes after the lead: an 0xE2 lead with only one byte after it is
    // rejected.
    if (bytes.size() - i <= static_cast<std::size_t>(extra)) return std::nullopt;  // truncated sequence
    for (int k = 1; k <= extra; ++k) {
      auto b = static_cast<unsigned char>(bytes[i + k]);
      // Each continuation byte must have the form 10xxxxxx, and its six low bits are appended.
      if ((b & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (b & 0x3F);
    }
    // This rejects overlong forms (C0 80 decodes to 0, below 0x80), the leads 0xF5 to 0xF7 (above
    // U+10FFFF) and UTF-16 surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

// Letters, digits and punctuation are kept. In ASCII that is exact (the
// symbols $ + < = > ^ ` | ~ are not punctuation); beyond ASCII every code point
// is kept except controls, spaces and invisible format characters, which is
// all a model identifier can carry in practice.
bool isModelCharacter(char32_t c) {
  if (c < 0x80) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return std::u32string_view(U"!\"#%&'()*,-./:;?@[\\]_{}").find(c) != std::u32string_view::npos;
  }
  // This also covers DEL's neighbours 0x80 to 0x9F.
  if (c <= 0xA0) return false;  // C1 controls and the no-break space
  // The ogham space mark, the ideographic space and the byte order mark.
  if (c == 0x1680 || c == 0x3000 || c == 0xFEFF) return false;
  // The typographic spaces, zero-width characters and direction marks.
  if (c >= 0x2000 && c <= 0x200F) return false;
  // The line and paragraph separators, the embedding controls and the narrow no-break space.
  if (c >= 0x2028 && c <= 0x202F) return false;
  // The medium mathematical space, the word joiner, the invisible operators and the deprecated
  // format controls.
  if (c >= 0x205F && c <= 0x206F) return false;
  return true;
}

// Encodes in the shortest form; its input comes from decodeUtf8, so it is at most U+10FFFF and
// never a surrogate.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The registry's "AppleClamshellState" of the power-management root domain.
std::optional<platform::Value> clamshellStateProperty() {
  platform::IOObject root = platform::ioRegistryEntryFromPath("IOPower:/IOPowerConnection/IOPMrootDomain");
  if (!root) return std::nullopt;
  auto state = platform::ioRegistryEntryProperty(root, "AppleClamshellState");
  // The root entry is released once the property has been read.
  platform::ioObjectRelease(root);
  return state;
}

}  // namespace

std::string infoPlistString(const std::string& key) {
  return platform::infoDictionaryString(key).value_or(std::string());
}

// Invisible characters are dropped, not replaced: "Model 1,2" comes out as "Model1,2".
std::string machineModel() {
  auto raw = platform::platformExpertModel();
  if (!raw) return "Mac";
  auto decoded = decodeUtf8(*raw);
  if (!decoded) {
    log("Machine model is not valid UTF-8 text, using Mac");
    return "Mac";
  }
  std::string model;
  for (char32_t c : *decoded)
    if (isModelCharacter(c)) appendUtf8(model, c);
  // Nothing readable left is as good as no model at all.
  return model.empty() ? "Mac" : model;
}

std::optional<platform::Date> bootTime() {
  auto boot = platform::kernelBootTime();
  if (!boot) return std::nullopt;
  // The microseconds must lie in 0 to 999999; seconds 1000 and microseconds 500000 give 1000.5
  // seconds since 1970 before the reference-date offset is subtracted.
  if (boot->microseconds < 0 || boot->microseconds >= 1000000) {
    log("Boot time has an invalid microsecond field:", static_cast<std::int64_t>(boot->microseconds));
    return std::nullopt;
  }
  double since1970 = static_cast<double>(boot->seconds) + static_cast<double>(boot->microseconds) / 1000000.0;
  return platform::Date{since1970 - platform::kReferenceDateOffset};
}

// Reads false when the property is missing or is not a boolean.
bool isClamshellClosed() {
  auto state = clamshellStateProperty();
  if (!state) return false;
  return state->asBool().value_or(false);
}

// Drops parentheses, spaces and ASCII digits byte by byte: "Display (2)" becomes "Display".
std::string bareDeviceName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name)
    if (c != '(' && c != ')' && c != ' ' && !(c >= '0' && c <= '9')) out += c;
  return out;
}

std::optional<std::array<std::uint8_t, 4>> bigEndianBytes(std::int64_t value) {
  // Only 0 to 0xFFFFFFFF fit; 0x01020304 gives {1, 2, 3, 4} and -1 gives nothing.
  if (value < 0 || value > 0xFFFFFFFFLL) {
    log("Value does not fit in four bytes:", value);
    return std::nullopt;
  }
  auto v = static_cast<std::uint32_t>(value);
  return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                     static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

}  // namespace orvane
