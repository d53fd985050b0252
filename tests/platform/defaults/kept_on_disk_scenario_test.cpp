// What another tool wrote into a settings file that the store cannot hold:
// the store holds no value for such a key (never a part of one), the log
// names it, and every save writes it back as the file held it until the app
// writes or removes that key, in a binary file and an XML one alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"

using namespace platform;
using namespace std::string_literals;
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
  const auto root = b.dictionary({{b.ascii("twice"), b.ascii("first")},
                                  {b.ascii("keep"), b.ascii("yes")},
                                  {b.ascii("uid"), b.uid(7)},
                                  {b.ascii("null"), b.null()},
                                  {b.ascii("big"), b.wideInteger(1, 0)},  // 2^64
                                  {b.ascii("deep"), deep},
                                  {b.ascii("shared"), shared},
                                  {b.ascii("nest"), b.dictionary({{b.ascii("ok"), b.integer(1, 1)}, {b.ascii("uid"), b.uid(8)}})},
                                  {b.integer(5, 1), b.ascii("five")},
                                  {b.ascii("twice"), b.ascii("again")}});
  return {b.bytes(root),
          {"twice", "uid", "null", "big", "deep", "shared", "nest"},
          {"\"uid\" (a UID, which settings do not hold)", "\"null\" (a null, which settings do not hold)",
           "\"big\" (an integer beyond 64 bits)", firstItems("deep", 63) + " (nested more than 64 levels deep)",
           "\"shared\" (expands past the bound of 1000 objects)", "\"nest\" > \"uid\" (a UID, which settings do not hold)",
           "entry 9 (a key that is not text)", "\"twice\" (a key that the dictionary holds already)"}};
}

// A binary file of another tool: what the store cannot hold of it (a UID, a
// null, an integer beyond 64 bits in the 16-byte form, a list nested 80
// deep, a value expanding past a bound, a dictionary holding a UID, a key
// that is not text, a key the file holds twice) is named, not held (neither
// entry of the key held twice), and written back by
// a save with a later change as the file held it: its objects the same, a
// value shared within it still shared. Writing or removing such a key ends
// that; a new value of such a key that a save leaves out leaves the file
// what it held.
TEST_F(KeptOnDisk, WhatABinaryFileHoldsThatTheStoreCannotIsWrittenBackAsItWas) {
  sim::setSettingsFileLimits(core_detail::plistio::kMaxFileBytes, 1000);
  const ForeignBinaryFile foreign = foreignBinaryFile();
  writeFile(foreign.bytes);
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(), (Dictionary{{"keep", Value("yes")}}));
  for (const char* key : {"twice", "uid", "big", "deep", "shared", "nest"})
    EXPECT_FALSE(store().objectExists(key)) << key;
  std::string named;
  for (const auto& n : foreign.named) named += (named.empty() ? "" : ", ") + n;
  EXPECT_TRUE(loggedContains("holds 8 entries the domain app.orvane.Orvane cannot hold, left out: " + named +
                             "; the values of \"twice\", \"uid\", \"null\", \"big\", \"deep\", \"shared\", \"nest\", an "
                             "entry whose key is not text are kept on disk as the file holds them but not read, until "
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
  store().remove("twice");
  ASSERT_TRUE(store().synchronize());
  EXPECT_EQ(binaryPlistEntries(fileText(), "uid"), std::vector<std::string>{"1005"});
  EXPECT_TRUE(binaryPlistEntries(fileText(), "big").empty());
  EXPECT_TRUE(binaryPlistEntries(fileText(), "twice").empty());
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

// The root's entries of the file at `path` as plistutil (another tool's
// reader: libplist) reads them, each as the XML text it writes of it, by key:
// the file converted to a binary one, which is then written as XML.
std::map<std::string, std::string> asPlistutilReadsIt(const std::string& path) {
  const std::string copy = (homeDirectory() / "plistutil-copy.bin").string();
  const std::string command =
      "plistutil -i '" + path + "' -f bin -o '" + copy + "' && plistutil -i '" + copy + "' -f xml -o -";
  std::map<std::string, std::string> entries;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return entries;
  std::string out;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  EXPECT_EQ(pclose(p), 0) << command;
  // A root entry starts at a line "\t<key>...</key>" and runs to the next one or the root's end.
  std::string* entry = nullptr;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("\t<key>") && line.ends_with("</key>"))
      entry = &entries[line.substr(6, line.size() - 12)];
    else if (line == "</dict>")
      entry = nullptr;
    else if (entry)
      *entry += line + "\n";
  }
  EXPECT_FALSE(entries.empty()) << out;
  return entries;
}

