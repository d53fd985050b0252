// Internal to the platform: text as a Mac's text system takes it in. Every
// route by which text enters the simulated Mac (typing, an alert's or a
// panel's answer, the pasteboard, a stored setting, a machine description)
// decodes its bytes here, so the system only ever sees valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace platform::detail {

// `bytes` as valid UTF-8. A stretch that is not part of a well-formed sequence
// becomes one U+FFFD each: the longest start of a well-formed sequence (its
// "maximal subpart"), or a single byte that starts none. Nothing is cut: the
// text after a bad byte is kept, and so is U+0000.
std::string validUtf8(std::string_view bytes);
// The same in place; false when the text was valid already (and left as it was).
bool makeValidUtf8(std::string& text);
// Whether `text` holds U+0000, a character no key types.
bool holdsNul(std::string_view text);

// Appends code point `c` (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t c);
// The character that starts at byte `i` of `text` and its length in bytes; a
// byte that starts no well-formed sequence stands alone for U+FFFD.
std::pair<char32_t, std::size_t> decodeUtf8At(std::string_view text, std::size_t i);

}  // namespace platform::detail
