// Line breaking keeps every character whole: a line breaks between the
// characters of UTF-8 text, never inside one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/text_layout.h"

using namespace platform;

namespace {

TEST(TextLayout, LinesBreakBetweenCharactersNeverInsideOne) {
  // A piece is as wide as its bytes, so a character of several bytes is wider
  // than a line of one or four and still sets whole on a line of its own.
  const TextMeasure bytes = [](std::string_view piece) { return static_cast<double>(piece.size()); };
  struct Case {
    const char* text;
    double width;
    LineBreakMode mode;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "a", 1, LineBreakMode::byCharWrapping,
       {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "a"}},
      // A word wider than the line breaks between its characters.
      {"ab \xC3\xA9\xC3\xA9\xC3\xA9", 4, LineBreakMode::byWordWrapping, {"ab", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(layoutLines(c.text, c.width, c.mode, bytes), c.lines);
  }
}

}  // namespace
