/*
 * Measures and places text with fixed tables instead of a real font engine. advanceOf gives one
 * character's width: a fixed-pitch font uses a flat width, printable ASCII uses the regular or
 * bold table, a few listed symbols have their own widths, and any other character falls back to
 * the fixed-pitch width. setLine and sizeOf both decode UTF-8 through forEachCharacter and sum
 * those advances, so where a line's characters are drawn and how wide the line is measured always
 * agree.
 */
#include "platform/widgets/font.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/core/unicode_text.h"

namespace platform {

namespace {

// The advances of the printable ASCII characters (space to tilde) in the
// system face, in 2048ths of the point size, regular and bold.
constexpr std::array<std::uint16_t, 95> kRegularAdvances = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
// Indexed in the same order as the regular table, by character minus 0x20. isBold() selects this
// table for semibold and heavier weights.
constexpr std::array<std::uint16_t, 95> kBoldAdvances = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};

// The few other characters the kit's views show, as wide in both weights.
struct Wide {
  char32_t character;
  std::uint16_t advance;
};
// Searched linearly and only for characters outside printable ASCII. The same width is used for
// regular and bold.
constexpr Wide kOtherAdvances[] = {
    {U'\u00B0', 1024},  // degree sign
    {U'\u00D7', 1716},  // multiplication sign
    {U'\u2014', 2048},  // em dash
    {U'\u2019', 651},   // right single quotation mark
    {U'\u2026', 2048},  // horizontal ellipsis
    {U'\u2303', 1716},  // control key
    {U'\u2318', 2048},  // command key
    {U'\u2325', 2360},  // option key
    {U'\u21E7', 1716},  // shift key
    {U'\u2713', 1716},  // check mark
    {U'\u25B8', 1028},  // small right-pointing triangle
    {U'\u25BE', 1028},  // small down-pointing triangle
};

// Table units per point of size; advanceOf divides by this to turn units into points.
constexpr double kUnitsPerSize = 2048;
constexpr char32_t kReplacement = U'\uFFFD';


}  // namespace

const char* fontWeightText(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight: return "ultraLight";
    case FontWeight::thin: return "thin";
    case FontWeight::light: return "light";
    case FontWeight::regular: return "regular";
    case FontWeight::medium: return "medium";
    case FontWeight::semibold: return "semibold";
    case FontWeight::bold: return "bold";
    case FontWeight::heavy: return "heavy";
    case FontWeight::black: return "black";
  }
  // Reached only for a value outside the enumerators, so a weight cast from a stray integer still
  // prints as a name.
  return "regular";
}

double Font::advanceOf(char32_t character) const {
  if (fixedPitch) return pointSize * fixedPitchAdvance;
  // This default is chosen so the face scale cancels for characters in neither table. At 13 pt the
  // units are 2048 × 0.6 / 0.9 ≈ 1365.3, which gives 13 × 0.9 × 1365.3 / 2048 = 7.8, the same as
  // 13 × 0.6 for the fixed-pitch font.
  double units = kUnitsPerSize * fixedPitchAdvance / faceWidthScale;
  if (character >= 0x20 && character < 0x7F) {
    units = (isBold() ? kBoldAdvances : kRegularAdvances)[character - 0x20];
  } else {
    for (const Wide& other : kOtherAdvances)
      if (other.character == character) units = other.advance;
  }
  // Table widths are scaled by faceWidthScale, so every table entry is set at nine tenths of its
  // width.
  return pointSize * faceWidthScale * units / kUnitsPerSize;
}

namespace {
// Calls `visit` with each character of `line` and the UTF-8 bytes that show it.
template <class Visit>
void forEachCharacter(std::string_view line, Visit visit) {
  for (std::size_t i = 0; i < line.size();) {
    const auto [character, length] = decodeUtf8At(line, i);
    // A malformed byte decodes to U+FFFD with length 1, and its text becomes the three-byte
    // replacement character instead of the lone invalid byte. A real U+FFFD in the input is three
    // bytes long and keeps its own text.
    visit(character, character == kReplacement && length == 1 ? std::string_view("\uFFFD") : line.substr(i, length));
    i += length;
  }
}
}  // namespace

std::vector<Font::SetCharacter> Font::setLine(std::string_view line) const {
  std::vector<SetCharacter> out;
  double x = 0;
  // Each character's x is the sum of the advances before it, so the first character starts at 0.
  forEachCharacter(line, [&](char32_t character, std::string_view bytes) {
    out.push_back({std::string(bytes), x});
    x += advanceOf(character);
  });
  return out;
}

Size Font::sizeOf(std::string_view text) const {
  double widest = 0;
  std::size_t lines = 0;
  // The loop runs while start <= size, so empty text counts as one line of zero width, and a
  // trailing "\n" adds one more empty line. For example, "a\n" at 13 pt is two lines, 32 high.
  for (std::size_t start = 0; start <= text.size(); ++lines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    double width = 0;
    forEachCharacter(text.substr(start, end - start), [&](char32_t character, std::string_view) { width += advanceOf(character); });
    widest = std::max(widest, width);
    start = end + 1;
  }
  return {widest, static_cast<double>(lines) * lineHeight()};
}

std::string Font::description() const {
  char size[32];
  // %g drops a trailing ".0", so 13 prints as "13" and 12.5 as "12.5".
  std::snprintf(size, sizeof size, "%g", pointSize);
  return std::string(size) + " " + fontWeightText(weight) + (fixedPitch ? " fixed" : "");
}

}  // namespace platform
