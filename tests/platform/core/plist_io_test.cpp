#include "platform/core/detail/plist_io.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/defaults/defaults_fixture.h"
#include "platform/defaults/user_defaults.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"
#include "support/results.h"

using namespace platform;
using orvane_test::Defaults;
using orvane_test::oneEntryPlist;
using orvane_test::sharedListsPlist;

namespace {

// A binary property list of a dictionary {"a": [[[...]]]} with `depth` lists.
std::string deepBinaryPlist(std::uint32_t depth) {
  std::string out = "bplist00";
  std::vector<std::uint32_t> offsets;
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  offsets.push_back(static_cast<std::uint32_t>(out.size()));
  out += '\xD1' + u32(1) + u32(2);
  offsets.push_back(static_cast<std::uint32_t>(out.size()));
  out += "\x51" "a";
  for (std::uint32_t i = 0; i < depth; ++i) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out += i + 1 < depth ? '\xA1' + u32(3 + i) : std::string(1, '\xA0');
  }
  const auto table = static_cast<std::uint32_t>(out.size());
  for (auto o : offsets) out += u32(o);
  out += std::string(6, '\0') + "\x04\x04" + std::string(4, '\0') + u32(static_cast<std::uint32_t>(offsets.size())) +
         std::string(8, '\0') + std::string(4, '\0') + u32(table);
  return out;
}

std::string deepXmlPlist(int depth) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>a</key>";
  for (int i = 0; i < depth; ++i) s += "<array>";
  for (int i = 0; i < depth; ++i) s += "</array>";
  return s + "</dict></plist>";
}

// The file keeps a date as the seconds the store holds, far from the
// reference date and within its second alike.
TEST_F(Defaults, DatesReadBackAsTheyWereStored) {
  auto& d = UserDefaults::standard();
  const std::vector<double> dates = {-1.5, -0.25, 0.000001, 700000000.123457, -3e9, 1e12};
  for (std::size_t i = 0; i < dates.size(); ++i) d.set("date" + std::to_string(i), Value(Date{dates[i]}));
  d.set("kept", Value("x"));
  restart(d);
  for (std::size_t i = 0; i < dates.size(); ++i) EXPECT_EQ(d.object("date" + std::to_string(i)), Value(Date{dates[i]}));
  EXPECT_EQ(d.stringForKey("kept"), "x");
}

// Another tool's file, binary or XML, holding integers above the signed
// 64-bit range (the 16-byte form, in binary) and dates far from the
// reference date: each is read as it is and written back as the same number
// and date, which another reader of the format finds again; an integer
// beyond 64 bits is left out, named. Written as XML, they are kept too.
TEST_F(Defaults, BigIntegersAndFarDatesFromAnotherToolAreKeptExactly) {
  const std::uint64_t top = ~std::uint64_t{0}, half = std::uint64_t{1} << 63;
  const double d1901 = -3150384833.0, d2070 = 2177550245.0, d3000 = 31538966950.0;
  orvane_test::BinaryPlistBuilder b;
  const std::string binary = b.bytes(b.dictionary({{b.ascii("top"), b.wideInteger(0, top)},
                                                   {b.ascii("half"), b.wideInteger(0, half)},
                                                   {b.ascii("minus"), b.integer(-5, 16)},
                                                   {b.ascii("beyond"), b.wideInteger(1, 0)},
                                                   {b.ascii("d1901"), b.date(d1901)},
                                                   {b.ascii("d2070"), b.date(d2070)},
                                                   {b.ascii("d3000"), b.date(d3000)}}));
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>top</key><integer>18446744073709551615</integer>"
                          "<key>half</key><integer>9223372036854775808</integer>"
                          "<key>minus</key><integer>-5</integer>"
                          "<key>d1901</key><date>1901-03-04T05:06:07Z</date>"
                          "<key>d2070</key><date>2070-01-02T03:04:05Z</date>"
                          "<key>d3000</key><date>3000-06-07T08:09:10Z</date>"
                          "</dict></plist>";
  const Dictionary expected{{"top", Value(top)},           {"half", Value(half)},          {"minus", Value(-5)},
                            {"d1901", Value(Date{d1901})}, {"d2070", Value(Date{d2070})}, {"d3000", Value(Date{d3000})}};
  ASSERT_EQ(expected.at("top").description(), "18446744073709551615");
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const auto& [format, bytes] : {std::pair{"binary", binary}, std::pair{"XML", xml}}) {
    SCOPED_TRACE(format);
    writeBytes(path, bytes);
    markLog();
    d.reload();
    EXPECT_EQ(d.dictionaryRepresentation(), expected);
    EXPECT_EQ(loggedContains("left out: \"beyond\" (an integer beyond 64 bits)"), std::string(format) == "binary");
    d.set("later", Value(9));
    restart(d);
    Dictionary withLater = expected;
    withLater.emplace("later", Value(9));
    EXPECT_EQ(d.dictionaryRepresentation(), withLater);
    // Another reader of the format finds the same numbers and dates.
    const std::string saved = bytesOf(path);
    plist_t root = nullptr;
    plist_from_bin(saved.data(), static_cast<std::uint32_t>(saved.size()), &root);
    ASSERT_NE(root, nullptr);
    char* text = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(root, &text, &length);
    const std::string asXml(text, length);
    plist_to_xml_free(text);
    plist_free(root);
    for (const char* shown : {"<integer>18446744073709551615</integer>", "<integer>9223372036854775808</integer>",
                              "<integer>-5</integer>", "<date>1901-03-04T05:06:07Z</date>",
                              "<date>2070-01-02T03:04:05Z</date>", "<date>3000-06-07T08:09:10Z</date>"})
      EXPECT_NE(asXml.find(shown), std::string::npos) << shown << "\n" << asXml;
    d.removePersistentDomain();
    ASSERT_TRUE(d.synchronize());
  }
  const auto read = core_detail::plistio::fromBytes(core_detail::plistio::toXML(expected));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->dictionary, expected);
}

