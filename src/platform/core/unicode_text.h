// Foundation stand-in: text as a Mac's text system takes it in and takes it
// apart, UTF-8 encoded. Every route by which text enters the simulated Mac
// (typing, an alert's or a panel's answer, the pasteboard, a stored setting, a
// machine description) decodes its bytes here, so the system only ever sees
// valid UTF-8; the system reads and writes characters through the same codec.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// `bytes` as valid UTF-8. A stretch that is not part of a well-formed sequence
// becomes one U+FFFD each: the longest start of a well-formed sequence (its
// "maximal subpart"), or a single byte that starts none. Nothing is cut: the
// text after a bad byte is kept, and so is U+0000.
std::string validUtf8(std::string_view bytes);
// The same in place; false when the text was valid already (and left as it was).
bool makeValidUtf8(std::string& text);
// Whether `text` holds U+0000, a character no key types.
bool holdsNul(std::string_view text);

// Whether `c` is Unicode's white space: the ASCII blanks and controls \t to
// \r, next line, no-break space, ogham space mark, the spaces U+2000 to
// U+200A, the line and paragraph separators, the narrow no-break, medium
// mathematical and ideographic spaces.
bool isWhitespace(char32_t c);

// Appends code point `c` (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// One character of UTF-8 text: its Unicode scalar and its length in bytes.
struct Utf8Character {
  char32_t scalar = 0;
  std::size_t length = 0;
};
// The character of the well-formed sequence that starts at byte `i` of `text`
// (`i` within it); none when the bytes there start none (an overlong form, a
// surrogate, a code point above U+10FFFF, a sequence cut short, a stray byte).
std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t i);
// The same with a byte that starts no well-formed sequence standing alone for
// U+FFFD: its scalar and length in bytes.
std::pair<char32_t, std::size_t> decodeUtf8At(std::string_view text, std::size_t i);

}  // namespace platform
