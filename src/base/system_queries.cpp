/*
 * Wraps queries of the bundle information, the platform model, the kernel boot time and the
 * registry's lid state, and turns each failure into a fixed fallback such as empty text, "Mac", no
 * date or false. machineModel filters the model text through isModelCharacter, which checks a
 * fixed set for ASCII and binary-searches a sorted table of excluded ranges above it. Two helpers,
 * bareDeviceName and bigEndianBytes, reshape a device name and a number and read no system state.
 */
#include "base/system_queries.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/log.h"
#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/unicode_text.h"
#include "platform/iokit/registry.h"
#include "platform/system/system_info.h"

namespace orvane {
namespace {

// Code points beyond ASCII that are not letters, marks, digits or punctuation:
// controls, spaces, invisible format characters, symbols (currency, letterlike,
// arrows, mathematical and technical signs, box drawing, shapes, dingbats,
// modifier symbols, enclosed and CJK symbols, musical symbols, emoji), private
// use and noncharacters. Sorted, inclusive.
constexpr std::pair<char32_t, char32_t> kNotModelCharacters[] = {
    {0x0080, 0x00A0}, {0x00A2, 0x00A6}, {0x00A8, 0x00A9}, {0x00AC, 0x00AE}, {0x00AF, 0x00B1}, {0x00B4, 0x00B4},
    {0x00B8, 0x00B8}, {0x00D7, 0x00D7}, {0x00F7, 0x00F7}, {0x02C2, 0x02C5}, {0x02D2, 0x02DF}, {0x02E5, 0x02EB},
    {0x02ED, 0x02ED}, {0x02EF, 0x02FF}, {0x0375, 0x0375}, {0x0384, 0x0385}, {0x03F6, 0x03F6}, {0x0482, 0x0482},
    {0x058D, 0x058F}, {0x0600, 0x0605}, {0x0606, 0x0608}, {0x060B, 0x060B}, {0x060E, 0x060F}, {0x061C, 0x061C},
    {0x06DD, 0x06DD}, {0x06DE, 0x06DE}, {0x06E9, 0x06E9}, {0x070F, 0x070F}, {0x09F2, 0x09F3}, {0x09FA, 0x09FB},
    {0x0AF1, 0x0AF1}, {0x0B70, 0x0B70}, {0x0BF3, 0x0BFA}, {0x0E3F, 0x0E3F}, {0x0F01, 0x0F03}, {0x0F13, 0x0F17},
    {0x0F1A, 0x0F1F}, {0x1680, 0x1680}, {0x17DB, 0x17DB}, {0x180E, 0x180E}, {0x1FBD, 0x1FBD}, {0x1FBF, 0x1FC1},
    {0x1FCD, 0x1FCF}, {0x1FDD, 0x1FDF}, {0x1FED, 0x1FEF}, {0x1FFD, 0x1FFE}, {0x2000, 0x200F}, {0x2028, 0x202F},
    {0x2044, 0x2044}, {0x2052, 0x2052}, {0x205F, 0x206F}, {0x207A, 0x207C}, {0x208A, 0x208C}, {0x20A0, 0x20CF},
    {0x2100, 0x2101}, {0x2103, 0x2106}, {0x2108, 0x2109}, {0x2114, 0x2114}, {0x2116, 0x2118}, {0x211E, 0x2123},
    {0x2125, 0x2125}, {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E}, {0x213A, 0x213B}, {0x2140, 0x2144},
    {0x214A, 0x214D}, {0x214F, 0x214F}, {0x218A, 0x218B}, {0x2190, 0x2307}, {0x230C, 0x2328}, {0x232B, 0x2426},
    {0x2440, 0x244A}, {0x249C, 0x24E9}, {0x2500, 0x2767}, {0x2794, 0x27C4}, {0x27C7, 0x27E5}, {0x27F0, 0x2982},
    {0x2999, 0x29D7}, {0x29DC, 0x29FB}, {0x29FE, 0x2B73}, {0x2B76, 0x2B95}, {0x2B97, 0x2BFF}, {0x2CE5, 0x2CEA},
    {0x2E50, 0x2E51}, {0x2E80, 0x2FFB}, {0x3000, 0x3000}, {0x3004, 0x3004}, {0x3012, 0x3013}, {0x3020, 0x3020},
    {0x3036, 0x3037}, {0x303E, 0x303F}, {0x309B, 0x309C}, {0x3190, 0x3191}, {0x3196, 0x319F}, {0x31C0, 0x31E3},
    {0x3200, 0x321E}, {0x322A, 0x3247}, {0x3250, 0x3250}, {0x3260, 0x327F}, {0x328A, 0x32B0}, {0x32C0, 0x33FF},
    {0x4DC0, 0x4DFF}, {0xA490, 0xA4C6}, {0xA700, 0xA716}, {0xA720, 0xA721}, {0xA789, 0xA78A}, {0xA828, 0xA82B},
    {0xA836, 0xA839}, {0xAA77, 0xAA79}, {0xAB5B, 0xAB5B}, {0xAB6A, 0xAB6B}, {0xD800, 0xF8FF}, {0xFB29, 0xFB29},
    {0xFBB2, 0xFBC2}, {0xFDD0, 0xFDEF}, {0xFDFC, 0xFDFF}, {0xFE62, 0xFE62}, {0xFE64, 0xFE66}, {0xFE69, 0xFE69},
    {0xFEFF, 0xFEFF}, {0xFF04, 0xFF04}, {0xFF0B, 0xFF0B}, {0xFF1C, 0xFF1E}, {0xFF3E, 0xFF3E}, {0xFF40, 0xFF40},
    {0xFF5C, 0xFF5C}, {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFFF}, {0x1D000, 0x1D164}, {0x1D16A, 0x1D16C},
    {0x1D173, 0x1D17A}, {0x1D183, 0x1D184}, {0x1D18C, 0x1D1A9}, {0x1D1AE, 0x1D24F}, {0x1D300, 0x1D356},
    {0x1EC00, 0x1EFFF}, {0x1F000, 0x1FBFF}, {0xE0000, 0x10FFFF},
};

// Letters, digits and punctuation are kept (with the combining marks of letters).
// In ASCII that is exact: the symbols $ + < = > ^ ` | ~ are not punctuation.
// Beyond ASCII the table above names what is not kept.
bool isModelCharacter(char32_t c) {
  // Below 0x80 the answer comes from this fixed set alone; the range table is never consulted, so
  // a space or a control character is dropped.
  if (c < 0x80) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return std::u32string_view(U"!\"#%&'()*,-./:;?@[\\]_{}").find(c) != std::u32string_view::npos;
  }
  const auto* end = std::end(kNotModelCharacters);
  // upper_bound finds the first range that starts above c; only the range before it can hold c.
  // For 0x00A1 that range is 0x0080 to 0x00A0, so 0x00A1 is kept; for 0x20AC it is 0x20A0 to
  // 0x20CF, so that sign is dropped.
  const auto* range = std::upper_bound(std::begin(kNotModelCharacters), end, c,
                                       [](char32_t value, const auto& r) { return value < r.first; });
  // No range starts at or below c, so nothing excludes it.
  if (range == std::begin(kNotModelCharacters)) return true;
  --range;
  return c > range->second;
}

// The registry's "AppleClamshellState" of the power-management root domain.
std::optional<platform::Value> clamshellStateProperty() {
  platform::IOObject root = platform::ioRegistryEntryFromPath("IOPower:/IOPowerConnection/IOPMrootDomain");
  if (!root) return std::nullopt;
  auto state = platform::ioRegistryEntryProperty(root, "AppleClamshellState");
  // The entry is released whether or not the property was found; only the property value is
  // returned.
  platform::ioObjectRelease(root);
  return state;
}

}  // namespace