// A list inside itself is no property list: the file is kept aside byte for
// byte, logged, and the domain starts empty.
TEST_F(Defaults, ASelfContainingFileIsCorrupt) {
  std::string selfContaining = deepBinaryPlist(3);
  selfContaining[8 + 9 + 2 + 5 + 4] = 2;  // the middle list holds its own parent
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  d.set("kept", Value(1));
  ASSERT_TRUE(d.synchronize());
  writeBytes(path, selfContaining);
  d.reload();
  EXPECT_FALSE(d.objectExists("kept"));
  EXPECT_EQ(bytesOf(path + ".corrupt"), selfContaining);
  EXPECT_TRUE(loggedContains("contains itself"));
  EXPECT_TRUE(loggedContains("was moved to " + path + ".corrupt"));
}

// One value beyond a bound of the reader (nested too deep, or shared so often
// that it expands past the objects or the bytes of text and data a file may
// give) is left out on its own, the log naming where it was; every other
// value is read, nothing is set aside, and the next save keeps them with
// what is written later, the value left out as the file held it. Files far
// deeper than any settings need read without running out of stack.
TEST_F(Defaults, AValueBeyondABoundIsLeftOutAloneAndTheRestIsRead) {
  auto path80 = [](std::size_t levels) {  // "x" and item 1 on every level after it, to the one left out
    std::string where = "\"x\"";
    for (std::size_t i = 0; i < levels; ++i) where += " > item 1";
    return where;
  };
  // {ddcRestoreMode: 1, keep: "yes", x: <lists nested `depth` deep>}, binary.
  auto binaryWithDeepX = [](int depth) {
    orvane_test::BinaryPlistBuilder b;
    auto inner = b.array({});
    for (int i = 1; i < depth; ++i) inner = b.array({inner});
    return b.bytes(b.dictionary({{b.ascii("ddcRestoreMode"), b.integer(1, 1)}, {b.ascii("keep"), b.ascii("yes")},
                                 {b.ascii("x"), inner}}));
  };
  auto xmlWithDeepX = [](int depth) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                    "<key>ddcRestoreMode</key><integer>1</integer><key>x</key>";
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s + "<key>keep</key><string>yes</string></dict></plist>";
  };
  // {ddcRestoreMode: 1, keep: "yes", x: <lists sharing their contents>}.
  auto sharedX = [](int levels, int width, const std::string& data) {
    orvane_test::BinaryPlistBuilder b;
    auto inner = data.empty() ? b.integer(1, 1) : b.data(data);
    for (int level = 0; level < levels; ++level) inner = b.array(std::vector(static_cast<std::size_t>(width), inner));
    return b.bytes(b.dictionary({{b.ascii("ddcRestoreMode"), b.integer(1, 1)}, {b.ascii("keep"), b.ascii("yes")},
                                 {b.ascii("x"), inner}}));
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string where, why;
  };
  const std::vector<Case> cases = {
      {"binary, 80 deep", binaryWithDeepX(80), path80(63), "nested more than 64 levels deep"},
      {"binary, 200000 deep", binaryWithDeepX(200000), path80(63), "nested more than 64 levels deep"},
      {"binary, one level too deep", binaryWithDeepX(64), path80(63), "nested more than 64 levels deep"},
      {"XML, 60000 deep", xmlWithDeepX(60000), path80(63), "nested more than 64 levels deep"},
      {"XML, one level too deep", xmlWithDeepX(64), path80(63), "nested more than 64 levels deep"},
      {"nine levels of ten shared lists", sharedX(9, 10, ""), "\"x\"", "expands past the bound of 1000000 objects"},
      {"a megabyte shared forty times", sharedX(1, 40, std::string(1 << 20, 'm')), "\"x\"",
       "expands past the bound of 33554432 bytes of text and data"},
  };
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path, c.bytes);
    markLog();
    d.reload();
    EXPECT_EQ(d.integerForKey("ddcRestoreMode"), 1);
    EXPECT_EQ(d.stringForKey("keep"), "yes");
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_TRUE(loggedContains("Settings file " + path + " holds 1 entry the domain app.orvane.Orvane cannot hold, "
                               "left out: " + c.where + " (" + c.why + "); the value of \"x\" is kept on disk as the "
                               "file holds it but not read, until the app writes that key; every other value was read"));
    EXPECT_FALSE(d.objectExists("x")) << "never a part of it";
    d.set("later", Value(9));
    markLog();
    restart(d);
    EXPECT_EQ(d.integerForKey("ddcRestoreMode"), 1);
    EXPECT_EQ(d.stringForKey("keep"), "yes");
    EXPECT_EQ(d.integerForKey("later"), 9);
    const std::string saved = bytesOf(path);
    if (c.bytes.starts_with("bplist00")) {
      EXPECT_EQ(orvane_test::binaryPlistEntries(saved, "x"), orvane_test::binaryPlistEntries(c.bytes, "x"));
    } else {
      const std::size_t from = c.bytes.find("<key>x</key>"), to = c.bytes.find("<key>keep</key>");
      EXPECT_NE(saved.find(c.bytes.substr(from, to - from)), std::string::npos);
    }
    EXPECT_TRUE(loggedContains(c.where + " (" + c.why + ")"));
    d.removePersistentDomain();
    ASSERT_TRUE(d.synchronize());
  }
  // As deep as allowed still reads whole, in both formats.
  for (const std::string& bytes : {deepXmlPlist(63), deepBinaryPlist(63)}) {
    writeBytes(path, bytes);
    markLog();
    d.reload();
    EXPECT_TRUE(d.objectExists("a"));
    EXPECT_FALSE(loggedContains("left out"));
  }
}

