#include "platform/core/unicode_text.h"

#include <cstddef>

namespace platform {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The bytes at a place that belong to one sequence.
struct Sequence {
  std::size_t length = 1;
  bool wellFormed = true;
};

// The sequence at `at`: its whole length when it is well-formed, else the
// length of its maximal subpart (at least 1). The second byte's range
// depends on the first, which keeps out overlong forms, surrogates and code
// points above U+10FFFF; later bytes are 80..BF.
Sequence sequenceAt(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  if (c < 0x80) return {1, true};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t taken = 1;
  for (; taken < length && at + taken < s.size(); ++taken) {
    const auto next = static_cast<unsigned char>(s[at + taken]);
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
  }
  return {taken, taken == length};
}

// Where the first byte of a malformed sequence is; npos when there is none.
std::size_t firstMalformed(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    // Plain ASCII is most text: skip it a byte at a time without the table.
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Sequence sequence = sequenceAt(s, i);
    if (!sequence.wellFormed) return i;
    i += sequence.length;
  }
  return std::string_view::npos;
}

}  // namespace

std::string validUtf8(std::string_view bytes) {
  std::string text(bytes);
  makeValidUtf8(text);
  return text;
}

bool makeValidUtf8(std::string& text) {
  const std::size_t first = firstMalformed(text);
  if (first == std::string_view::npos) return false;
  const std::string_view in(text);
  std::string out;
  out.reserve(text.size() + 8);
  out.append(in.substr(0, first));
  for (std::size_t i = first; i < in.size();) {
    const Sequence sequence = sequenceAt(in, i);
    if (sequence.wellFormed)
      out.append(in.substr(i, sequence.length));
    else
      out.append(kReplacement);
    i += sequence.length;
  }
  text = std::move(out);
  return true;
}

bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool isWhitespace(char32_t c) {
  return c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t i) {
  const auto [length, wellFormed] = sequenceAt(text, i);
  if (!wellFormed) return std::nullopt;
  // The lead byte's payload bits, by the sequence's length; each later byte gives six.
  constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(text[i]) & kLeadBits[length - 1];
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  return Utf8Character{c, length};
}

std::pair<char32_t, std::size_t> decodeUtf8At(std::string_view text, std::size_t i) {
  if (const auto character = utf8CharacterAt(text, i)) return {character->scalar, character->length};
  return {U'\uFFFD', 1};
}

}  // namespace platform
