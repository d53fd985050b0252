// What another tool wrote into a settings file that the store cannot hold:
// the store holds no value for such a key (never a part of one), the log
// names it, and every save writes it back as the file held it until the app
// writes or removes that key, in a binary file and an XML one alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/core/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"

using namespace platform;
using orvane_test::binaryPlistEntries;

namespace {

class KeptOnDisk : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    std::filesystem::create_directories(std::filesystem::path(path()).parent_path());
  }
  static UserDefaults& store() { return UserDefaults::standard(); }
  static std::string path() { return store().filePath(); }
  static std::string fileText() {
    std::ifstream in(path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeFile(const std::string& bytes) { std::ofstream(path(), std::ios::binary | std::ios::trunc) << bytes; }
  // The store reads the file again, as at the next start.
  void readAgain() {
    markLog();
    store().reload();
    store().dictionaryRepresentation();
  }
};

// "item 1" on each of `levels` levels after `key`.
std::string firstItems(const std::string& key, int levels) {
  std::string where = "\"" + key + "\"";
  for (int i = 0; i < levels; ++i) where += " > item 1";
  return where;
}

// A binary file holding one value of each kind the store cannot hold, or
// holds only in part, beside one it holds; each named as the log names it.
struct ForeignBinaryFile {
  std::string bytes;
  std::vector<std::string> keys;  // the keys whose values the file keeps unread
  std::vector<std::string> named;
};

ForeignBinaryFile foreignBinaryFile() {
  orvane_test::BinaryPlistBuilder b;
  auto deep = b.array({});
  for (int i = 1; i < 80; ++i) deep = b.array({deep});
  // 1 + 10 + 100 + 1000 objects once every reference is followed: past a
  // bound of 1000 objects, in a file of a few dozen.
  auto shared = b.integer(1, 1);
  for (int level = 0; level < 3; ++level) shared = b.array(std::vector(10, shared));
  const auto root = b.dictionary({{b.ascii("keep"), b.ascii("yes")},
                                  {b.ascii("uid"), b.uid(7)},
                                  {b.ascii("null"), b.null()},
                                  {b.ascii("big"), b.wideInteger(1, 0)},  // 2^64
                                  {b.ascii("deep"), deep},
                                  {b.ascii("shared"), shared},
                                  {b.ascii("nest"), b.dictionary({{b.ascii("ok"), b.integer(1, 1)}, {b.ascii("uid"), b.uid(8)}})},
                                  {b.integer(5, 1), b.ascii("five")},
                                  {b.ascii("keep"), b.ascii("again")}});
  return {b.bytes(root),
          {"uid", "null", "big", "deep", "shared", "nest", "keep"},
          {"\"uid\" (a UID, which settings do not hold)", "\"null\" (a null, which settings do not hold)",
           "\"big\" (an integer beyond 64 bits)", firstItems("deep", 63) + " (nested more than 64 levels deep)",
           "\"shared\" (expands past the bound of 1000 objects)", "\"nest\" > \"uid\" (a UID, which settings do not hold)",
           "entry 8 (a key that is not text)", "\"keep\" (a key that the dictionary holds already)"}};
}

// A binary file of another tool: what the store cannot hold of it (a UID, a
// null, an integer beyond 64 bits in the 16-byte form, a list nested 80
// deep, a value expanding past a bound, a dictionary holding a UID, a key
// that is not text or repeats one) is named, not held, and written back by
// a save with a later change as the file held it: its objects the same, a
// value shared within it still shared. Writing or removing such a key ends
// that; a new value of such a key that a save leaves out leaves the file
// what it held.
TEST_F(KeptOnDisk, WhatABinaryFileHoldsThatTheStoreCannotIsWrittenBackAsItWas) {
  sim::setSettingsFileLimits(plistio::kMaxFileBytes, 1000);
  const ForeignBinaryFile foreign = foreignBinaryFile();
  writeFile(foreign.bytes);
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(), (Dictionary{{"keep", Value("yes")}}));
  for (const char* key : {"uid", "big", "deep", "shared", "nest"}) EXPECT_FALSE(store().objectExists(key)) << key;
  std::string named;
  for (const auto& n : foreign.named) named += (named.empty() ? "" : ", ") + n;
  EXPECT_TRUE(loggedContains("holds 8 entries the domain app.orvane.Orvane cannot hold, left out: " + named +
                             "; the values of \"uid\", \"null\", \"big\", \"deep\", \"shared\", \"nest\", an entry whose "
                             "key is not text, \"keep\" are kept on disk as the file holds them but not read, until "
                             "the app writes those keys; every other value was read"));

  store().set("later", Value(9));
  EXPECT_TRUE(store().synchronize()) << "every value of the store is saved";
  const std::string saved = fileText();
  for (const std::string& key : foreign.keys)
    EXPECT_EQ(binaryPlistEntries(saved, key), binaryPlistEntries(foreign.bytes, key)) << key;
  EXPECT_EQ(binaryPlistEntries(saved, "later"), std::vector<std::string>{"1009"});
  EXPECT_LT(saved.size(), 2 * foreign.bytes.size()) << "shared objects stay shared";
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(), (Dictionary{{"keep", Value("yes")}, {"later", Value(9)}}));
  EXPECT_TRUE(loggedContains("holds 8 entries")) << "each is there again, the key that is not text included";

  // Written or removed by the app, a key holds what the app gave it.
  store().set("uid", Value(5));
  store().remove("big");
  ASSERT_TRUE(store().synchronize());
  EXPECT_EQ(binaryPlistEntries(fileText(), "uid"), std::vector<std::string>{"1005"});
  EXPECT_TRUE(binaryPlistEntries(fileText(), "big").empty());
  EXPECT_EQ(binaryPlistEntries(fileText(), "deep"), binaryPlistEntries(foreign.bytes, "deep"));

  // A new value of a key kept unread that the save must leave out: the file
  // keeps what it held for the key.
  sim::setSettingsFileLimits(fileText().size() + 200, 1000);
  markLog();
  store().set("nest", Value(std::string(4000, 'n')));
  EXPECT_FALSE(store().synchronize());
  EXPECT_TRUE(loggedContains(path() + " keeps the values it held for \"nest\""));
  EXPECT_EQ(binaryPlistEntries(fileText(), "nest"), binaryPlistEntries(foreign.bytes, "nest"));
  readAgain();
  EXPECT_FALSE(store().objectExists("nest"));
  EXPECT_EQ(store().integerForKey("uid"), 5);
}