// Found by fuzzing: text that is not UTF-8 is read as valid text (so the file
// written next reads again).
TEST_F(Defaults, MalformedTextInASettingsFileLosesNothingElse) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  writeBytes(path, oneEntryPlist("a", "\xFF"));
  d.reload();
  EXPECT_EQ(d.stringForKey("a"), "\xEF\xBF\xBD");
  d.set("b", Value(1));
  restart(d);
  EXPECT_EQ(d.integerForKey("b"), 1);
  EXPECT_TRUE(d.objectExists("a"));
}

// A settings file written by another tool is read whole: text holding
// U+0000 (in ASCII or UTF-16 form, as a key or a value, nested or not) is
// kept whole, and saved and read back so. An entry the store cannot hold is
// left out on its own, the log naming where it was; the rest is read and the
// file is not set aside.
TEST_F(Defaults, AnotherToolsFileIsReadWholeAndWhatTheStoreCannotHoldIsLeftOutByName) {
  const std::string nulKey("x\0y", 3), nulText("a\0b", 3), nulWide("\xC3\xA9\0\xC3\xA9", 5);
  orvane_test::BinaryPlistBuilder b;
  const auto one = b.integer(1, 1);
  const auto nest = b.dictionary({{b.ascii(nulKey), one}, {b.ascii("uid"), b.uid(7)}, {b.integer(5, 1), one}});
  const auto list = b.array({b.ascii("first"), b.null(), b.utf16(nulWide)});
  const auto root = b.dictionary({{b.ascii("ddcRestoreMode"), one},
                                  {b.ascii("nest"), nest},
                                  {b.ascii("text"), b.ascii(nulText)},
                                  {b.ascii("list"), list},
                                  {b.ascii("twice"), one},
                                  {b.ascii("twice"), b.ascii("again")},
                                  {b.utf16(nulWide), b.integer(-2)}});
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  writeBytes(path, b.bytes(root));
  markLog();
  d.reload();
  // A value holding an entry left out is not held, not even in part.
  const Dictionary expected{{"ddcRestoreMode", Value(1)}, {"text", Value(nulText)}, {nulWide, Value(-2)}};
  EXPECT_EQ(d.dictionaryRepresentation(), expected);
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
  EXPECT_TRUE(loggedContains("Settings file " + path +
                             " holds 4 entries the domain app.orvane.Orvane cannot hold, left out: "
                             "\"nest\" > \"uid\" (a UID, which settings do not hold), "
                             "\"nest\" > entry 3 (a key that is not text), "
                             "\"list\" > item 2 (a null, which settings do not hold), "
                             "\"twice\" (a key that the dictionary holds already); the values of \"nest\", \"list\", "
                             "\"twice\" are kept on disk as the file holds them but not read, until the app writes "
                             "those keys; every other value was read"));

  const std::string before = bytesOf(path);
  d.set("after", Value(9));
  restart(d);
  Dictionary withAfter = expected;
  withAfter.emplace("after", Value(9));
  EXPECT_EQ(d.dictionaryRepresentation(), withAfter);
  for (const char* key : {"nest", "list", "twice"})
    EXPECT_EQ(orvane_test::binaryPlistEntries(bytesOf(path), key), orvane_test::binaryPlistEntries(before, key)) << key;
}

