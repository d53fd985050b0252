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

// Upper-casing at the ends of each range the case mapping covers: the small
// letters of Basic Latin and Latin-1 Supplement, and the pairs of Latin
// Extended-A whose capitals stand on even code points, then on odd ones
// (from U+0139 to U+0148 and from U+0179 to U+017E), then on even ones again.
TEST(MenuSortKey, UpperCasesAtTheEndsOfEachRange) {
  struct Case {
    const char* text;
    const char* key;
  };
  const Case cases[] = {
      {"az", "AZ"},
      {"`{", "`{"},                      // beside a and z: no letters
      {"\u00b5", "\u039c"},              // micro sign: Greek capital mu
      {"\u00e0\u00fe", "\u00c0\u00de"},  // à and þ, the ends of the small letters
      {"\u00c0\u00de", "\u00c0\u00de"},  // their capitals stay
      {"\u0101\u0100", "\u0100\u0100"},  // ā, Ā: capitals on even code points
      {"\u0137", "\u0136"},              // ķ, the last pair before kra
      {"\u0139", "\u0139"},              // Ĺ: from here capitals on odd code points
      {"\u0148", "\u0147"},              // ň, the last of that run
      {"\u014b", "\u014a"},              // ŋ: even capitals again after ŉ
      {"\u0177\u0178", "\u0176\u0178"},  // ŷ; Ÿ is a capital
      {"\u017a\u0179", "\u0179\u0179"},  // ź, Ź: odd capitals to ž
      {"\u017f", "S"},                   // long s
      {"\u0130", "\u0130"},              // İ stays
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
