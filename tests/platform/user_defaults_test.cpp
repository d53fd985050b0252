#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <plist/plist.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/system.h"
#include "support/as_ordinary_user.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"

using namespace platform;
using orvane_test::AsOrdinaryUser;
using orvane_test::sharedListsPlist;

namespace {

class Defaults : public orvane_test::FreshMachine {
 protected:
  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // An orderly restart: the last save is waited for, then the file is read again.
  static void restart(UserDefaults& d) {
    EXPECT_TRUE(d.synchronize());
    d.reload();
  }
};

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

struct ReadCase {
  const char* name;
  std::optional<Value> stored;
  bool asBool;
  std::int64_t asInteger;
  double asDouble;
  std::optional<std::string> asString;
};

TEST_F(Defaults, TypedReadsConvertAsTheRealStoreDoes) {
  const std::vector<ReadCase> cases = {
      {"missing", std::nullopt, false, 0, 0.0, std::nullopt},
      {"true", Value(true), true, 1, 1.0, "1"},
      {"false", Value(false), false, 0, 0.0, "0"},
      {"int 7", Value(7), true, 7, 7.0, "7"},
      {"int 0", Value(0), false, 0, 0.0, "0"},
      {"int -3", Value(-3), true, -3, -3.0, "-3"},
      {"real 0.5", Value(0.5), true, 0, 0.5, "0.5"},
      {"real 2.75", Value(2.75), true, 2, 2.75, "2.75"},
      {"string YES", Value("YES"), true, 0, 0.0, "YES"},
      {"string yes", Value("yes"), true, 0, 0.0, "yes"},
      {"string true", Value("True"), true, 0, 0.0, "True"},
      {"string 1", Value("1"), true, 1, 1.0, "1"},
      {"string NO", Value("NO"), false, 0, 0.0, "NO"},
      {"string false", Value("false"), false, 0, 0.0, "false"},
      {"string 0", Value("0"), false, 0, 0.0, "0"},
      {"string 42", Value("42"), true, 42, 42.0, "42"},
      {"string 0.25", Value("0.25"), true, 0, 0.25, "0.25"},
      {"string text", Value("hello"), false, 0, 0.0, "hello"},
      {"data", Value(Data{1, 2}), false, 0, 0.0, std::nullopt},
      {"array", Value(Array{Value(1)}), false, 0, 0.0, std::nullopt},
      {"dictionary", Value(Dictionary{{"a", Value(1)}}), false, 0, 0.0, std::nullopt},
  };
  auto& d = UserDefaults::standard();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored)
      d.set("k", *c.stored);
    else
      d.remove("k");
    EXPECT_EQ(d.objectExists("k"), c.stored.has_value());
    EXPECT_EQ(d.boolForKey("k"), c.asBool);
    EXPECT_EQ(d.integerForKey("k"), c.asInteger);
    EXPECT_DOUBLE_EQ(d.doubleForKey("k"), c.asDouble);
    EXPECT_FLOAT_EQ(d.floatForKey("k"), static_cast<float>(c.asDouble));
    EXPECT_EQ(d.stringForKey("k"), c.asString);
  }
}

TEST_F(Defaults, ValuesSurviveARestartThroughARealFile) {
  auto& d = UserDefaults::standard();
  Dictionary nested{{"inner", Value(Array{Value("x"), Value(2.5), Value(Data{0xde, 0xad})})}};
  d.set("bool", Value(true));
  d.set("int", Value(-1234567890123LL));
  d.set("double", Value(0.1));
  d.set("string", Value("Generic Display"));
  d.set("data", Value(Data{0, 1, 255}));
  d.set("date", Value(Date{819504000.5}));
  d.set("dict", Value(nested));
  const auto before = d.dictionaryRepresentation();

  restart(d);  // a new process reading the same file
  EXPECT_EQ(d.dictionaryRepresentation(), before);
  EXPECT_TRUE(std::filesystem::exists(d.filePath()));
  EXPECT_EQ(std::filesystem::path(d.filePath()).filename(), "app.orvane.Orvane.plist");

  // The file is a real binary property list that the standard tool reads.
  if (std::system("command -v plistutil >/dev/null 2>&1") == 0) {
    std::string cmd = "plistutil -i '" + d.filePath() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    EXPECT_NE(out.find("<key>string</key>"), std::string::npos) << out;
    EXPECT_NE(out.find("Generic Display"), std::string::npos) << out;
  }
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
  std::string error;
  EXPECT_EQ(plistio::fromBytes(plistio::toXML(expected), error), expected) << error;
}