// Values of every kind and size the store writes are read by libplist,
// another reader of the format, as they were stored: integers of every
// width and sign, text in ASCII and UTF-16 form (beyond the first plane
// too), lengths past a marker's four bits, and more objects than one-byte
// references reach.
TEST_F(Defaults, AnotherReaderOfTheFormatReadsTheFileAsStored) {
  std::function<std::optional<Value>(plist_t)> valueOf = [&](plist_t node) -> std::optional<Value> {
    switch (plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
      }
      case PLIST_UINT: {
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return Value(static_cast<std::int64_t>(u));
      }
      case PLIST_REAL: {
        double r = 0;
        plist_get_real_val(node, &r);
        return Value(r);
      }
      case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* p = plist_get_string_ptr(node, &length);
        return Value(std::string(p, length));
      }
      case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* p = plist_get_data_ptr(node, &length);
        return Value(Data(p, p + length));
      }
      case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return Value(Date{sec + usec / 1e6});
      }
      case PLIST_ARRAY: {
        Array a;
        for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i) a.push_back(*valueOf(plist_array_get_item(node, i)));
        return Value(a);
      }
      case PLIST_DICT: {
        Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
          char* key = nullptr;
          plist_t item = nullptr;
          plist_dict_next_item(node, it, &key, &item);
          if (!item) break;
          dict.emplace(key, *valueOf(item));
          free(key);
        }
        free(it);
        return Value(dict);
      }
      default:
        return std::nullopt;
    }
  };
  Array many;
  for (int i = 0; i < 300; ++i) many.emplace_back(i * 1000);
  const Dictionary stored{
      {"yes", Value(true)},
      {"no", Value(false)},
      {"integers", Value(Array{Value(0), Value(255), Value(256), Value(65535), Value(65536), Value(4294967296LL),
                               Value(std::numeric_limits<std::int64_t>::max()), Value(-1),
                               Value(std::numeric_limits<std::int64_t>::min())})},
      {"reals", Value(Array{Value(0.1), Value(-2.5e300)})},
      {"date", Value(Date{700000000.25})},
      {"data", Value(Array{Value(Data{}), Value(Data{0, 1, 255}), Value(Data(300, 7))})},
      {"text", Value(Array{Value(""), Value("Generic Display"), Value("longer than fourteen bytes"),
                           Value("Caf\xC3\xA9 27\" \xE2\x80\x94 \xF0\x9D\x84\x9E")})},
      {"many", Value(many)},
      {"\xC3\xA9t\xC3\xA9", Value(Dictionary{{"inner", Value(Array{Value("x"), Value(2.5)})}})},
  };
  auto& d = UserDefaults::standard();
  for (const auto& [key, value] : stored) d.set(key, value);
  ASSERT_TRUE(d.synchronize());
  const std::string bytes = bytesOf(d.filePath());
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(valueOf(root), Value(stored));
  plist_free(root);
}

