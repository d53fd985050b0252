#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/core/paths.h"
#include "platform/defaults/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"

using namespace platform;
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

// Root opens and renames any file; inside this scope the process acts as an
// ordinary user, so that permissions hold as they would for the app.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() : switched_(::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {}
  ~AsOrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(::seteuid(0), 0);
      EXPECT_EQ(::setegid(0), 0);
    }
  }

 private:
  bool switched_;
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

TEST_F(Defaults, DatesBeyondTheFormatsRangeAreWrittenAtItsEnds) {
  // The file keeps whole seconds in 32 bits; a corrupt file can hand over a
  // date beyond them, and writing it back must neither fail nor lose the rest.
  auto& d = UserDefaults::standard();
  const double lowest = std::numeric_limits<std::int32_t>::min();
  const double highest = std::numeric_limits<std::int32_t>::max();
  d.set("early", Value(Date{lowest - 0.5}));
  d.set("late", Value(Date{1e12}));
  d.set("kept", Value("x"));
  restart(d);
  const auto early = d.object("early"), late = d.object("late");
  ASSERT_TRUE(early && early->asDate() && late && late->asDate());
  EXPECT_EQ(early->asDate()->seconds, lowest);
  EXPECT_EQ(late->asDate()->seconds, highest);
  EXPECT_EQ(d.stringForKey("kept"), "x");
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

// Files nested deeper than any settings need are corrupt: kept aside byte for
// byte, logged, and the domain starts empty, without running out of stack.
TEST_F(Defaults, DeeplyNestedOrSelfContainingFilesAreCorrupt) {
  std::string selfContaining = deepBinaryPlist(3);
  selfContaining[8 + 9 + 2 + 5 + 4] = 2;  // the middle list holds its own parent
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"XML 60000 deep", deepXmlPlist(60000), "nested more than 64 levels deep"},
      {"binary 200000 deep", deepBinaryPlist(200000), "nested more than 64 levels deep"},
      {"XML one level too deep", deepXmlPlist(64), "nested more than 64 levels deep"},
      {"binary list inside itself", selfContaining, "contains itself"},
  };
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  for (const auto& c : cases) {
    std::filesystem::remove(path + ".corrupt");
    d.set("kept", Value(1));
    ASSERT_TRUE(d.synchronize());
    writeBytes(path, c.bytes);
    markLog();
    d.reload();
    EXPECT_FALSE(d.objectExists("kept")) << c.name;
    EXPECT_EQ(bytesOf(path + ".corrupt"), c.bytes) << c.name;
    EXPECT_TRUE(loggedContains(c.why)) << c.name;
    EXPECT_TRUE(loggedContains("was moved to " + path + ".corrupt")) << c.name;
  }
  // As deep as allowed still reads, in both formats.
  for (const std::string& bytes : {deepXmlPlist(63), deepBinaryPlist(63)}) {
    writeBytes(path, bytes);
    d.reload();
    EXPECT_TRUE(d.objectExists("a"));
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
  std::string out = "bplist00";
  std::vector<char> offsets;
  offsets.push_back(static_cast<char>(out.size()));
  out += "\xD1\x01\x02";
  offsets.push_back(static_cast<char>(out.size()));
  out += static_cast<char>(0x50 | key.size()) + key;
  offsets.push_back(static_cast<char>(out.size()));
  out += static_cast<char>(0x50 | value.size()) + value;
  const char table = static_cast<char>(out.size());
  out.append(offsets.begin(), offsets.end());
  out += std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + "\x03" + std::string(8, '\0') +
         std::string(7, '\0') + table;
  return out;
}

// Found by fuzzing: text that is not UTF-8 is read as valid text (so the file
// written next reads again), and a key holding a NUL makes the file corrupt
// rather than stopping the app.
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

  writeBytes(path, oneEntryPlist(std::string("a\0", 2), "x"));
  d.reload();
  EXPECT_TRUE(d.keys().empty());
  EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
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

// A settings file that names far more than it holds (lists sharing their
// contents: 170 bytes that read as a billion values) or that is huge is
// corrupt: moved aside at once, logged, the domain on its defaults, and the
// next start normal. The huge file is sparse: refused on its size, never read.
TEST_F(Defaults, FilesBeyondTheBoundsAreMovedAsideAtOnce) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* why;
  };
  const std::string expanding = sharedListsPlist(9, 10);
  ASSERT_EQ(expanding.size(), 170u);
  const std::uintmax_t threeGB = 3ull << 30;
  const std::vector<Case> cases = {
      {"nine levels of ten shared lists", [&] { writeBytes(path, expanding); }, "expands to more than"},
      {"3 GB", [&] {
         writeBytes(path, oneEntryPlist("a", "x"));
         std::filesystem::resize_file(path, threeGB);
       }, "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path + ".corrupt");
    c.make();
    markLog();
    d.reload();
    EXPECT_TRUE(d.keys().empty());
    EXPECT_TRUE(loggedContains("could not be read (" + std::string(c.why)));
    EXPECT_TRUE(loggedContains("was moved to " + path + ".corrupt"));
    EXPECT_FALSE(std::filesystem::exists(path));
    if (std::string(c.name) == "3 GB")
      EXPECT_EQ(std::filesystem::file_size(path + ".corrupt"), threeGB);
    else
      EXPECT_EQ(bytesOf(path + ".corrupt"), expanding);

    d.set("fresh", Value(1));
    markLog();
    restart(d);
    EXPECT_EQ(d.dictionaryRepresentation(), (Dictionary{{"fresh", Value(1)}}));
    EXPECT_FALSE(loggedContains("could not be read"));
    d.removePersistentDomain();
    ASSERT_TRUE(d.synchronize());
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
    std::string error;
    const auto read = plistio::fromBytes(bytes, error, {.maxObjects = 15});
    ASSERT_TRUE(read) << error;
    const Array inner{Value(1), Value(1), Value(1)};
    EXPECT_EQ(read->at("a"), Value(Array{Value(inner), Value(inner), Value(inner)}));
    EXPECT_FALSE(plistio::fromBytes(bytes, error, {.maxObjects = 14}));
    EXPECT_EQ(error, "expands to more than 14 objects");

    EXPECT_TRUE(plistio::fromBytes(bytes, error, {.maxFileBytes = bytes.size()}));
    EXPECT_FALSE(plistio::fromBytes(bytes, error, {.maxFileBytes = bytes.size() - 1}));
    EXPECT_EQ(error, "larger than " + std::to_string(bytes.size() - 1) + " bytes");
  }
}

