#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "defaults_fixture.h"
#include "platform/core/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/files.h"
#include "support/fresh_machine.h"
#include "support/results.h"

using namespace platform;
using orvane_test::Defaults;

namespace {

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
      {"bytes", 4096, core_detail::plistio::kMaxObjects, Value(std::string(5000, 'x')), "larger than 4096 bytes"},
      {"objects", core_detail::plistio::kMaxFileBytes, 100, Value(many), "expands to more than 100 objects"},
      {"depth", core_detail::plistio::kMaxFileBytes, core_detail::plistio::kMaxObjects, nestedLists(64),
       "nested more than 64 levels deep"},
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
    EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(path)),
              (Dictionary{{"kept", Value(1)},
                          {"small", Value(std::string(100, 'y'))},
                          {"huge", Value("before")},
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
    const auto later = core_detail::plistio::readDictionary(path);
    ASSERT_TRUE(later) << later.error();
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
  sim::setSettingsFileLimits(4096, core_detail::plistio::kMaxObjects);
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
  sim::setSettingsFileLimits(4096, core_detail::plistio::kMaxObjects);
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
    ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(path, {{"foreign", Value(foreign)}})));
    sim::setSettingsFileLimits(core_detail::plistio::kMaxFileBytes, c.maxObjects);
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
    startWithOneValueSaved(d);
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

// A key that does not read back costs only itself, whatever made it so (a
// file spoiled after it was written stands for any cause here): a value
// changed in this run, one the file held as it is, or an entry the file
// kept unread. The save writes every other key, names the one left out,
// and the domain says it is not saved, naming it, until a save writes it
// all: a new value of that key, saved, clears the reason.
TEST_F(Defaults, AKeyThatDoesNotReadBackIsLeftOutAndNamedAndTheRestIsSaved) {
  const struct {
    const char* what;
    std::function<void(UserDefaults&)> before;  // what the file holds first, saved
    std::function<void(UserDefaults&)> change;  // this run's change
  } cases[] = {
      {"a value changed in this run", [](UserDefaults&) {},
       [](UserDefaults& d) {
         d.set("k", Value(5));
         d.set("other", Value(2));
       }},
      {"a value the file held as it is",
       [](UserDefaults& d) {
         d.set("k", Value(5));
         ASSERT_TRUE(d.synchronize());
       },
       [](UserDefaults& d) { d.set("other", Value(2)); }},
      {"an entry the file kept unread",
       [&](UserDefaults& d) {
         writeBytes(d.filePath(), "<plist version=\"1.0\"><dict><key>kept</key><integer>1</integer>"
                                  "<key>k</key><integer>12abc</integer></dict></plist>");
         d.reload();
         ASSERT_TRUE(d.keptUnread("k"));
       },
       [](UserDefaults& d) { d.set("other", Value(2)); }},
  };
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startWithOneValueSaved(d);
    c.before(d);
    markLog();
    // The file written beside its place loses "k" before it is read back.
    sim::setFileStepHook([&](sim::FileStep step, const std::filesystem::path& file) {
      if (step != sim::FileStep::written) return;
      auto written = orvane_test::valueOf(core_detail::plistio::readDictionary(file.string()));
      if (written.erase("k") == 0 && bytesOf(file.string()).find("<key>k</key>") == std::string::npos) return;
      writeBytes(file.string(), core_detail::plistio::toBinary(written));
    });
    c.change(d);
    EXPECT_FALSE(d.synchronize());
    sim::setFileStepHook(nullptr);
    EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane were saved without the "));
    EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(path)),
              (Dictionary{{"kept", Value(1)}, {"other", Value(2)}}))
        << "every other key is saved";
    EXPECT_EQ(sim::whySettingsAreNotSaved(d),
              "the settings file " + path + " was saved without what is stored under \"k\"");
    // A new value of the key, saved whole: the domain saves again.
    d.set("k", Value(6));
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(sim::whySettingsAreNotSaved(d), std::nullopt);
    restart(d);
    EXPECT_EQ(d.dictionaryRepresentation(), (Dictionary{{"kept", Value(1)}, {"other", Value(2)}, {"k", Value(6)}}));
  }
}

// A file written beside its place that, read back through the descriptor
// that wrote it, fails for every value (spoiled after it was written, as a
// failing disk would spoil it) is a write that failed, not a verdict on the
// values: none is left out, the last good file stays, and the next change
// saves every value.
TEST_F(Defaults, AFileThatReadsBackWithNoneOfItsValuesIsAWriteTriedAgain) {
  const struct {
    const char* what;
    std::string spoiled;
  } cases[] = {{"not a property list", "bplist00 spoiled"},
               {"a property list holding none of them", orvane_test::oneEntryPlist("other", "x")}};
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startWithOneValueSaved(d);
    bool spoiled = false;
    sim::setFileStepHook([&](sim::FileStep step, const std::filesystem::path& file) {
      if (spoiled || step != sim::FileStep::written) return;
      writeBytes(file.string(), c.spoiled);
      spoiled = true;
    });
    d.set("a", Value(2));
    d.set("b", Value("three"));
    EXPECT_FALSE(d.synchronize());
    sim::setFileStepHook(nullptr);
    ASSERT_TRUE(spoiled);
    EXPECT_TRUE(loggedContains("Settings file " + path + " could not be written (" + path + ".tmp." +
                               std::to_string(::getpid()) + " did not read back as it was written ("));
    EXPECT_FALSE(loggedContains("were saved without"));
    EXPECT_FALSE(loggedContains("were not saved"));
    EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(path)), (Dictionary{{"kept", Value(1)}}))
        << "the last good file stays";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()), {}), 1)
        << "nothing left beside the file";

    d.set("c", Value(4));
    restart(d);
    EXPECT_EQ(d.dictionaryRepresentation(),
              (Dictionary{{"kept", Value(1)}, {"a", Value(2)}, {"b", Value("three")}, {"c", Value(4)}}));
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

}  // namespace