// Text beyond the first plane is written as a surrogate pair, at both ends
// of the planes beyond it, and the last character of the first plane as one
// unit; reading, a surrogate without its partner is U+FFFD, whichever half
// and wherever it is, and the characters either side of the surrogates are
// themselves.
TEST_F(Defaults, TextBeyondTheFirstPlaneIsWrittenAsSurrogatePairsAndALoneSurrogateReadsAsReplacement) {
  const std::string bytes = core_detail::plistio::toBinary({{"a", Value("\xEF\xBF\xBF")},          // U+FFFF
                                                           {"b", Value("\xF0\x90\x80\x80")},      // U+10000
                                                           {"c", Value("\xF4\x8F\xBF\xBF")}});    // U+10FFFF
  EXPECT_NE(bytes.find(std::string("\x61\xFF\xFF", 3)), std::string::npos) << "one unit";
  EXPECT_NE(bytes.find(std::string("\x62\xD8\x00\xDC\x00", 5)), std::string::npos) << "U+10000 as D800 DC00";
  EXPECT_NE(bytes.find(std::string("\x62\xDB\xFF\xDF\xFF", 5)), std::string::npos) << "U+10FFFF as DBFF DFFF";

  const std::string r = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::vector<std::uint16_t>, std::string>> cases = {
      {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
      {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
      {{0xDC00}, r},
      {{0xDFFF}, r},
      {{0x41, 0xDC00, 0x42}, "A" + r + "B"},
      {{0xD800}, r},
      {{0xDBFF, 0x41}, r + "A"},
      {{0xDC00, 0xD800}, r + r},
      {{0xD7FF}, "\xED\x9F\xBF"},
      {{0xE000}, "\xEE\x80\x80"},
  };
  for (const auto& [units, expected] : cases) {
    orvane_test::BinaryPlistBuilder b;
    const std::string file = b.bytes(b.dictionary({{b.ascii("t"), b.utf16Units(units)}}));
    const auto read = core_detail::plistio::fromBytes(file);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->dictionary.at("t"), Value(expected)) << "units " << ::testing::PrintToString(units);
  }
}

// The bounds hold exactly: a file at a bound reads, one past it does not. A
// list shared three ways on two levels reads as 15 objects (the dictionary,
// its key, 1 + 3 lists and 9 integers), and so does the same file written out
// as XML, where nothing is shared.
TEST_F(Defaults, TheReadersBoundsHoldExactly) {
  const std::string binary = sharedListsPlist(2, 3);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>a</key><array>";
  for (int i = 0; i < 3; ++i) xml += "<array><integer>1</integer><integer>1</integer><integer>1</integer></array>";
  xml += "</array></dict></plist>";
  for (const auto& [format, bytes] : {std::pair{"binary", binary}, std::pair{"XML", xml}}) {
    SCOPED_TRACE(format);
    const auto read = core_detail::plistio::fromBytes(bytes, {.maxObjects = 15});
    ASSERT_TRUE(read) << read.error();
    const Array inner{Value(1), Value(1), Value(1)};
    EXPECT_EQ(read->dictionary.at("a"), Value(Array{Value(inner), Value(inner), Value(inner)}));
    const auto beyond = core_detail::plistio::fromBytes(bytes, {.maxObjects = 14});
    ASSERT_TRUE(beyond) << beyond.error();
    EXPECT_EQ(beyond->dictionary, Dictionary{});
    const auto& leftOut = beyond->leftOut;
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].where, "\"a\"");
    EXPECT_EQ(leftOut[0].why, "expands past the bound of 14 objects");

    EXPECT_TRUE(core_detail::plistio::fromBytes(bytes, {.maxFileBytes = bytes.size()}));
    EXPECT_EQ(orvane_test::reasonOf(core_detail::plistio::fromBytes(bytes, {.maxFileBytes = bytes.size() - 1})),
              "larger than " + std::to_string(bytes.size() - 1) + " bytes");
  }
  // Text and data shared ten times: the key's byte and 1000 bytes of data
  // once each use is counted, from a file far smaller.
  {
    orvane_test::BinaryPlistBuilder b;
    const auto data = b.data(std::string(100, 'd'));
    const std::string shared = b.bytes(b.dictionary({{b.ascii("a"), b.array(std::vector(10, data))}}));
    ASSERT_LT(shared.size(), 1001u);
    const auto read = core_detail::plistio::fromBytes(shared, {.maxFileBytes = 1001});
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->dictionary.at("a"), Value(Array(10, Value(Data(100, 'd')))));
    EXPECT_TRUE(read->leftOut.empty());
    const auto beyond = core_detail::plistio::fromBytes(shared, {.maxFileBytes = 1000});
    ASSERT_TRUE(beyond) << beyond.error();
    EXPECT_EQ(beyond->dictionary, Dictionary{});
    ASSERT_EQ(beyond->leftOut.size(), 1u);
    EXPECT_EQ(beyond->leftOut[0].why, "expands past the bound of 1000 bytes of text and data");
  }
  // The objects a binary file holds count too, read or not (three read, ten
  // that nothing refers to): the reader keeps a few facts for each.
  orvane_test::BinaryPlistBuilder b;
  const auto top = b.dictionary({{b.ascii("a"), b.integer(1)}});
  for (int i = 0; i < 10; ++i) b.integer(i);
  const std::string holding = b.bytes(top);
  EXPECT_TRUE(orvane_test::succeeded(core_detail::plistio::fromBytes(holding, {.maxObjects = 13})));
  EXPECT_EQ(orvane_test::reasonOf(core_detail::plistio::fromBytes(holding, {.maxObjects = 12})),
            "holds more than 12 objects");
}