// Lists nested `levels` deep around one integer.
Value nestedLists(int levels) {
  Value v(1);
  for (int i = 0; i < levels; ++i) v = Value(Array{v});
  return v;
}

// A save that its own reader would refuse (too many bytes, too many objects,
// nested too deep) is never written: the last good file stays and reads at the
// next start, the log names the largest keys, the values stay in memory for
// the session, and once the value is gone the store saves again.
TEST_F(Defaults, ASaveTheReaderWouldRefuseKeepsTheLastGoodFile) {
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
    sim::setSettingsFileLimits(c.maxFileBytes, c.maxObjects);
    d.set("kept", Value(1));
    d.set("small", Value(std::string(100, 'y')));
    ASSERT_TRUE(d.synchronize());
    const std::string good = bytesOf(path);
    markLog();
    d.set("huge", c.value);
    advance(5.0);
    EXPECT_EQ(bytesOf(path), good);
    EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane were not saved"));
    EXPECT_TRUE(loggedContains(c.why));
    EXPECT_TRUE(loggedContains("the largest keys are huge ("));
    EXPECT_EQ(d.object("huge"), c.value);
    EXPECT_FALSE(d.synchronize());
    EXPECT_EQ(bytesOf(path), good);
    // The next start has what was on disk.
    d.reload();
    EXPECT_EQ(d.integerForKey("kept"), 1);
    EXPECT_FALSE(d.objectExists("huge"));
    // A save that fits is written again.
    d.set("huge", c.value);
    d.remove("huge");
    d.set("later", Value(2));
    restart(d);
    EXPECT_EQ(d.integerForKey("later"), 2);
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

// Dates read back as the file keeps them, before the reference date too;
// a real number that is not a number reads back as one.
TEST_F(Defaults, DatesAndRealNumbersReadBackAsTheFileKeepsThem) {
  auto& d = UserDefaults::standard();
  const std::vector<double> dates = {-1.5, -86400.25, 700000000.123457, 0.000001};
  for (std::size_t i = 0; i < dates.size(); ++i) d.set("date" + std::to_string(i), Value(Date{dates[i]}));
  d.set("nan", Value(std::numeric_limits<double>::quiet_NaN()));
  restart(d);
  for (std::size_t i = 0; i < dates.size(); ++i) {
    const auto date = d.object("date" + std::to_string(i));
    ASSERT_TRUE(date && date->asDate()) << dates[i];
    EXPECT_NEAR(date->asDate()->seconds, dates[i], plistio::kDatePrecisionSeconds);
  }
  EXPECT_TRUE(std::isnan(d.doubleForKey("nan")));
}

// A save is read back before it replaces the last good file: one whose
// values would not read back as they were stored (text cut at a NUL, two keys
// that read as one, a date whose sign the reader loses) keeps the last good
// file, names the keys, keeps the values in memory for the session and
// leaves nothing beside the file; once the value is gone the store saves again.
TEST_F(Defaults, ASaveThatWouldNotReadBackKeepsTheLastGoodFile) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Value>> values;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"text with a NUL", {{"name", Value(std::string("Left\0Right", 10))}}, "\"name\""},
      {"a key with a NUL", {{std::string("k\0ey", 4), Value(1)}}, "\"k"},
      {"two keys that read as one", {{"k\xE9", Value(1)}, {"k\xFF", Value(2)}}, "\"k\xEF\xBF\xBD\""},
      {"a date just before the reference date", {{"when", Value(Date{-0.25})}}, "\"when\""},
  };
  auto& d = UserDefaults::standard();
  const std::filesystem::path path = d.filePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startMachine();
    d.remove("later");  // saved by the case before
    d.set("kept", Value(1));
    ASSERT_TRUE(d.synchronize());
    const std::string good = bytesOf(path);
    markLog();
    for (const auto& [key, value] : c.values) d.set(key, value);
    advance(5.0);
    EXPECT_EQ(bytesOf(path), good);
    EXPECT_TRUE(loggedContains(std::string("Settings of app.orvane.Orvane were not saved: the values of ") + c.named));
    EXPECT_TRUE(loggedContains("would not read back as they were stored. " + path.string() +
                               " keeps what it held and the values stay in memory until the app quits"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1)
        << "nothing left beside the file";
    for (const auto& [key, value] : c.values) EXPECT_EQ(d.object(key), value);
    EXPECT_FALSE(d.synchronize());
    // The next start has the last good file whole.
    d.reload();
    EXPECT_EQ(d.keys(), std::vector<std::string>{"kept"});
    // Without the value, the store saves again.
    for (const auto& [key, value] : c.values) d.set(key, value);
    for (const auto& [key, value] : c.values) d.remove(key);
    d.set("later", Value(2));
    restart(d);
    EXPECT_EQ(d.integerForKey("later"), 2);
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

}  // namespace