// An entry the store would keep unread whose bytes run past the objects'
// part of the file (a UID whose number would take 16 bytes, more than the
// file holds after it) cannot be kept as the file holds it: the file is
// malformed, as it is when a value read runs past it, and is moved aside.
TEST_F(KeptOnDisk, AnEntryWhoseBytesRunPastTheFileMakesItMalformed) {
  orvane_test::BinaryPlistBuilder b;
  const auto root = b.dictionary({{b.ascii("keep"), b.ascii("yes")}, {b.ascii("uid"), b.uid(7)}});
  std::string bytes = b.bytes(root);
  const std::size_t uid = bytes.find(std::string("\x80\x07", 2));
  ASSERT_NE(uid, std::string::npos);
  bytes[uid] = '\x8F';
  writeFile(bytes);
  readAgain();
  EXPECT_FALSE(store().objectExists("keep"));
  EXPECT_TRUE(std::filesystem::exists(path() + ".corrupt"));
}

// An XML file of another tool: an integer beyond 64 bits, either side, one
// whose text is not a number, a list nested 80 deep and a list holding such
// an integer are each named and not held; a save keeps the file XML, each of
// them in it as the file's own text, until the app writes its key.
TEST_F(KeptOnDisk, WhatAnXmlFileHoldsThatTheStoreCannotStaysInItAsItsOwnText) {
  std::string deep;
  for (int i = 0; i < 80; ++i) deep += "<array>";
  for (int i = 0; i < 80; ++i) deep += "</array>";
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"huge", "<integer>18446744073709551616</integer>"},
      {"low", "<integer>-9223372036854775809</integer>"},
      {"odd", "<integer>12abc</integer>"},
      {"deep", deep},
      {"list", "<array><integer>1</integer><integer>99999999999999999999</integer></array>"},
  };
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                    "\t<key>keep</key>\n\t<string>yes</string>\n";
  for (const auto& [key, value] : kept) xml += "\t<key>" + key + "</key>\n\t" + value + "\n";
  writeFile(xml + "</dict>\n</plist>\n");
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(), (Dictionary{{"keep", Value("yes")}}));
  EXPECT_TRUE(loggedContains("left out: \"huge\" (an integer beyond 64 bits), \"low\" (an integer beyond 64 bits), "
                             "\"odd\" (an integer that is not a whole number), " +
                             firstItems("deep", 63) + " (nested more than 64 levels deep), "
                             "\"list\" > item 2 (an integer beyond 64 bits); the values of \"huge\", \"low\", \"odd\", "
                             "\"deep\", \"list\" are kept on disk"));

  store().set("later", Value(9));
  ASSERT_TRUE(store().synchronize());
  std::string saved = fileText();
  EXPECT_TRUE(saved.starts_with("<?xml")) << "an XML file holds what no binary one can";
  for (const auto& [key, value] : kept)
    EXPECT_NE(saved.find("<key>" + key + "</key>\n\t" + value + "\n"), std::string::npos) << key;
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(), (Dictionary{{"keep", Value("yes")}, {"later", Value(9)}}));

  store().set("low", Value(-1));
  ASSERT_TRUE(store().synchronize());
  saved = fileText();
  EXPECT_EQ(saved.find("-9223372036854775809"), std::string::npos);
  EXPECT_NE(saved.find("<key>huge</key>\n\t<integer>18446744073709551616</integer>"), std::string::npos);
  readAgain();
  EXPECT_EQ(store().integerForKey("low"), -1);
}