TEST_F(Defaults, GlobalDomainHasItsOwnFile) {
  UserDefaults::global().set("InitialKeyRepeat", Value(15));
  EXPECT_EQ(std::filesystem::path(UserDefaults::global().filePath()).filename(), ".GlobalPreferences.plist");
  EXPECT_FALSE(UserDefaults::standard().dictionaryRepresentation().count("InitialKeyRepeat"));
  restart(UserDefaults::global());
  EXPECT_EQ(UserDefaults::global().integerForKey("InitialKeyRepeat"), 15);
}

// The standard defaults search the global domain after the app's own, as the
// search list does; what the app writes stays in its own domain.
TEST_F(Defaults, StandardDefaultsReadThroughToTheGlobalDomain) {
  auto& app = UserDefaults::standard();
  auto& global = UserDefaults::global();
  global.set("InitialKeyRepeat", 25);
  EXPECT_EQ(app.doubleForKey("InitialKeyRepeat"), 25.0);
  EXPECT_EQ(app.integerForKey("InitialKeyRepeat"), 25);
  EXPECT_TRUE(app.objectExists("InitialKeyRepeat"));
  EXPECT_EQ(app.dictionaryRepresentation().count("InitialKeyRepeat"), 0u);  // not the app's own

  app.set("InitialKeyRepeat", 68);
  EXPECT_EQ(app.integerForKey("InitialKeyRepeat"), 68);
  EXPECT_EQ(global.integerForKey("InitialKeyRepeat"), 25);
  app.remove("InitialKeyRepeat");
  EXPECT_EQ(app.integerForKey("InitialKeyRepeat"), 25);
  app.remove("InitialKeyRepeat");  // removing what only the global domain holds leaves it there
  EXPECT_EQ(global.integerForKey("InitialKeyRepeat"), 25);
  EXPECT_FALSE(global.objectExists("onlyTheApp"));
  app.set("onlyTheApp", true);
  EXPECT_FALSE(global.objectExists("onlyTheApp"));
}

TEST_F(Defaults, CorruptFileIsKeptAsideAndTheDomainStartsEmpty) {
  auto& d = UserDefaults::standard();
  d.set("kept", Value(1));
  ASSERT_TRUE(d.synchronize());
  const std::string path = d.filePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "bplist00 this is not a property list";
  }
  d.reload();
  EXPECT_FALSE(d.objectExists("kept"));
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt")) << "the unreadable file is not lost";
  EXPECT_TRUE(loggedContains("could not be read"));
  d.set("fresh", Value(2));
  restart(d);
  EXPECT_EQ(d.integerForKey("fresh"), 2);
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

// A FIFO or a device in the file's place is never opened for reading (that
// would hang), never moved aside and never written over.
TEST_F(Defaults, AFileThatIsNotARegularFileIsLeftAlone) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const char* kind : {"fifo", "device link"}) {
    std::filesystem::remove(path);
    if (std::string(kind) == "fifo")
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/dev/zero", path);
    markLog();
    d.reload();
    EXPECT_FALSE(d.objectExists("a")) << kind;
    // A device outside the home is refused before it is looked at.
    const std::string why = std::string(kind) == "fifo" ? "not a regular file" : platform::kLeadsOutsideTheHome;
    EXPECT_TRUE(loggedContains("Settings file " + path + " could not be opened (" + why + ")")) << kind;
    d.set("a", Value(1));
    EXPECT_EQ(d.integerForKey("a"), 1) << "the app runs on in memory";
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt")) << kind;
    const auto type = std::filesystem::symlink_status(path).type();
    EXPECT_EQ(type, std::string(kind) == "fifo" ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
  }
}