// An XML settings file of another tool holding dates, reals, data, a
// Boolean and text that are not well formed, a key it holds twice (at the
// root, and inside a value), a key in a list, an integer beyond 64 bits and a
// date before the year 1000 beside a value of its own: the store holds no
// value for any but the last two, each named, and reads those; nothing is set
// aside. A save writes back what XML can write as it was read and the rest as
// the file held it, so that another tool's reader reads every entry of the
// file as it did before. Each stays so until the app writes or removes its
// key, and the log says how many values the file keeps unread; without an
// entry left out, the file is binary and holds the old date as it was read.
TEST_F(KeptOnDisk, AnXmlFileWithValuesNotWellFormedLosesNothingAcrossASave) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"when", "<date>garbage</date>"},
      {"ratio", "<real>abc</real>"},
      {"twice", "<string>first</string>"},
      {"big", "<integer>18446744073709551616</integer>"},
      {"old", "<date>0500-01-01T00:00:00Z</date>"},
      {"keep", "<string>yes</string>"},
      {"twice", "<integer>2</integer>"},
      {"nest", "<dict>\n\t\t<key>a</key>\n\t\t<true/>\n\t\t<key>a</key>\n\t\t<false/>\n\t</dict>"},
      {"tail", "<real>2.5e3x</real>"},
      {"day", "<date>2020-02-30T00:00:00Z</date>"},
      {"bytes", "<data>!!!notbase64!!!</data>"},
      {"flag", "<true>yes</true>"},
      {"text", "<string>a&#xD800;b</string>"},
      {"list", "<array>\n\t\t<integer>1</integer>\n\t\t<key>k</key>\n\t</array>"},
      {"pad", "<data>AA=A</data>"},
  };
  const std::vector<std::string> unread = {"when", "ratio", "twice", "big", "nest", "tail",
                                           "day",  "bytes", "flag",  "text", "list"};
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : entries) xml += "\t<key>" + key + "</key>\n\t" + value + "\n";
  writeFile(xml + "</dict>\n</plist>\n");
  readAgain();
  const Value year500(Date{-47366985600});  // 0500-01-01T00:00:00Z
  EXPECT_EQ(store().dictionaryRepresentation(), (Dictionary{{"keep", Value("yes")}, {"old", year500}}));
  EXPECT_FALSE(std::filesystem::exists(path() + ".corrupt"));
  EXPECT_TRUE(loggedContains(
      "holds 12 entries the domain app.orvane.Orvane cannot hold, left out: \"when\" (a date that is not written "
      "YYYY-MM-DDTHH:MM:SSZ), \"ratio\" (a real number that is not a number), \"big\" (an integer beyond 64 bits), "
      "\"twice\" (a key that the dictionary holds already), \"nest\" > \"a\" (a key that the dictionary holds "
      "already), \"tail\" (a real number that is not a number), \"day\" (a date that is no day and time of the "
      "calendar), \"bytes\" (data that is not base64), \"flag\" (a Boolean holding text), \"text\" (text holding "
      "a reference to a surrogate, which is no character) and 2 more; the values of \"when\", \"ratio\", "
      "\"twice\", \"big\", \"nest\", \"tail\", \"day\", \"bytes\", \"flag\", \"text\" and 2 more are kept on disk"));

  const auto before = asPlistutilReadsIt(path());
  store().set("later", Value(9));
  ASSERT_TRUE(store().synchronize());
  const std::string saved = fileText();
  for (const auto& [key, value] : entries)
    EXPECT_NE(saved.find("<key>" + key + "</key>\n\t" + value + "\n"), std::string::npos) << key;
  auto after = asPlistutilReadsIt(path());
  EXPECT_EQ(after.erase("later"), 1u);
  EXPECT_EQ(after, before);
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(),
            (Dictionary{{"keep", Value("yes")}, {"old", year500}, {"later", Value(9)}}));

  // A new old date, which the XML file cannot hold, is left out: the file keeps the one it held.
  store().set("old", Value(Date{-44211312000}));  // 0600-01-01T00:00:00Z
  EXPECT_FALSE(store().synchronize());
  const std::string oldEntry = "<key>old</key>\n\t<date>0500-01-01T00:00:00Z</date>\n";
  ASSERT_NE(fileText().find(oldEntry), std::string::npos);
  EXPECT_EQ(fileText().find(oldEntry), fileText().rfind(oldEntry)) << "written once";
  EXPECT_EQ(fileText().find("<key>old</key>"), fileText().rfind("<key>old</key>"));
  // One value kept unread beside the old date, which is kept as its text but read.
  for (const std::string& key : unread) store().remove(key);
  store().synchronize();
  readAgain();
  EXPECT_TRUE(loggedContains(
      "holds 1 entry the domain app.orvane.Orvane cannot hold, left out: \"pad\" (data that is not base64); the value "
      "of \"pad\" is kept on disk as the file holds it but not read, until the app writes that key; every other value "
      "was read"));
  EXPECT_NE(fileText().find(oldEntry), std::string::npos);
  store().remove("pad");
  store().synchronize();
  EXPECT_TRUE(fileText().starts_with("bplist00"));
  readAgain();
  EXPECT_EQ(store().dictionaryRepresentation(),
            (Dictionary{{"keep", Value("yes")}, {"old", year500}, {"later", Value(9)}}));
}

