// The text views of EDID bytes: every view of an EDID header, a whole
// 128-byte block in the line-based views, and the short and empty buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "settings/edid_text.h"

namespace orvane_test {
namespace {

using orvane::formatEDIDData;

const platform::Data kHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
const std::string kEditorHeader =
    "     00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F  \n"
    "     -----------  -----------  -----------  -----------";

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(EDIDText, TheHeaderInEveryView) {
  struct Case {
    std::int64_t format;
    std::string text;
  };
  const Case cases[] = {
      {0, "AP///////wA="},
      {1, "00 FF FF FF FF FF FF 00 "},
      {2, "{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}"},
      {3, kEditorHeader + "\n00 | 00 FF FF FF  FF FF FF 00  "},
      {10, "EDID data is available - 8 bytes"},
      // A stored value with no view of its own shows Base64.
      {5, "AP///////wA="},
      {-1, "AP///////wA="},
  };
  for (const auto& c : cases) EXPECT_EQ(formatEDIDData(kHeader, c.format), c.text) << c.format;
}

TEST(EDIDText, AWholeBlockInTheLineViews) {
  platform::Data block(128);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);

  const auto hex = splitLines(formatEDIDData(block, 1));
  ASSERT_EQ(hex.size(), 8u);
  for (auto& line : hex) {
    ASSERT_EQ(line.size(), 16u * 3 - 1) << line;
    EXPECT_NE(line.back(), ' ');
  }
  EXPECT_EQ(hex[7], "70 71 72 73 74 75 76 77 78 79 7A 7B 7C 7D 7E 7F");

  const std::string editor = formatEDIDData(block, 3);
  EXPECT_EQ(editor.back(), '\n');
  const auto rows = splitLines(editor);
  // Two header lines, eight rows and an empty line after the row of offset 30 (and at the end).
  ASSERT_EQ(rows.size(), 2u + 8 + 1);
  const std::vector<std::string> offsets = {"00", "10", "20", "30", "", "40", "50", "60", "70"};
  for (std::size_t i = 0; i < offsets.size(); ++i)
    EXPECT_EQ(rows[2 + i].substr(0, offsets[i].empty() ? 0 : 5), offsets[i].empty() ? "" : offsets[i] + " | ");
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[2], "00 | 00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F ");

  const auto array = splitLines(formatEDIDData(block, 2));
  ASSERT_EQ(array.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(std::count(array[i].begin(), array[i].end(), 'x'), 12) << i;
  EXPECT_EQ(array[10], "0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F}");
  EXPECT_EQ(array[0].substr(0, 7), "{0x00, ");
  EXPECT_EQ(array[0].substr(array[0].size() - 2), ", ");
}

TEST(EDIDText, ShortAndEmptyBuffers) {
  EXPECT_EQ(formatEDIDData({0xAB}, 2), "{0xAB}");
  EXPECT_EQ(formatEDIDData({}, 2), "{}");
  EXPECT_EQ(formatEDIDData({}, 3), kEditorHeader);
  EXPECT_EQ(formatEDIDData({}, 1), "");
  EXPECT_EQ(formatEDIDData({}, 0), "");
  EXPECT_EQ(formatEDIDData({}, 10), "EDID data is available - 0 bytes");
  // Offsets keep growing past two digits.
  const std::string longer = formatEDIDData(platform::Data(257, 0x11), 3);
  EXPECT_NE(longer.find("\n100 | 11 "), std::string::npos);
}

}  // namespace
}  // namespace orvane_test