// Text is Unicode in the file, as on a Mac: keys and strings with bytes of
// another encoding (a name typed in Latin-1) are saved with U+FFFD for them,
// so the file reads back at the next start with everything else in it.
TEST_F(Defaults, TextInAnotherEncodingIsSavedAsUnicodeAndNothingElseIsLost) {
  const std::string r = "\xEF\xBF\xBD";
  auto& d = UserDefaults::standard();
  d.set("ddcRestoreMode", Value(1));
  d.set("name@1", Value("\xE9t\xE9"));
  d.set("caf\xE9", Value("Caf\xE9 TV"));
  d.set("list", Value(Array{Value("\xC3\x28"), Value(Dictionary{{"\xFF", Value("ok")}})}));
  restart(d);
  EXPECT_EQ(d.integerForKey("ddcRestoreMode"), 1);
  EXPECT_EQ(d.stringForKey("name@1"), r + "t" + r);
  EXPECT_EQ(d.stringForKey("caf" + r), "Caf" + r + " TV");
  EXPECT_EQ(d.object("list"), Value(Array{Value(r + "("), Value(Dictionary{{r, Value("ok")}})}));
  EXPECT_FALSE(std::filesystem::exists(d.filePath() + ".corrupt"));
}

// A real number that is not a number reads back as one.
TEST_F(Defaults, NotANumberReadsBackAsOne) {
  auto& d = UserDefaults::standard();
  d.set("nan", Value(std::numeric_limits<double>::quiet_NaN()));
  restart(d);
  EXPECT_TRUE(std::isnan(d.doubleForKey("nan")));
}

}  // namespace