// An XML file keeping an entry unread is written back as XML: one whose
// other values XML would not give back as they were read (text holding a
// U+0000 the parser took) is moved aside whole instead; without an entry
// kept, it is read as it is.
TEST_F(KeptOnDisk, AnXmlFileKeepingAnEntryMustWriteBackWhole) {
  const std::string nul = std::string("<key>t</key><string>a") + '\0' + "b</string>";
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps);
    std::filesystem::remove(path() + ".corrupt");
    writeFile("<plist version=\"1.0\"><dict><key>keep</key><true/>" + nul +
              (keeps ? "<key>n</key><integer>12abc</integer>" : "") + "</dict></plist>");
    readAgain();
    EXPECT_EQ(store().objectExists("keep"), !keeps);
    EXPECT_EQ(std::filesystem::exists(path() + ".corrupt"), keeps);
  }
}

// An XML integer is read only when its text is a whole number within 64
// bits, signed or not (decimal, leading zeros and all, or hexadecimal after
// "0x"; blanks around it, a comment or CDATA in it, a character reference
// for a digit); any other is left out, named, whatever the parser would
// have made of it (clamped, cut at the first letter, read as octal).
TEST_F(KeptOnDisk, AnXmlIntegerIsReadExactlyOrLeftOut) {
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  const struct {
    const char* text;
    std::optional<Value> read;
    const char* why;
  } cases[] = {
      {"5", Value(5), nullptr},
      {" \n+5\t", Value(5), nullptr},
      {"-0", Value(0), nullptr},
      {"012", Value(12), nullptr},
      {"0x1F", Value(31), nullptr},
      {"1<!-- - -->2", Value(12), nullptr},
      {"<![CDATA[7]]>", Value(7), nullptr},
      {"&#52;2", Value(42), nullptr},
      {"18446744073709551615", Value(top), nullptr},
      {"9223372036854775808", Value(std::uint64_t{1} << 63), nullptr},
      {"-9223372036854775808", Value(min), nullptr},
      {"-0x8000000000000000", Value(min), nullptr},
      {"18446744073709551616", std::nullopt, "an integer beyond 64 bits"},
      {"-9223372036854775809", std::nullopt, "an integer beyond 64 bits"},
      {"0x10000000000000000", std::nullopt, "an integer beyond 64 bits"},
      {"12abc", std::nullopt, "an integer that is not a whole number"},
      {"1e3", std::nullopt, "an integer that is not a whole number"},
      {"- 5", std::nullopt, "an integer that is not a whole number"},
      {"", std::nullopt, "an integer that is not a whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string xml = std::string("<plist version=\"1.0\"><dict><key>n</key><integer>") + c.text +
                            "</integer><key>keep</key><true/></dict></plist>";
    std::string error;
    std::vector<plistio::LeftOut> leftOut;
    const auto read = plistio::fromBytes(xml, error, {}, &leftOut);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->at("keep"), Value(true));
    if (c.read) {
      EXPECT_EQ(read->at("n"), *c.read);
      EXPECT_TRUE(leftOut.empty());
    } else {
      EXPECT_FALSE(read->contains("n"));
      ASSERT_EQ(leftOut.size(), 1u);
      EXPECT_EQ(leftOut[0].where + " (" + leftOut[0].why + ")", std::string("\"n\" (") + c.why + ")");
    }
  }
  std::string error;
  EXPECT_EQ(plistio::fromBytes("<plist><dict><key>n</key><integer/></dict></plist>", error), Dictionary{});
}

// A save whose changed value does not read back, where the value the file
// held for that key does not either (two keys that are one as Unicode: the
// other one's value comes first), drops the held one too and writes every
// other value, saying so; the changed value stays in memory.
TEST_F(KeptOnDisk, ASaveWhereAChangedValueAndTheOneTheFileHeldBothFailToReadBack) {
  const std::string replacement = "k\xEF\xBF\xBD";  // "k" and U+FFFD
  store().set(replacement, Value(1));
  store().set("kept", Value(1));
  ASSERT_TRUE(store().synchronize());
  store().reload();
  ASSERT_EQ(store().integerForKey(replacement), 1);

  markLog();
  store().set("k\xE9", Value(2));  // written as "k" and U+FFFD, before it
  store().set(replacement, Value(3));
  store().set("later", Value(4));
  EXPECT_FALSE(store().synchronize());
  EXPECT_TRUE(loggedContains("were saved without the values of \"" + replacement +
                             "\": they would not read back as they were stored"));
  EXPECT_TRUE(loggedContains("were saved without the value " + path() + " held for \"" + replacement +
                             "\": it would not read back either"));
  EXPECT_EQ(store().integerForKey(replacement), 3);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path()).parent_path()), {}), 1)
      << "nothing left beside the file";
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(),
            (Dictionary{{replacement, Value(2)}, {"kept", Value(1)}, {"later", Value(4)}}));
}

}  // namespace
