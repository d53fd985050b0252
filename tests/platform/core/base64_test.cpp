// Foundation's strict Base64 decoding.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/base64.h"

namespace {

using platform::Data;

TEST(Base64, StrictDecoding) {
  struct Case {
    const char* text;
    std::optional<Data> bytes;
  };
  const Case cases[] = {
      {"", Data{}},
      {"AP8=", Data{0x00, 0xFF}},
      {"AP8A", Data{0x00, 0xFF, 0x00}},
      {"QQ==", Data{'A'}},
      {"+/+/", Data{0xFB, 0xFF, 0xBF}},
      {"AP8", std::nullopt},      // not a multiple of four
      {"AP8=\n", std::nullopt},   // a line break
      {"AP 8=", std::nullopt},    // a blank
      {"A=P8", std::nullopt},     // padding inside
      {"AP8*", std::nullopt},     // not a letter of the alphabet
      {"=AAA", std::nullopt},
      {"A===", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::decodeBase64(c.text), c.bytes) << c.text;
  const Data round{1, 2, 3, 4, 5};
  EXPECT_EQ(platform::decodeBase64(platform::encodeBase64(round)), round);
}

}  // namespace
