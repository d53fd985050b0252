// Foundation's strict Base64 decoding, the standard date description, the
// XML property-list writer as the override files use them, and files read
// and written whole with their fault switches.
#include <gtest/gtest.h>

#include "platform/core/base64.h"
#include "platform/core/data_file.h"
#include "platform/core/date_description.h"
#include "platform/core/property_list_file.h"
#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/sim/files.h"
#include "platform/system/temporary_files.h"
#include "support/fresh_machine.h"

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

TEST(DateDescription, UTCTextAndTheDistantPast) {
  // 2024-01-31 08:15:02 UTC is 1706688902 s after 1970, 978307200 s of which precede the reference date.
  EXPECT_EQ(platform::dateDescription({1706688902.0 - 978307200.0}), "2024-01-31 08:15:02 +0000");
  EXPECT_EQ(platform::dateDescription({0.75}), "2001-01-01 00:00:00 +0000");
  EXPECT_EQ(platform::dateDescription({-0.5}), "2000-12-31 23:59:59 +0000");
  EXPECT_EQ(platform::dateDescription(platform::distantPast()), "0001-01-01 00:00:00 +0000");
}

class PropertyListFile : public orvane_test::FreshMachine {};

TEST_F(PropertyListFile, WritesXMLThatReadsBackWithItsTypes) {
  const platform::Dictionary dict{{"data", Data{1, 2}},         {"integer", 42},
                                  {"string", "name"},           {"boolean", true},
                                  {"real", 10.0699301},         {"array", platform::Array{Data{3}}}};
  const std::string path = platform::temporaryDirectory() + "test.plist";
  ASSERT_TRUE(platform::writeDictionaryToFile(dict, path, platform::WriteMode::direct));
  EXPECT_FALSE(platform::writeDictionaryToFile(dict, "/no/such/folder/test.plist", platform::WriteMode::direct));
  std::ifstream in(platform::hostPath(path));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<?xml"), std::string::npos);
  EXPECT_NE(text.find("<key>integer</key>"), std::string::npos);
  EXPECT_NE(text.find("<integer>42</integer>"), std::string::npos);
  EXPECT_NE(text.find("<true/>"), std::string::npos);
  EXPECT_EQ(platform::dictionaryFromFile(path), dict);
}

class DataFile : public orvane_test::FreshMachine {};

TEST_F(DataFile, WholeFilesAndTheirFaults) {
  using platform::WriteMode;
  const std::string path = platform::temporaryDirectory() + "bytes.bin";
  const Data first{0x00, 0xFF, 0x0A, 0x0D};
  const Data second{1, 2, 3};
  EXPECT_FALSE(platform::dataFromFile(path));
  ASSERT_TRUE(platform::writeDataToFile(first, path, WriteMode::direct));
  EXPECT_EQ(platform::dataFromFile(path), first);
  ASSERT_TRUE(platform::writeDataToFile(second, path, WriteMode::atomically));
  EXPECT_EQ(platform::dataFromFile(path), second);
  ASSERT_TRUE(platform::writeDataToFile({}, path, WriteMode::atomically));
  EXPECT_EQ(platform::dataFromFile(path), Data{});
  // A folder and a path in a missing folder.
  EXPECT_FALSE(platform::dataFromFile(platform::temporaryDirectory()));
  EXPECT_FALSE(platform::writeDataToFile(first, "/no/such/folder/bytes.bin", WriteMode::atomically));

  // Failing writes leave the file as it was and no temporary file behind.
  ASSERT_TRUE(platform::writeDataToFile(first, path, WriteMode::direct));
  for (const auto& faults : {platform::sim::FileFaults{.failWrites = true}, platform::sim::FileFaults{.failRenames = true}}) {
    platform::sim::setFileFaults(faults);
    EXPECT_FALSE(platform::writeDataToFile(second, path, WriteMode::atomically));
    platform::sim::setFileFaults({});
    EXPECT_EQ(platform::dataFromFile(path), first);
    EXPECT_FALSE(std::filesystem::exists(platform::hostPath(path + ".orvane-write")));
  }
  platform::sim::setFileFaults({.failReads = true});
  EXPECT_FALSE(platform::dataFromFile(path));
  // A fresh machine has no faults.
  startMachine();
  EXPECT_FALSE(platform::sim::fileFaults().failReads);
}

}  // namespace
