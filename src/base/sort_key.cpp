#include "base/sort_key.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/unicode_text.h"

namespace orvane {
namespace {

// One unit of the text: a Unicode scalar, or a byte that is not valid UTF-8
// (kept as it is, so nothing of the name is lost).
struct Unit {
  char32_t scalar = 0;
  bool rawByte = false;
};

std::vector<Unit> decode(std::string_view text) {
  std::vector<Unit> out;
  for (std::size_t i = 0; i < text.size();) {
    if (const auto character = platform::utf8CharacterAt(text, i)) {
      out.push_back({character->scalar, false});
      i += character->length;
    } else {
      out.push_back({static_cast<unsigned char>(text[i++]), true});
    }
  }
  return out;
}

void encode(const Unit& unit, std::string& out) {
  const char32_t c = unit.scalar;
  if (unit.rawByte)
    out += static_cast<char>(c);
  else
    platform::appendUtf8(out, c);
}

// The upper case of one scalar of the three blocks; a few become two scalars
// (ß is "SS"); everything else stays.
void appendUpper(char32_t c, std::vector<Unit>& out) {
  auto put = [&](char32_t u) { out.push_back({u, false}); };
  if (c >= U'a' && c <= U'z') return put(c - 0x20);
  if (c == 0x00B5) return put(0x039C);  // micro sign: Greek capital mu
  if (c == 0x00DF) return put(U'S'), put(U'S');
  if (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) return put(c - 0x20);
  if (c == 0x00FF) return put(0x0178);
  if (c == 0x0131) return put(U'I');  // dotless i
  if (c == 0x0149) return put(0x02BC), put(U'N');
  if (c == 0x017F) return put(U'S');  // long s
  // Latin Extended-A pairs a capital with the small letter after it; the
  // capitals stand on even code points, except from U+0139 to U+0148 and from
  // U+0179 to U+017E, where they stand on odd ones. U+0138 (kra) has no capital.
  if (c >= 0x0100 && c <= 0x017E && c != 0x0138 && c != 0x0130) {
    const bool capitalsOdd = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    const bool odd = (c & 1) != 0;
    return put(odd == capitalsOdd ? c : c - 1);
  }
  put(c);
}

// The combining class of the marks the composition table uses (230 above,
// 202 attached below); 0 for everything else, which therefore blocks.
int combiningClass(char32_t c) {
  if (c >= 0x0300 && c <= 0x0314) return 230;
  if (c == 0x0327 || c == 0x0328) return 202;
  return 0;
}

struct Composition {
  char32_t composed;
  char32_t base;
  char32_t mark;
};

// The capitals of Latin-1 Supplement and Latin Extended-A that decompose into
// a letter and one mark (after upper-casing, only capitals are left to compose).
constexpr Composition kCompositions[] = {
    {0x00C0, U'A', 0x0300}, {0x00C1, U'A', 0x0301}, {0x00C2, U'A', 0x0302}, {0x00C3, U'A', 0x0303},
    {0x00C4, U'A', 0x0308}, {0x00C5, U'A', 0x030A}, {0x00C7, U'C', 0x0327}, {0x00C8, U'E', 0x0300},
    {0x00C9, U'E', 0x0301}, {0x00CA, U'E', 0x0302}, {0x00CB, U'E', 0x0308}, {0x00CC, U'I', 0x0300},
    {0x00CD, U'I', 0x0301}, {0x00CE, U'I', 0x0302}, {0x00CF, U'I', 0x0308}, {0x00D1, U'N', 0x0303},
    {0x00D2, U'O', 0x0300}, {0x00D3, U'O', 0x0301}, {0x00D4, U'O', 0x0302}, {0x00D5, U'O', 0x0303},
    {0x00D6, U'O', 0x0308}, {0x00D9, U'U', 0x0300}, {0x00DA, U'U', 0x0301}, {0x00DB, U'U', 0x0302},
    {0x00DC, U'U', 0x0308}, {0x00DD, U'Y', 0x0301}, {0x0100, U'A', 0x0304}, {0x0102, U'A', 0x0306},
    {0x0104, U'A', 0x0328}, {0x0106, U'C', 0x0301}, {0x0108, U'C', 0x0302}, {0x010A, U'C', 0x0307},
    {0x010C, U'C', 0x030C}, {0x010E, U'D', 0x030C}, {0x0112, U'E', 0x0304}, {0x0114, U'E', 0x0306},
    {0x0116, U'E', 0x0307}, {0x0118, U'E', 0x0328}, {0x011A, U'E', 0x030C}, {0x011C, U'G', 0x0302},
    {0x011E, U'G', 0x0306}, {0x0120, U'G', 0x0307}, {0x0122, U'G', 0x0327}, {0x0124, U'H', 0x0302},
    {0x0128, U'I', 0x0303}, {0x012A, U'I', 0x0304}, {0x012C, U'I', 0x0306}, {0x012E, U'I', 0x0328},
    {0x0130, U'I', 0x0307}, {0x0134, U'J', 0x0302}, {0x0136, U'K', 0x0327}, {0x0139, U'L', 0x0301},
    {0x013B, U'L', 0x0327}, {0x013D, U'L', 0x030C}, {0x0143, U'N', 0x0301}, {0x0145, U'N', 0x0327},
    {0x0147, U'N', 0x030C}, {0x014C, U'O', 0x0304}, {0x014E, U'O', 0x0306}, {0x0150, U'O', 0x030B},
    {0x0154, U'R', 0x0301}, {0x0156, U'R', 0x0327}, {0x0158, U'R', 0x030C}, {0x015A, U'S', 0x0301},
    {0x015C, U'S', 0x0302}, {0x015E, U'S', 0x0327}, {0x0160, U'S', 0x030C}, {0x0162, U'T', 0x0327},
    {0x0164, U'T', 0x030C}, {0x0168, U'U', 0x0303}, {0x016A, U'U', 0x0304}, {0x016C, U'U', 0x0306},
    {0x016E, U'U', 0x030A}, {0x0170, U'U', 0x030B}, {0x0172, U'U', 0x0328}, {0x0174, U'W', 0x0302},
    {0x0176, U'Y', 0x0302}, {0x0178, U'Y', 0x0308}, {0x0179, U'Z', 0x0301}, {0x017B, U'Z', 0x0307},
    {0x017D, U'Z', 0x030C},
};

char32_t compose(char32_t base, char32_t mark) {
  for (const auto& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.composed;
  return 0;
}

// Canonical ordering of each run of marks, then canonical composition.
void composeInPlace(std::vector<Unit>& units) {
  auto cc = [](const Unit& u) { return u.rawByte ? 0 : combiningClass(u.scalar); };
  for (std::size_t i = 0; i < units.size();) {
    if (cc(units[i]) == 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < units.size() && cc(units[end]) != 0) ++end;
    std::stable_sort(units.begin() + static_cast<std::ptrdiff_t>(i), units.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const Unit& a, const Unit& b) { return cc(a) < cc(b); });
    i = end;
  }
  std::vector<Unit> out;
  std::ptrdiff_t starter = -1;  // index in `out` of the last starter
  int lastClass = 0;            // class of the last unit kept after that starter
  for (const Unit& u : units) {
    const int c = cc(u);
    // A mark joins the last starter unless a mark of the same or a higher
    // class stands between them.
    if (starter >= 0 && c != 0 && !out[static_cast<std::size_t>(starter)].rawByte) {
      Unit& s = out[static_cast<std::size_t>(starter)];
      const bool adjacent = static_cast<std::size_t>(starter) + 1 == out.size();
      if (adjacent || lastClass < c)
        if (char32_t composed = compose(s.scalar, u.scalar)) {
          s.scalar = composed;
          continue;
        }
    }
    if (c == 0) {
      starter = static_cast<std::ptrdiff_t>(out.size());
      lastClass = 0;
    } else {
      lastClass = c;
    }
    out.push_back(u);
  }
  units.swap(out);
}

}  // namespace

std::string menuSortKey(std::string_view text) {
  std::vector<Unit> upper;
  upper.reserve(text.size());
  for (const Unit& u : decode(text)) {
    if (u.rawByte)
      upper.push_back(u);
    else
      appendUpper(u.scalar, upper);
  }
  composeInPlace(upper);
  std::string out;
  out.reserve(text.size());
  for (const Unit& u : upper) encode(u, out);
  return out;
}

}  // namespace orvane