// A valid file the app may not open is not corrupt: it stays, untouched.
TEST_F(Defaults, AnUnreadableFileIsLeftWhereItIsAndNotWrittenOver) {
  auto& d = UserDefaults::standard();
  d.set("kept", Value(7));
  ASSERT_TRUE(d.synchronize());
  const std::string path = d.filePath();
  const std::string stored = bytesOf(path);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  d.reload();
  {
    AsOrdinaryUser user;
    EXPECT_FALSE(d.objectExists("kept"));
  }
  EXPECT_TRUE(loggedContains("Settings file " + path + " could not be opened (Permission denied); it was left as it is"));
  d.set("fresh", Value(1));
  EXPECT_FALSE(d.synchronize());
  EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_EQ(bytesOf(path), stored);
  d.reload();
  EXPECT_EQ(d.integerForKey("kept"), 7);
}

// A home under a folder the app may not pass through (another user's, of
// mode 0700) is not reached: the log says permission was denied on that
// folder, not that a link leads elsewhere; the domain runs on in memory.
TEST_F(Defaults, AHomeUnderAFolderTheAppMayNotPassThroughIsReportedAsSuch) {
  const std::filesystem::path blocked = home() / "blocked";
  std::filesystem::create_directories(blocked / "home");
  if (::chown(blocked.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root gives a folder to another user";
  ASSERT_EQ(::chmod(blocked.c_str(), 0700), 0);
  sim::setHomeDirectory(blocked / "home");
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  {
    AsOrdinaryUser user;
    d.reload();
    d.set("a", Value(1));
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(d.integerForKey("a"), 1);
  }
  EXPECT_TRUE(loggedContains("Settings file " + path + " could not be opened (permission denied on the folder " +
                             blocked.string() + "); it was left as it is"));
  EXPECT_FALSE(loggedContains(kLeadsOutsideTheHome));
  EXPECT_FALSE(std::filesystem::exists(path));
}

// In a home the app cannot write, a corrupt file stays put and the log says so.
TEST_F(Defaults, ACorruptFileThatCannotBeMovedAsideIsReportedAsLeft) {
  auto& d = UserDefaults::standard();
  d.set("kept", Value(1));
  ASSERT_TRUE(d.synchronize());
  const std::string path = d.filePath();
  const std::string folder = std::filesystem::path(path).parent_path().string();
  writeBytes(path, "bplist00 garbage");
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  d.reload();
  {
    AsOrdinaryUser user;
    EXPECT_FALSE(d.objectExists("kept"));
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_FALSE(loggedContains("was moved to"));
  EXPECT_TRUE(loggedContains("and could not be moved to " + path + ".corrupt (Permission denied); it was left as it is"));
  EXPECT_EQ(bytesOf(path), "bplist00 garbage");
  d.set("fresh", Value(1));
  EXPECT_FALSE(d.synchronize());
  EXPECT_EQ(bytesOf(path), "bplist00 garbage");
}

// A binary settings file of one entry: key and value as ASCII text objects.
std::string oneEntryPlist(const std::string& key, const std::string& value) {
  orvane_test::BinaryPlistBuilder b;
  return b.bytes(b.dictionary({{b.ascii(key), b.ascii(value)}}));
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
                                  {b.ascii("text"), b.ascii("again")},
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
                             "\"text\" (a key that the dictionary holds already); the values of \"nest\", \"list\", "
                             "\"text\" are kept on disk as the file holds them but not read, until the app writes "
                             "those keys; every other value was read"));

  const std::string before = bytesOf(path);
  d.set("after", Value(9));
  restart(d);
  Dictionary withAfter = expected;
  withAfter.emplace("after", Value(9));
  EXPECT_EQ(d.dictionaryRepresentation(), withAfter);
  for (const char* key : {"nest", "list", "text"})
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
  const std::string bytes = plistio::toBinary({{"a", Value("\xEF\xBF\xBF")},          // U+FFFF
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
    std::string error;
    const auto read = plistio::fromBytes(file, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->at("t"), Value(expected)) << "units " << ::testing::PrintToString(units);
  }
}

// A save that an earlier run began and never ended (the process killed
// between writing beside the file and renaming it) leaves a temporary file
// named for that process: it is removed at the next start, by the store as
// it reads its domain and by the first write beside any other file (the
// machine state's). One named for a process that still runs stays.
TEST_F(Defaults, TemporaryFilesOfAnEarlierRunAreRemovedAtStart) {
  std::int64_t pidMax = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  const std::string ended = ".tmp." + std::to_string(pidMax);  // no process has this number
  const std::string running = ".tmp." + std::to_string(::getppid());
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  ASSERT_TRUE(d.synchronize());
  const std::string path = d.filePath();
  writeBytes(path + ended, "half a file");
  writeBytes(path + ended + ".1", "half a file made beside a name that was taken");
  writeBytes(path + running, "another process's save");
  d.reload();
  EXPECT_EQ(d.integerForKey("a"), 1);
  EXPECT_FALSE(std::filesystem::exists(path + ended));
  EXPECT_FALSE(std::filesystem::exists(path + ended + ".1"));
  EXPECT_TRUE(std::filesystem::exists(path + running));

  const std::string other = (home() / "other.plist").string();
  writeBytes(other + ended, "half a file");
  std::string error;
  ASSERT_TRUE(plistio::writeDictionary(other, Dictionary{{"b", Value(2)}}, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(other + ended));
  EXPECT_EQ(plistio::readDictionary(other, error), (Dictionary{{"b", Value(2)}}));
}

TEST_F(Defaults, RemovePersistentDomainRemovesEverything) {
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  d.set("b", Value("x"));
  ASSERT_TRUE(d.synchronize());
  d.removePersistentDomain();
  EXPECT_TRUE(d.keys().empty());
  EXPECT_TRUE(d.synchronize());
  EXPECT_FALSE(std::filesystem::exists(d.filePath()));
  d.reload();
  EXPECT_TRUE(d.keys().empty());
}

// On real threads, with saves on the writer's own thread in between.
TEST_F(Defaults, ConcurrentReadersAndWritersLoseNothing) {
  startMachine(false);
  auto& d = UserDefaults::standard();
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        d.set("t" + std::to_string(t) + "k" + std::to_string(i), Value(i));
        (void)d.integerForKey("t0k0");
        (void)d.keys();
        // The writer's thread saves while the others go on changing the store.
        if (t == 0 && i % 8 == 0) {
          EXPECT_TRUE(d.synchronize());
        }
      }
    });
  for (auto& th : threads) th.join();
  restart(d);
  EXPECT_EQ(d.keys().size(), 240u);
  EXPECT_EQ(d.integerForKey("t5k39"), 39);
}

