// The one decoder of text entering the simulated Mac, as a Mac's text system
// makes it: a malformed stretch becomes U+FFFD, a maximal subpart at a time.
// (The routes through it: widgets/text_entry_scenario_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/unicode_text.h"

using namespace platform;

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(UnicodeText, EachMalformedStretchBecomesOneReplacementCharacter) {
  struct Case {
    std::string bytes, text;
  };
  const std::string r = kFFFD;
  const Case cases[] = {
      {"\xE9t\xE9", r + "t" + r},                       // Latin-1 "été"
      {"\xC3\x28", r + "("},                            // a lead byte without its follower
      {"Caf\xE9 TV", "Caf" + r + " TV"},                // nothing after the bad byte is cut
      {"\xC0\xAF", r + r},                              // an overlong form: no byte starts a sequence
      {"\xE0\x80\xAF", r + r + r},                      // overlong in three bytes
      {"\xED\xA0\x80", r + r + r},                      // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},              // beyond U+10FFFF
      {"\xF5\xFF\x80", r + r + r},                      // bytes that never start a sequence
      {"\xE2\x82", r},                                  // a sequence cut short at the end: one
      {"\xF0\x9F\x98" "a", r + "a"},                    // ...or before another character
      // The standard's own example of the practice (U+FFFD per maximal subpart).
      {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(validUtf8(c.bytes), c.text);
    std::string inPlace = c.bytes;
    EXPECT_TRUE(makeValidUtf8(inPlace));
    EXPECT_EQ(inPlace, c.text);
  }
  // Valid text, U+0000 and the replacement character included, is left as it is.
  for (const std::string& valid : {std::string("\xC3\xA9t\xC3\xA9"), std::string("a\xF0\x9F\x98\x80" "b"), kFFFD,
                                  std::string("\xF4\x8F\xBF\xBF"), std::string("a\0b", 3), std::string()}) {
    std::string inPlace = valid;
    EXPECT_FALSE(makeValidUtf8(inPlace)) << valid;
    EXPECT_EQ(inPlace, valid);
  }
}

// Taken apart a character at a time: a well-formed sequence gives its scalar
// and length (and encodes back to the same bytes); a byte that starts none
// gives no character, or U+FFFD standing for that one byte.
TEST(UnicodeText, EachCharacterIsReadWithItsLengthOrNotAtAll) {
  struct Case {
    std::string text;
    std::size_t at;
    std::optional<char32_t> scalar;
    std::size_t length;
  };
  const Case cases[] = {
      {"A", 0, U'A', 1},
      {"a\xC3\xA9", 1, U'\u00E9', 2},
      {"\xE2\x80\xAF", 0, U'\u202F', 3},
      {"\xEF\xBF\xBD", 0, U'\uFFFD', 3},  // the replacement character itself is a character
      {"\xF0\x9F\x98\x80", 0, U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", 0, U'\U0010FFFF', 4},
      {std::string("\0", 1), 0, U'\0', 1},
      {"\xC0\xAF", 0, std::nullopt, 1},          // overlong
      {"\xE0\x80\xAF", 0, std::nullopt, 1},      // overlong in three bytes
      {"\xED\xA0\x80", 0, std::nullopt, 1},      // a surrogate
      {"\xF4\x90\x80\x80", 0, std::nullopt, 1},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0, std::nullopt, 1},  // a byte that never starts a sequence
      {"\x80", 0, std::nullopt, 1},                // a follower alone
      {"\xC3\x28", 0, std::nullopt, 1},            // a lead byte without its follower
      {"x\xE2\x82", 1, std::nullopt, 1},           // cut short at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto character = utf8CharacterAt(c.text, c.at);
    const auto [scalar, length] = decodeUtf8At(c.text, c.at);
    EXPECT_EQ(length, c.length);
    if (!c.scalar) {
      EXPECT_FALSE(character.has_value());
      EXPECT_EQ(scalar, U'\uFFFD');
      continue;
    }
    ASSERT_TRUE(character.has_value());
    EXPECT_EQ(character->scalar, *c.scalar);
    EXPECT_EQ(character->length, c.length);
    EXPECT_EQ(scalar, *c.scalar);
    std::string encoded;
    appendUtf8(encoded, *c.scalar);
    EXPECT_EQ(encoded, c.text.substr(c.at, c.length));
  }
}

}  // namespace