std::string infoPlistString(const std::string& key) {
  // A missing key or a value that is not text gives the empty string.
  return platform::infoDictionaryString(key).value_or(std::string());
}

std::string machineModel() {
  auto raw = platform::platformExpertModel();
  // The property could not be read at all.
  if (!raw) return "Mac";
  std::string model;
  for (std::size_t i = 0; i < raw->size();) {
    const auto character = platform::utf8CharacterAt(*raw, i);
    // One byte that does not decode discards the whole model, not just that character.
    if (!character) {
      log("Machine model is not valid UTF-8 text, using Mac");
      return "Mac";
    }
    // Each decoded character is re-encoded only if kept, so "MacBookPro18,3" stays whole (the
    // comma is punctuation) while a blank inside a model is removed.
    if (isModelCharacter(character->scalar)) platform::appendUtf8(model, character->scalar);
    i += character->length;
  }
  // Only a missing or undecodable property is "Mac"; a model with nothing left is empty.
  return model;
}

std::optional<platform::Date> bootTime() {
  auto boot = platform::kernelBootTime();
  if (!boot) return std::nullopt;
  // A microsecond field outside 0 to 999999 cannot be a fraction of a second, so no date is given
  // rather than a shifted one.
  if (boot->microseconds < 0 || boot->microseconds >= 1000000) {
    log("Boot time has an invalid microsecond field:", static_cast<std::int64_t>(boot->microseconds));
    return std::nullopt;
  }
  // For example, 1700000000 seconds and 250000 microseconds give 1700000000.25 seconds since 1970.
  double since1970 = static_cast<double>(boot->seconds) + static_cast<double>(boot->microseconds) / 1000000.0;
  // The date counts from the platform's reference date, so the offset between that date and 1970
  // is subtracted.
  return platform::Date{since1970 - platform::kReferenceDateOffset};
}

bool isClamshellClosed() {
  auto state = clamshellStateProperty();
  // No property, as on a machine without a lid, counts as open.
  if (!state) return false;
  // A property that is not a Boolean also counts as open.
  return state->asBool().value_or(false);
}

std::string bareDeviceName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name)
    if (c != '(' && c != ')' && c != ' ' && !(c >= '0' && c <= '9')) out += c;
  return out;
}

std::optional<std::array<std::uint8_t, 4>> bigEndianBytes(std::int64_t value) {
  // Only 0 to 0xFFFFFFFF fit; a negative value or anything larger is logged and refused.
  if (value < 0 || value > 0xFFFFFFFFLL) {
    log("Value does not fit in four bytes:", value);
    return std::nullopt;
  }
  auto v = static_cast<std::uint32_t>(value);
  // Each shift brings one byte to the bottom and the cast keeps only that byte: 0x12345678 gives
  // 0x12, 0x34, 0x56, 0x78.
  return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                                     static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

}  // namespace orvane