// A change is in the store at once; the file is written behind the caller, a
// moment later, once for a whole burst, with the newest values.
TEST_F(Defaults, ChangesAreSavedBehindOnceForABurst) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  for (int i = 0; i < 10; ++i) d.set("step", Value(i));
  d.set("gone", Value(true));
  d.remove("gone");
  EXPECT_EQ(d.integerForKey("step"), 9);
  EXPECT_FALSE(std::filesystem::exists(path)) << "the caller never writes the file";
  EXPECT_EQ(sim::settingsFileWrites(), 0u);

  advance(5.0);
  EXPECT_EQ(sim::settingsFileWrites(), 1u);
  std::string error;
  EXPECT_EQ(plistio::readDictionary(path, error), (Dictionary{{"step", Value(9)}})) << error;

  // A process that ends without its last save loses that moment's changes only.
  d.set("step", Value(10));
  d.set("late", Value(1));
  d.reload();
  EXPECT_EQ(d.integerForKey("step"), 9);
  EXPECT_FALSE(d.objectExists("late"));
  advance(5.0);
  EXPECT_EQ(sim::settingsFileWrites(), 1u) << "nothing was left to save";
}

// synchronize() is the orderly exit: it writes what is pending now, and the
// save queued for later then finds nothing left to write.
TEST_F(Defaults, SynchronizeWritesWhatIsPendingOnce) {
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  UserDefaults::global().set("KeyRepeat", Value(2));
  EXPECT_TRUE(sim::flushUserDefaults());
  EXPECT_EQ(sim::settingsFileWrites(), 2u);
  std::string error;
  EXPECT_EQ(plistio::readDictionary(d.filePath(), error), (Dictionary{{"a", Value(1)}}));
  EXPECT_EQ(plistio::readDictionary(UserDefaults::global().filePath(), error)->at("KeyRepeat"), Value(2));
  advance(5.0);
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(sim::settingsFileWrites(), 2u);
}

