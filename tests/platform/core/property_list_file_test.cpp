// The XML property-list writer as the override files use them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/system/temporary_files.h"
#include "support/fresh_machine.h"

namespace {

using platform::Data;

class PropertyListFile : public orvane_test::FreshMachine {};

TEST_F(PropertyListFile, WritesXMLThatReadsBackWithItsTypes) {
  // One value of each kind, plus Data nested in an array, so the round trip below covers every
  // type the writer is given.
  const platform::Dictionary dict{{"data", Data{1, 2}},         {"integer", 42},
                                  {"string", "name"},           {"boolean", true},
                                  {"real", 10.0699301},         {"array", platform::Array{Data{3}}}};
  const std::string path = platform::temporaryDirectory() + "test.plist";
  ASSERT_TRUE(platform::writeDictionaryToFile(dict, path, platform::WriteMode::direct));
  // A folder that does not exist makes the write return false; the writer does not create it.
  EXPECT_FALSE(platform::writeDictionaryToFile(dict, "/no/such/folder/test.plist", platform::WriteMode::direct));
  std::ifstream in(platform::hostPath(path));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // These text checks pin the XML form itself, which the round trip at the end does not show.
  EXPECT_NE(text.find("<?xml"), std::string::npos);
  EXPECT_NE(text.find("<key>integer</key>"), std::string::npos);
  EXPECT_NE(text.find("<integer>42</integer>"), std::string::npos);
  EXPECT_NE(text.find("<true/>"), std::string::npos);
  // The read-back dictionary must equal the written one, including the real 10.0699301 and the
  // nested Data.
  EXPECT_EQ(platform::dictionaryFromFile(path), dict);
}

}  // namespace