// An XML value is read only when it is well formed: as another tool's reader
// (libplist) writes it and reads it back as written, by the format's own
// rules. Any other is left out and named, whatever that reader would have
// made of it (cut at the first letter, clamped, a date rolled into the next
// month, base64 with what is no base64 skipped or a "=" inside it read as
// its end, text cut at a U+0000, a Boolean whatever text it holds, a
// reference to a surrogate dropped or joined to its partner, a key in a list
// read as a string): the rest of a list is read without it.
TEST_F(KeptOnDisk, AnXmlValueIsReadExactlyOrLeftOut) {
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  const double inf = std::numeric_limits<double>::infinity();
  constexpr const char* kNotInteger = "an integer that is not a whole number";
  constexpr const char* kBeyond = "an integer beyond 64 bits";
  constexpr const char* kNotReal = "a real number that is not a number";
  constexpr const char* kNotWritten = "a date that is not written YYYY-MM-DDTHH:MM:SSZ";
  constexpr const char* kNoDay = "a date that is no day and time of the calendar";
  constexpr const char* kNotBase64 = "data that is not base64";
  constexpr const char* kBooleanWithText = "a Boolean holding text";
  constexpr const char* kSurrogate = "text holding a reference to a surrogate, which is no character";
  const struct {
    std::string entry;  // the key and its value
    std::optional<Value> read;  // what the dictionary holds for "n" (none: nothing)
    const char* why;            // why a value is left out (none: nothing is)
    std::string where = "\"n\"";
  } cases[] = {
      {"<key>n</key><integer>5</integer>", Value(5), nullptr},
      {"<key>n</key><integer> \n+5\t</integer>", Value(5), nullptr},
      {"<key>n</key><integer>-0</integer>", Value(0), nullptr},
      {"<key>n</key><integer>012</integer>", Value(12), nullptr},
      {"<key>n</key><integer>0x1F</integer>", Value(31), nullptr},
      {"<key>n</key><integer>1<!-- - -->2</integer>", Value(12), nullptr},
      {"<key>n</key><integer><![CDATA[7]]></integer>", Value(7), nullptr},
      {"<key>n</key><integer>&#52;2</integer>", Value(42), nullptr},
      {"<key>n</key><integer>18446744073709551615</integer>", Value(top), nullptr},
      {"<key>n</key><integer>9223372036854775808</integer>", Value(std::uint64_t{1} << 63), nullptr},
      {"<key>n</key><integer>-9223372036854775808</integer>", Value(min), nullptr},
      {"<key>n</key><integer>-0x8000000000000000</integer>", Value(min), nullptr},
      {"<key>n</key><integer>18446744073709551616</integer>", std::nullopt, kBeyond},
      {"<key>n</key><integer>-9223372036854775809</integer>", std::nullopt, kBeyond},
      {"<key>n</key><integer>0x10000000000000000</integer>", std::nullopt, kBeyond},
      {"<key>n</key><integer>12abc</integer>", std::nullopt, kNotInteger},
      {"<key>n</key><integer>1e3</integer>", std::nullopt, kNotInteger},
      {"<key>n</key><integer>- 5</integer>", std::nullopt, kNotInteger},
      {"<key>n</key><integer></integer>", std::nullopt, kNotInteger},
      {"<key>n</key><integer/>", std::nullopt, kNotInteger},
      {"<key>n</key><real> -1.5\n</real>", Value(-1.5), nullptr},
      {"<key>n</key><real>0.1</real>", Value(0.1), nullptr},
      {"<key>n</key><real>.5</real>", Value(0.5), nullptr},
      {"<key>n</key><real>2E3</real>", Value(2000.0), nullptr},
      {"<key>n</key><real>2500</real>", Value(2500.0), nullptr},
      {"<key>n</key><real>+infinity</real>", Value(inf), nullptr},
      {"<key>n</key><real>-INF</real>", Value(-inf), nullptr},
      {"<key>n</key><real>nan</real>", Value(std::nan("")), nullptr},
      {"<key>n</key><real>abc</real>", std::nullopt, kNotReal},
      {"<key>n</key><real>2.5e3x</real>", std::nullopt, kNotReal},
      {"<key>n</key><real>1,5</real>", std::nullopt, kNotReal},
      {"<key>n</key><real>0x1p3</real>", std::nullopt, kNotReal},
      {"<key>n</key><real>+-1</real>", std::nullopt, kNotReal},
      {"<key>n</key><real/>", std::nullopt, kNotReal},
      {"<key>n</key><real>1e400</real>", std::nullopt, "a real number beyond the range of a double"},
      {"<key>n</key><date>2020-02-29T12:34:56Z</date>", Value(Date{604672496}), nullptr},
      {"<key>n</key><date>\n2001-01-01T00:00:00Z </date>", Value(Date{0}), nullptr},
      {"<key>n</key><date>1969-12-31T23:59:59Z</date>", Value(Date{-978307201}), nullptr},
      {"<key>n</key><date>0400-02-29T00:00:00Z</date>", Value(Date{-50517648000}), nullptr},
      {"<key>n</key><date>garbage</date>", std::nullopt, kNotWritten},
      {"<key>n</key><date>2020-01-01</date>", std::nullopt, kNotWritten},
      {"<key>n</key><date>2020-01-01T00:00:00.5Z</date>", std::nullopt, kNotWritten},
      {"<key>n</key><date>12020-01-01T00:00:00Z</date>", std::nullopt, kNotWritten},
      {"<key>n</key><date/>", std::nullopt, kNotWritten},
      {"<key>n</key><date>2020-02-30T00:00:00Z</date>", std::nullopt, kNoDay},
      {"<key>n</key><date>0500-02-29T00:00:00Z</date>", std::nullopt, kNoDay},
      {"<key>n</key><date>2020-13-01T00:00:00Z</date>", std::nullopt, kNoDay},
      {"<key>n</key><date>2020-01-01T24:00:00Z</date>", std::nullopt, kNoDay},
      {"<key>n</key><date>2020-01-01T00:00:60Z</date>", std::nullopt, kNoDay},
      {"<key>n</key><data>\n\tAAEC\n\tAw Q=\n\t</data>", Value(Data{0, 1, 2, 3, 4}), nullptr},
      {"<key>n</key><data/>", Value(Data{}), nullptr},
      {"<key>n</key><data>!!!notbase64!!!</data>", std::nullopt, kNotBase64},
      {"<key>n</key><data>AAEC*AwQ=</data>", std::nullopt, kNotBase64},
      {"<key>n</key><data>AAECAwQ</data>", std::nullopt, kNotBase64},
      {"<key>n</key><data>AA==AA==</data>", std::nullopt, kNotBase64},
      {"<key>n</key><data>A===</data>", std::nullopt, kNotBase64},
      {"<key>n</key><data>AA=A</data>", std::nullopt, kNotBase64},
      {"<key>n</key><true/>", Value(true), nullptr},
      {"<key>n</key><false> <!-- no -->\n</false>", Value(false), nullptr},
      {"<key>n</key><true>yes</true>", std::nullopt, kBooleanWithText},
      {"<key>n</key><false>0</false>", std::nullopt, kBooleanWithText},
      {"<key>n</key><string>a&#0;b</string>", std::nullopt, "text holding U+0000, which XML has no form for"},
      {"<key>n</key><string>a\0b</string>"s, std::nullopt, "text holding U+0000, which XML has no form for"},
      {"<key>n</key><string>&#xD7FF;&#xE000;&#x10000;</string>", Value("\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80"),
       nullptr},
      {"<key>n</key><string>a&#xD800;b</string>", std::nullopt, kSurrogate},
      {"<key>n</key><string>&#55357;&#56832;</string>", std::nullopt, kSurrogate},
      {"<key>k&#0;z</key><true/>", std::nullopt, "a key holding U+0000, which XML has no form for", "\"k\\u0000z\""},
      {"<key>k&#xDFFF;</key><true/>", std::nullopt, "a key holding a reference to a surrogate, which is no character",
       "\"k\xEF\xBF\xBD\""},
      {"<key>n</key><array><integer>1</integer><key>k</key><integer>2</integer></array>",
       Value(Array{Value(1), Value(2)}), "a key, which a list does not hold", "\"n\" > item 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::string xml = "<plist version=\"1.0\"><dict>" + c.entry + "<key>keep</key><true/></dict></plist>";
    const auto reading = core_detail::plistio::fromBytes(xml);
    ASSERT_TRUE(reading) << reading.error();
    const auto& [read, leftOut, kept] = *reading;
    EXPECT_EQ(read.at("keep"), Value(true));
    if (c.read) {
      ASSERT_TRUE(read.contains("n"));
      EXPECT_TRUE(core_detail::plistio::readsBackAs(read.at("n"), *c.read)) << read.at("n").description();
    } else {
      EXPECT_EQ(read.size(), 1u);
    }
    if (c.why) {
      ASSERT_EQ(leftOut.size(), 1u);
      EXPECT_EQ(leftOut[0].where + " (" + leftOut[0].why + ")", c.where + " (" + c.why + ")");
    } else {
      EXPECT_TRUE(leftOut.empty());
    }
  }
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

// An XML file whose markup the parser could read as other entries than
// the scan judged (a declaration or a processing instruction that a '>' in
// quotes or a missing "?>" carries on past the root, a U+0000 in a tag, a
// dictionary's value without a key or a key without one before the next)
// is no property list: it is set aside byte for byte and the domain starts
// empty, rather than keep on disk an entry whose key the store holds as
// well, or lose an entry cut with a value that was none of it.
TEST_F(KeptOnDisk, AnXmlFileWhoseMarkupTheParserCouldReadOtherwiseIsSetAside) {
  const std::string root = "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer></dict></plist>";
  const std::string shadow = "<dict><key>a</key><date>garbage</date></dict>";
  const std::pair<const char*, std::string> cases[] = {
      {"a processing instruction that no \"?>\" ends", "<?x>" + shadow + "?>" + root},
      {"a '>' in quotes in a processing instruction", "<?x \"?>\"" + shadow + "?>" + root},
      {"a '>' in quotes in the document type", "<!DOCTYPE plist \">" + shadow + "\">" + root},
      {"a document type with a subset of its own", "<!DOCTYPE plist [ >" + shadow + " ]>" + root},
      {"a U+0000 in a tag's name", "<plist version=\"1.0\"><dict"s + '\0' + "><key>a</key><integer>1</integer></dict>" +
                                       "<dict><key>a</key><date>garbage</date>"},
      {"a value without a key",
       "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer><date>x</date></dict></plist>"},
      {"a key that does not close before the next element",
       "<plist version=\"1.0\"><dict><key><date></date><key>a</key><integer>1</integer></dict></plist>"},
      {"a key after a key", "<plist version=\"1.0\"><dict><key>a</key><key>a</key><integer>1</integer></dict></plist>"},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    std::filesystem::remove(path() + ".corrupt");
    writeFile(file);
    readAgain();
    EXPECT_EQ(store().dictionaryRepresentation(), Dictionary{});
    EXPECT_TRUE(loggedContains("could not be read (not a property list); it was moved to " + path() + ".corrupt"));
    std::ifstream aside(path() + ".corrupt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), file);
  }
}

// A key that the end of its dictionary follows, with no value (which the
// parser would drop without a word), is left out and named like other
// markup that does not fit, and kept on disk as the file wrote it: alone,
// after another entry, repeating a key (whose earlier entry is then not
// read either, so that the store and the log agree on the key), after a
// value kept as its text, or inside a value, which is then kept whole. The
// app's own saves write it back last in its dictionary, where it reads the
// same way again.
TEST_F(KeptOnDisk, AKeyWithoutAValueIsLeftOutNamedAndKeptAsWritten) {
  const struct {
    const char* name;
    std::string entries;  // of the root dictionary
    Dictionary read;
    std::string named;  // as the log names it
  } cases[] = {
      {"alone", "<key>a</key>", {}, "\"a\""},
      {"after an entry", "<key>b</key><integer>2</integer><key>a</key>", {{"b", Value(2)}}, "\"a\""},
      {"repeating a key", "<key>a</key><integer>1</integer><key>b</key><integer>2</integer><key>a</key>",
       {{"b", Value(2)}}, "\"a\""},
      // A date before the year 1000 is kept as its text too (XML would not
      // write it back as it was read): the key comes after it still.
      {"after a date XML would not write back", "<key>old</key><date>0999-06-01T00:00:00Z</date><key>a</key>",
       {{"old", Value(Date{-31607020800.0})}}, "\"a\""},
      {"inside a value",
       "<key>d</key><dict><key>x</key><integer>1</integer><key>a</key></dict><key>b</key><integer>2</integer>",
       {{"b", Value(2)}}, "\"d\" > \"a\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = "<plist version=\"1.0\"><dict>" + c.entries + "</dict></plist>";
    writeFile(file);
    readAgain();
    EXPECT_EQ(store().dictionaryRepresentation(), c.read);
    EXPECT_TRUE(loggedContains(c.named + " (a key without a value)"));
    store().set("z", Value(3));
    ASSERT_TRUE(store().synchronize());
    // Written back as the file held it, after the values, and read so again.
    const std::string written = fileText();
    for (const std::string& element : {"<key>a</key>"s, "<key>d</key>"s})
      EXPECT_EQ(written.find(element) != std::string::npos, file.find(element) != std::string::npos) << written;
    auto expected = c.read;
    expected.insert_or_assign("z", Value(3));
    readAgain();
    EXPECT_EQ(store().dictionaryRepresentation(), expected) << written;
    EXPECT_TRUE(loggedContains(c.named + " (a key without a value)"));
    EXPECT_FALSE(loggedContains("could not be read"));
  }
}

// An entry the store keeps unread costs only its own key, whatever the key:
// each kind of value the reader leaves out or reads oddly (a UID, an integer
// beyond 64 bits, a malformed number, a key given twice, a NUL in a key, a
// value past a bound, nesting past a bound) under each kind of key, filled
// in at a launch as the app fills it in (a foreign key it never touches, a
// menu level and a control's stored reading it gives a first value where
// none reads, the first-launch flag, the build number it stores at every
// launch). A run that then writes one other key saves it all, and the next
// run reads that key, the file's other key, each key the launch stored as
// it stored it, and the entry of a key it did not store still kept.
TEST_F(KeptOnDisk, AnEntryKeptUnreadCostsOnlyItsOwnKeyWhateverTheKey) {
  const struct {
    const char* name;
    std::string key;
    // What a launch of the app does with the key, and what it then holds.
    std::function<void(UserDefaults&, const std::string&)> launch;
    std::optional<Value> stored;
  } keyKinds[] = {
      {"a foreign key", "foreign", [](UserDefaults&, const std::string&) {}, std::nullopt},
      {"a menu level", "menuLevelBrightness",
       [](UserDefaults& d, const std::string& key) {
         if (d.integerForKey(key) == 0) d.setFirst(key, Value(1));
       },
       Value(1)},
      {"a control's stored reading", "hardwareBrightness-Quillet.Apple@1:Quillet.Display:37D8832A-",
       [](UserDefaults& d, const std::string& key) {
         if (const auto v = d.object(key); !v || !v->isNumber()) d.setFirst(key, Value(0.75f));
       },
       Value(0.75f)},
      {"a first-launch flag", "appAlreadyLaunched",
       [](UserDefaults& d, const std::string& key) {
         if (!d.boolForKey(key)) d.setFirst(key, Value(true));
       },
       Value(true)},
      {"the build number", "buildNumber", [](UserDefaults& d, const std::string& key) { d.set(key, Value(12900)); },
       Value(12900)},
  };
  // Each file holds "keepMe" = 7 and the odd entry under the key; `keptAs`
  // is the key of the entry the store keeps unread (the key itself, unless
  // the entry's own key is another).
  auto xmlFile = [](const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>keepMe</key><integer>7</integer>\n" +
           entries + "\n</dict>\n</plist>\n";
  };
  auto binaryFile = [](const std::string& key, auto value) {
    orvane_test::BinaryPlistBuilder b;
    return b.bytes(b.dictionary({{b.ascii("keepMe"), b.integer(7, 1)}, {b.ascii(key), value(b)}}));
  };
  const struct {
    const char* name;
    std::function<std::string(const std::string& key)> file;
    std::function<std::string(const std::string& key)> keptAs;
  } oddKinds[] = {
      {"a UID", [&](const std::string& key) { return binaryFile(key, [](auto& b) { return b.uid(3); }); },
       [](const std::string& key) { return key; }},
      {"an integer beyond 64 bits",
       [&](const std::string& key) {
         return xmlFile("<key>" + key + "</key><integer>99999999999999999999999</integer>");
       },
       [](const std::string& key) { return key; }},
      {"a malformed number",
       [&](const std::string& key) { return xmlFile("<key>" + key + "</key><integer>12abc</integer>"); },
       [](const std::string& key) { return key; }},
      {"a key given twice",
       [&](const std::string& key) {
         return xmlFile("<key>" + key + "</key><integer>2</integer><key>" + key + "</key><integer>3</integer>");
       },
       [](const std::string& key) { return key; }},
      {"a NUL in a key",
       [&](const std::string& key) { return xmlFile("<key>" + key + "&#0;x</key><integer>4</integer>"); },
       [](const std::string& key) { return key + "\0x"s; }},
      {"a value past a bound",
       [&](const std::string& key) {
         return binaryFile(key, [](auto& b) {
           auto shared = b.integer(1, 1);
           for (int level = 0; level < 3; ++level) shared = b.array(std::vector(10, shared));
           return shared;
         });
       },
       [](const std::string& key) { return key; }},
      {"nesting past a bound",
       [&](const std::string& key) {
         return binaryFile(key, [](auto& b) {
           auto deep = b.array({});
           for (int i = 1; i < 80; ++i) deep = b.array({deep});
           return deep;
         });
       },
       [](const std::string& key) { return key; }},
  };
  for (const auto& odd : oddKinds)
    for (const auto& kind : keyKinds) {
      SCOPED_TRACE(std::string(odd.name) + " under " + kind.name);
      sim::setSettingsFileLimits(core_detail::plistio::kMaxFileBytes, 1000);
      writeFile(odd.file(kind.key));
      readAgain();
      const std::string keptAs = odd.keptAs(kind.key);
      ASSERT_TRUE(store().keptUnread(keptAs));
      // A launch, then one other key written.
      kind.launch(store(), kind.key);
      store().set("fooA", Value(1));
      EXPECT_TRUE(store().synchronize());
      EXPECT_EQ(sim::whySettingsAreNotSaved(store()), std::nullopt);
      readAgain();
      EXPECT_EQ(store().object("fooA"), Value(1));
      EXPECT_EQ(store().object("keepMe"), Value(7));
      EXPECT_EQ(store().object(kind.key), kind.stored);
      EXPECT_EQ(store().keptUnread(keptAs), !kind.stored || keptAs != kind.key)
          << "the entry kept goes only with its key";
      EXPECT_FALSE(loggedContains("could not be read"));
    }
}

}  // namespace