// A save that fails (a home the app may not write) keeps the changes pending:
// they are saved once the folder can be written again.
TEST_F(Defaults, AFailedSaveIsTriedAgain) {
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  ASSERT_TRUE(d.synchronize());
  const std::string folder = std::filesystem::path(d.filePath()).parent_path().string();
  d.set("a", Value(2));
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  {
    AsOrdinaryUser user;
    advance(5.0);
    EXPECT_FALSE(d.synchronize());
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane could not be written"));
  EXPECT_TRUE(d.synchronize());
  d.reload();
  EXPECT_EQ(d.integerForKey("a"), 2);
}

// A file beyond the size bound is corrupt: moved aside at once, logged, the
// domain on its defaults, and the next start normal. The file is sparse:
// refused on its size, never read.
TEST_F(Defaults, AFileBeyondTheSizeBoundIsMovedAsideAtOnce) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::uintmax_t threeGB = 3ull << 30;
  writeBytes(path, oneEntryPlist("a", "x"));
  std::filesystem::resize_file(path, threeGB);
  markLog();
  d.reload();
  EXPECT_TRUE(d.keys().empty());
  EXPECT_TRUE(loggedContains("could not be read (larger than 33554432 bytes); it was moved to " + path + ".corrupt"));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path + ".corrupt"), threeGB);

  d.set("fresh", Value(1));
  markLog();
  restart(d);
  EXPECT_EQ(d.dictionaryRepresentation(), (Dictionary{{"fresh", Value(1)}}));
  EXPECT_FALSE(loggedContains("could not be read"));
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
    std::string error;
    const auto read = plistio::fromBytes(bytes, error, {.maxObjects = 15});
    ASSERT_TRUE(read) << error;
    const Array inner{Value(1), Value(1), Value(1)};
    EXPECT_EQ(read->at("a"), Value(Array{Value(inner), Value(inner), Value(inner)}));
    std::vector<plistio::LeftOut> leftOut;
    EXPECT_EQ(plistio::fromBytes(bytes, error, {.maxObjects = 14}, &leftOut), Dictionary{});
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].where, "\"a\"");
    EXPECT_EQ(leftOut[0].why, "expands past the bound of 14 objects");

    EXPECT_TRUE(plistio::fromBytes(bytes, error, {.maxFileBytes = bytes.size()}));
    EXPECT_FALSE(plistio::fromBytes(bytes, error, {.maxFileBytes = bytes.size() - 1}));
    EXPECT_EQ(error, "larger than " + std::to_string(bytes.size() - 1) + " bytes");
  }
  // Text and data shared ten times: the key's byte and 1000 bytes of data
  // once each use is counted, from a file far smaller.
  {
    orvane_test::BinaryPlistBuilder b;
    const auto data = b.data(std::string(100, 'd'));
    const std::string shared = b.bytes(b.dictionary({{b.ascii("a"), b.array(std::vector(10, data))}}));
    ASSERT_LT(shared.size(), 1001u);
    std::string error;
    std::vector<plistio::LeftOut> leftOut;
    const auto read = plistio::fromBytes(shared, error, {.maxFileBytes = 1001}, &leftOut);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->at("a"), Value(Array(10, Value(Data(100, 'd')))));
    EXPECT_TRUE(leftOut.empty());
    EXPECT_EQ(plistio::fromBytes(shared, error, {.maxFileBytes = 1000}, &leftOut), Dictionary{});
    ASSERT_EQ(leftOut.size(), 1u);
    EXPECT_EQ(leftOut[0].why, "expands past the bound of 1000 bytes of text and data");
  }
  // The objects a binary file holds count too, read or not (three read, ten
  // that nothing refers to): the reader keeps a few facts for each.
  orvane_test::BinaryPlistBuilder b;
  const auto top = b.dictionary({{b.ascii("a"), b.integer(1)}});
  for (int i = 0; i < 10; ++i) b.integer(i);
  const std::string holding = b.bytes(top);
  std::string error;
  EXPECT_TRUE(plistio::fromBytes(holding, error, {.maxObjects = 13})) << error;
  EXPECT_FALSE(plistio::fromBytes(holding, error, {.maxObjects = 12}));
  EXPECT_EQ(error, "holds more than 12 objects");
}

