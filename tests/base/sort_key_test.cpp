#include <gtest/gtest.h>

#include "base/sort_key.h"

namespace {

using orvane::menuSortKey;

TEST(MenuSortKey, UpperCasesAndComposesTheLatinBlocks) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"zeta", "ZETA"},
      {"\u00e9mile", "\u00c9MILE"},                 // composed é
      {"e\u0301mile", "\u00c9MILE"},                // e + combining acute
      {"\u00dfe", "SSE"},                           // ß
      {"\u00ff", "\u0178"},                         // ÿ to Ÿ
      {"y\u0308", "\u0178"},                        // decomposed ÿ
      {"\u0131i\u0307", "I\u0130"},                 // dotless i; i + dot above
      {"\u0142\u017e\u013a\u0149", "\u0141\u017d\u0139\u02bcN"},  // ł ž ĺ ŉ
      {"\u0138\u00f7", "\u0138\u00f7"},             // kra and the division sign have no capital
      {"o\u0328\u0304", "\u014c\u0328"},            // ogonek before macron: the macron composes
      {"c\u0301\u0327", "\u00c7\u0301"},            // marks reordered: the cedilla composes first
      {"\u03b1\u0301", "\u03b1\u0301"},             // other scripts stay as they are
      {"a\xff" "b", "A\xff" "B"},                   // a byte that is not UTF-8 is kept
  };
  for (const auto& c : cases) EXPECT_EQ(menuSortKey(c.text), c.key) << c.text;
}

TEST(MenuSortKey, KeysCompareByScalar) {
  EXPECT_LT(menuSortKey("1" "Zeta"), menuSortKey("Alpha"));
  EXPECT_LT(menuSortKey("alpha"), menuSortKey("Beta"));
  EXPECT_EQ(menuSortKey("E\u0301mile"), menuSortKey("\u00e9MILE"));
  EXPECT_LT(menuSortKey("Zed"), menuSortKey("\u00c9mile"));  // É is above Z
}

}  // namespace