// Lists nested `levels` deep around one integer.
Value nestedLists(int levels) {
  Value v(1);
  for (int i = 0; i < levels; ++i) v = Value(Array{v});
  return v;
}

// A value that would take the file beyond its reader's bounds (too many
// bytes, too many objects, nested too deep) is left out of the save, named in
// the log once: the file keeps what it held for that key, the value stays in
// memory for the session, and every other value, the ones written in the
// same moment and every later change, is saved as usual.
TEST_F(Defaults, AValueBeyondTheReadersBoundsIsLeftOutOfTheSave) {
  struct Case {
    const char* bound;
    std::uint64_t maxFileBytes, maxObjects;
    Value value;
    const char* why;
  };
  Array many(200, Value(1));
  const std::vector<Case> cases = {
      {"bytes", 4096, plistio::kMaxObjects, Value(std::string(5000, 'x')), "larger than 4096 bytes"},
      {"objects", plistio::kMaxFileBytes, 100, Value(many), "expands to more than 100 objects"},
      {"depth", plistio::kMaxFileBytes, plistio::kMaxObjects, nestedLists(64), "nested more than 64 levels deep"},
  };
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    startMachine();
    d.removePersistentDomain();  // what the case before saved
    sim::setSettingsFileLimits(c.maxFileBytes, c.maxObjects);
    d.set("kept", Value(1));
    d.set("small", Value(std::string(100, 'y')));
    d.set("huge", Value("before"));
    ASSERT_TRUE(d.synchronize());
    markLog();
    d.set("huge", c.value);
    d.set("sameMoment", Value(2));
    advance(5.0);
    std::string error;
    EXPECT_EQ(plistio::readDictionary(path, error),
              (Dictionary{{"kept", Value(1)}, {"small", Value(std::string(100, 'y'))}, {"huge", Value("before")},
                          {"sameMoment", Value(2)}}));
    EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane were saved without the values of \"huge\": the file of "));
    EXPECT_TRUE(loggedContains(std::string(c.why) + "); the largest keys are \"huge\" ("));
    EXPECT_TRUE(loggedContains(path + " keeps the values it held for \"huge\"; the values left out stay in memory until "
                               "the app quits"));
    EXPECT_EQ(d.object("huge"), c.value);
    EXPECT_FALSE(d.synchronize()) << "the file does not hold every value";

    // Later changes are saved as usual; the value left out is not named again.
    markLog();
    d.set("later", Value(3));
    advance(5.0);
    const auto later = plistio::readDictionary(path, error);
    ASSERT_TRUE(later) << error;
    EXPECT_EQ(later->at("later"), Value(3));
    EXPECT_FALSE(loggedContains("were saved without"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()), {}), 1)
        << "nothing left beside the file";

    // The next start has the file: the earlier value of the key left out.
    d.reload();
    EXPECT_EQ(d.stringForKey("huge"), "before");
    EXPECT_EQ(d.integerForKey("sameMoment"), 2);
    EXPECT_EQ(d.integerForKey("later"), 3);
    // A value that fits is written again.
    d.set("huge", Value("after"));
    restart(d);
    EXPECT_EQ(d.stringForKey("huge"), "after");
  }
}

// Several values that take the file beyond its size together: only as many
// are left out as the file needs to fit, the largest first, in one save.
TEST_F(Defaults, OnlyAsManyValuesAreLeftOutAsTheFileNeedsToFit) {
  sim::setSettingsFileLimits(4096, plistio::kMaxObjects);
  auto& d = UserDefaults::standard();
  d.set("a", Value(std::string(1500, 'a')));
  d.set("b", Value(std::string(1400, 'b')));
  d.set("c", Value(std::string(1600, 'c')));
  d.set("small", Value(1));
  markLog();
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane were saved without the values of \"c\": the file of "));
  EXPECT_EQ(sim::settingsFileWrites(), 1u);
  d.reload();
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "b", "small"}));
}

// A value the file holds is written back as it is: a save beyond the size
// bound leaves out the values changed since the last good write, not the
// large one an earlier run stored, and the log says what the file keeps for
// each key left out (its earlier value, or none). Later changes are saved.
TEST_F(Defaults, ASaveBeyondABoundLeavesOutTheChangedValuesAndWritesBackWhatTheFileHolds) {
  sim::setSettingsFileLimits(4096, plistio::kMaxObjects);
  auto& d = UserDefaults::standard();
  const std::string big(3500, 'A');
  d.set("bigA", Value(big));
  d.set("grown", Value("short"));
  restart(d);  // run 1 ends
  markLog();
  d.set("small", Value(std::string(600, 's')));
  d.set("grown", Value(std::string(600, 'g')));
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane were saved without the values of \"small\", \"grown\": "));
  EXPECT_TRUE(loggedContains(". " + d.filePath() + " keeps the values it held for \"grown\" and holds no value for "
                             "\"small\"; the values left out stay in memory until the app quits"));
  d.set("later", Value(9));
  EXPECT_FALSE(d.synchronize()) << "the values left out still are";
  d.reload();
  EXPECT_EQ(d.dictionaryRepresentation(),
            (Dictionary{{"bigA", Value(big)}, {"grown", Value("short")}, {"later", Value(9)}}));
}

// Another tool's list, read whole, stays in the file when the launch's own
// values take the domain past the objects bound: those are left out, the
// largest first, only as many as the file needs, and a file exactly at the
// bound is written.
TEST_F(Defaults, ValuesLeftOutOfASaveAreTheChangedOnesUntilTheFileIsExactlyAtTheBound) {
  // 95 objects: the dictionary, the key, the list and its 92 integers.
  const Array foreign(92, Value(7));
  const Array six(6, Value(1));
  struct Case {
    std::uint64_t maxObjects;
    std::vector<std::string> leftOut;
  };
  // "big" adds 8 objects (its key, its list and 6 integers), "tiny" 2.
  const std::vector<Case> cases = {{105, {}}, {97, {"big"}}, {96, {"big", "tiny"}}};
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxObjects);
    startMachine();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string error;
    ASSERT_TRUE(plistio::writeDictionary(path, {{"foreign", Value(foreign)}}, error)) << error;
    sim::setSettingsFileLimits(plistio::kMaxFileBytes, c.maxObjects);
    d.reload();
    ASSERT_EQ(d.arrayForKey("foreign"), foreign);
    d.set("big", Value(six));
    d.set("tiny", Value(1));
    EXPECT_EQ(d.synchronize(), c.leftOut.empty());
    d.reload();
    Dictionary expected{{"foreign", Value(foreign)}, {"big", Value(six)}, {"tiny", Value(1)}};
    for (const std::string& key : c.leftOut) expected.erase(key);
    EXPECT_EQ(d.dictionaryRepresentation(), expected);
  }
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

// A save is read back before it replaces the last good file: a value that
// would not read back as it was stored (two keys that read as one, at the
// top or inside a dictionary) is left out of it and named; every other value
// is saved, nothing is left beside the file, and the value stays in memory.
TEST_F(Defaults, AValueThatWouldNotReadBackIsLeftOutOfTheSave) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    Dictionary values;
    std::string named;
    Dictionary kept;  // what the file holds of `values`
  };
  const std::vector<Case> cases = {
      {"two keys that read as one", {{"k\xE9", Value(1)}, {"k\xFF", Value(2)}}, "\"k" + r + "\"", {{"k" + r, Value(1)}}},
      {"a dictionary whose keys read as one",
       {{"dict", Value(Dictionary{{"k\xE9", Value(1)}, {"k\xFF", Value(2)}})}},
       "\"dict\"",
       {}},
  };
  auto& d = UserDefaults::standard();
  const std::filesystem::path path = d.filePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine();
    d.removePersistentDomain();  // what the case before saved
    d.set("kept", Value(1));
    ASSERT_TRUE(d.synchronize());
    markLog();
    for (const auto& [key, value] : c.values) d.set(key, value);
    d.set("sameMoment", Value(2));
    advance(5.0);
    EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane were saved without the values of " + c.named +
                               ": they would not read back as they were stored. " + path.string() + " holds no value for " +
                               c.named + "; the values left out stay in memory until the app quits"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1)
        << "nothing left beside the file";
    for (const auto& [key, value] : c.values) EXPECT_EQ(d.object(key), value);
    EXPECT_FALSE(d.synchronize());
    d.reload();
    Dictionary expected = c.kept;
    expected.emplace("kept", Value(1));
    expected.emplace("sameMoment", Value(2));
    EXPECT_EQ(d.dictionaryRepresentation(), expected);
  }
}

// As deep as the reader allows, a file written reads back whole, the value
// inside the deepest list included.
TEST_F(Defaults, TheDeepestValueAllowedIsSavedAndReadWhole) {
  auto& d = UserDefaults::standard();
  d.set("deep", nestedLists(63));
  restart(d);
  EXPECT_EQ(d.object("deep"), nestedLists(63));
}

// A settings file (or its folder) that is a link leading outside the home is
// neither read nor written: the host file stays as it is.
TEST_F(Defaults, ALinkLeadingOutsideTheHomeIsNeitherReadNorWritten) {
  orvane_test::TempDir outside;
  std::string error;
  ASSERT_TRUE(plistio::writeDictionary((outside.path() / "app.orvane.Orvane.plist").string(),
                                       Dictionary{{"secret", Value(1)}}, error));
  const std::string host = bytesOf((outside.path() / "app.orvane.Orvane.plist").string());
  auto& d = UserDefaults::standard();
  const std::filesystem::path path = d.filePath();
  for (const char* kind : {"file", "folder"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(path.parent_path());
    std::filesystem::create_directories(path.parent_path().parent_path());
    if (std::string(kind) == "file") {
      std::filesystem::create_directories(path.parent_path());
      std::filesystem::create_symlink(outside.path() / "app.orvane.Orvane.plist", path);
    } else {
      std::filesystem::create_directory_symlink(outside.path(), path.parent_path());
    }
    markLog();
    d.reload();
    EXPECT_FALSE(d.objectExists("secret"));
    EXPECT_TRUE(loggedContains(std::string("could not be opened (") + kLeadsOutsideTheHome + ")"));
    d.set("a", Value(1));
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(d.integerForKey("a"), 1);
    EXPECT_EQ(bytesOf((outside.path() / "app.orvane.Orvane.plist").string()), host);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside.path()), {}), 1) << "nothing written beside it";
  }
}

// A suite of its own: the file-size limit (ulimit -f) is the process's. A
// save beyond it is a refused save like any failed write: logged, the last
// good file kept, nothing left beside it, and the app runs on; the next
// change saves everything once the file fits.
class DefaultsUnderAFileSizeLimit : public Defaults {};

TEST_F(DefaultsUnderAFileSizeLimit, ASaveBeyondTheLimitIsRefusedAndTheAppRunsOn) {
  auto& d = UserDefaults::standard();
  d.set("kept", Value(1));
  ASSERT_TRUE(d.synchronize());
  const std::string path = d.filePath();
  const std::string good = bytesOf(path);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit low = before;
  low.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
  markLog();
  d.set("big", Value(std::string(8000, 'x')));
  d.set("sameMoment", Value(2));
  advance(5.0);
  EXPECT_FALSE(d.synchronize());
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane could not be written: cannot write " + path + ".tmp." +
                             std::to_string(::getpid()) + ": File too large"));
  EXPECT_EQ(bytesOf(path), good);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()), {}), 1)
      << "nothing left beside the file";
  EXPECT_EQ(d.integerForKey("sameMoment"), 2);

  d.set("later", Value(3));
  restart(d);
  EXPECT_EQ(d.stringForKey("big"), std::string(8000, 'x'));
  EXPECT_EQ(d.integerForKey("sameMoment"), 2);
  EXPECT_EQ(d.integerForKey("later"), 3);
}

}  // namespace
