#include "platform/defaults/user_defaults.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "defaults_fixture.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/sim/defaults.h"
#include "platform/sim/files.h"
#include "platform/sim/reset.h"
#include "platform/sim/system.h"
#include "support/as_ordinary_user.h"
#include "support/file_size_limit.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"
#include "support/property_lists.h"
#include "support/results.h"

using namespace platform;
using orvane_test::AsOrdinaryUser;
using orvane_test::Defaults;
using orvane_test::oneEntryPlist;

namespace {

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

// A FIFO, a socket or a device in the file's place is never opened for
// reading (that would hang, or fail without a word of why), never moved
// aside and never written over; the log names what it is.
TEST_F(Defaults, AFileThatIsNotARegularFileIsLeftAlone) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const struct {
    const char* kind;
    std::function<void()> make;
    std::string why;
    std::filesystem::file_type type;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "it is a FIFO, not a regular file",
       std::filesystem::file_type::fifo},
      {"a socket", [&] { ASSERT_TRUE(orvane_test::makeHostSocket(path)); }, "it is a socket, not a regular file",
       std::filesystem::file_type::socket},
      // A device outside the home is refused before it is looked at.
      {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", path); }, kLeadsOutsideTheHome,
       std::filesystem::file_type::symlink},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove(path);
    c.make();
    markLog();
    d.reload();
    EXPECT_FALSE(d.objectExists("a"));
    EXPECT_TRUE(loggedContains("Settings file " + path + " could not be opened (" + c.why + ")"));
    d.set("a", Value(1));
    EXPECT_EQ(d.integerForKey("a"), 1) << "the app runs on in memory";
    EXPECT_FALSE(d.synchronize());
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt"));
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type);
  }
}

// A second file that does not read is moved aside beside the first one set
// aside, never over it: each keeps its bytes for whoever wants them back.
TEST_F(Defaults, ASecondUnreadableFileIsMovedAsideBesideTheFirst) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  for (const std::string& aside : {path + ".corrupt", path + ".corrupt-1"}) {
    const std::string garbage = "bplist00 garbage for " + aside;
    writeBytes(path, garbage);
    markLog();
    d.reload();
    EXPECT_TRUE(d.keys().empty());
    EXPECT_TRUE(loggedContains("could not be read (not a property list); it was moved to " + aside +
                               " and the domain app.orvane.Orvane starts empty"));
    EXPECT_EQ(bytesOf(aside), garbage);
  }
  EXPECT_EQ(bytesOf(path + ".corrupt"), "bplist00 garbage for " + path + ".corrupt") << "the first is still there";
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
// mode 0700) is not held, so nothing is read from or saved into it: the
// refusal says permission was denied on the way, not that a link leads
// elsewhere, and the home held before stays held, its settings saved there.
TEST_F(Defaults, AHomeUnderAFolderTheAppMayNotPassThroughIsNotHeld) {
  const std::filesystem::path blocked = home() / "blocked";
  std::filesystem::create_directories(blocked / "home");
  if (::chown(blocked.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "only root gives a folder to another user";
  ASSERT_EQ(::chmod(blocked.c_str(), 0700), 0);
  sim::FreshMachineOptions options;
  options.home = blocked / "home";
  Result<void> refused;
  {
    AsOrdinaryUser user;
    refused = sim::tryFreshMachine(options);
  }
  ASSERT_FALSE(refused);
  EXPECT_EQ(orvane_test::reasonOf(refused),
            options.home.string() + " cannot be held: its folder cannot be opened or made (cannot open the folder " +
                options.home.string() + ": the folder " + blocked.string() +
                " on its way may not be passed through (Permission denied)), and a run that cannot hold its home "
                "does not run on it (another run could save into it at the same time); let this user make it and "
                "pass through the folders on its way");
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  EXPECT_TRUE(d.synchronize());
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(d.filePath())), (Dictionary{{"a", Value(1)}}));
  EXPECT_FALSE(std::filesystem::exists(options.home / "run.lock"));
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
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(other, Dictionary{{"b", Value(2)}})));
  EXPECT_FALSE(std::filesystem::exists(other + ended));
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(other)), (Dictionary{{"b", Value(2)}}));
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
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(path)), (Dictionary{{"step", Value(9)}}));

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
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(d.filePath())), (Dictionary{{"a", Value(1)}}));
  EXPECT_EQ(core_detail::plistio::readDictionary(UserDefaults::global().filePath())->at("KeyRepeat"), Value(2));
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
  EXPECT_TRUE(loggedContains("Settings file " + d.filePath() + " could not be written ("));
  EXPECT_TRUE(d.synchronize());
  d.reload();
  EXPECT_EQ(d.integerForKey("a"), 2);
}

// Why the settings are not saved names the file and the folder on its way
// the one way: under the home as the run holds it (its canonical path),
// whatever path the home was given by (here one through a link).
TEST_F(Defaults, WhyTheSettingsAreNotSavedNamesTheFileAndItsFolderTheSameWay) {
  orvane_test::TempDir base;
  std::filesystem::create_directories(base.path() / "real/home/Library");
  std::filesystem::create_directory_symlink(base.path() / "real", base.path() / "link");
  { std::ofstream(base.path() / "real/home/Library/Preferences") << "not a folder"; }
  sim::FreshMachineOptions options;
  options.home = base.path() / "link/home";
  sim::freshMachine(options);
  const std::filesystem::path held = std::filesystem::canonical(base.path() / "real/home");
  EXPECT_EQ(sim::whySettingsAreNotSaved(UserDefaults::standard()),
            "the settings file " + (held / "Library/Preferences/app.orvane.Orvane.plist").string() +
                " could not be opened (cannot open the folder " + (held / "Library/Preferences").string() +
                ": Not a directory)");
  startMachine();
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

// A settings file (or its folder) that is a link leading outside the home is
// neither read nor written: the host file stays as it is.
TEST_F(Defaults, ALinkLeadingOutsideTheHomeIsNeitherReadNorWritten) {
  orvane_test::TempDir outside;
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
      (outside.path() / "app.orvane.Orvane.plist").string(), Dictionary{{"secret", Value(1)}})));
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

// A save writes over only the file the domain last read or wrote. Another
// program exchanges the home's Library with another folder of the home while
// the domain loads, and puts it back before the first save: the load read
// that folder's file (or none, or a corrupt one, set aside there), and the
// save finds the home's own file, which it reads as a load does before it
// writes this run's changes on top of it. Every key the home's file held is
// still there (what it keeps unread as well), beside this run's change, on
// disk and in the store; one the other folder's file held is not. And where
// the load read a file the save finds none, the save writes this run's
// changes alone.
TEST_F(Defaults, ASaveFindingAnotherFileThanTheOneLoadedPutsItsChangesOnTopOfIt) {
  auto& d = UserDefaults::standard();
  const std::filesystem::path file = d.filePath();
  const std::filesystem::path library = file.parent_path().parent_path();
  const std::filesystem::path other = library.parent_path() / "Other";
  const std::filesystem::path otherFile = other / "Preferences" / file.filename();
  // The home's own file: a value the store reads, and one it keeps unread.
  const std::string homeFile =
      "<plist version=\"1.0\"><dict><key>a</key><integer>1</integer>"
      "<key>big</key><integer>99999999999999999999999</integer></dict></plist>";
  const struct {
    const char* name;
    bool homeHasFile;
    std::optional<std::string> otherFile;  // none: the other folder has no file
    Dictionary loaded, saved;
  } cases[] = {
      {"no file there", true, std::nullopt, {}, {{"a", Value(1)}, {"z", Value(1)}}},
      {"a corrupt file there", true, "bplist00 garbage", {}, {{"a", Value(1)}, {"z", Value(1)}}},
      {"another file there", true, oneEntryPlist("b", "2"), {{"b", Value("2")}}, {{"a", Value(1)}, {"z", Value(1)}}},
      {"no file at home", false, oneEntryPlist("b", "2"), {{"b", Value("2")}}, {{"z", Value(1)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(library);
    std::filesystem::remove_all(other);
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_directories(otherFile.parent_path());
    if (c.homeHasFile) writeBytes(file, homeFile);
    if (c.otherFile) writeBytes(otherFile, *c.otherFile);
    ASSERT_TRUE(orvane_test::exchangeHostPaths(library, other));
    markLog();
    d.reload();
    EXPECT_EQ(d.dictionaryRepresentation(), c.loaded);
    ASSERT_TRUE(orvane_test::exchangeHostPaths(library, other));

    d.set("z", Value(1));
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(d.dictionaryRepresentation(), c.saved);
    EXPECT_TRUE(loggedContains(c.homeHasFile ? "Settings file " + file.string() +
                                                   " is not the file the domain app.orvane.Orvane last read or "
                                                   "wrote; it was read, and this run's changes to \"z\" are merged "
                                                   "with what it holds"
                                             : "Settings file " + file.string() +
                                                   " is gone since the domain app.orvane.Orvane last read or wrote "
                                                   "it; this run's changes to \"z\" are saved without it"));
    EXPECT_EQ(bytesOf(file).find("99999999999999999999999") != std::string::npos, c.homeHasFile)
        << "what the home's file keeps unread stays in it";
    if (c.otherFile) {
      EXPECT_EQ(bytesOf(otherFile.string() + (c.loaded.empty() ? ".corrupt" : "")), *c.otherFile);
    }
    d.reload();
    EXPECT_EQ(d.dictionaryRepresentation(), c.saved);
  }

  // The file the save wrote is the one the next save writes over; one written
  // over in place (its inode the same, its size and time not) is another.
  markLog();
  sim::setStoreChangeAge(10);  // older than the file written in place after it
  d.set("y", Value(2));
  ASSERT_TRUE(d.synchronize());
  sim::setStoreChangeAge(0);
  EXPECT_FALSE(loggedContains("is not the file"));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << oneEntryPlist("w", "in place");
  d.set("x", Value(3));
  ASSERT_TRUE(d.synchronize());
  EXPECT_TRUE(loggedContains("is not the file the domain app.orvane.Orvane last read or wrote"));
  // "z" was read from the file and "y" written to it, neither changed since:
  // the file found holds neither.
  EXPECT_EQ(d.dictionaryRepresentation(), (Dictionary{{"w", Value("in place")}, {"x", Value(3)}}));
}

// The look that follows a change finds another file put there after a save
// wrote that change: it is read, and the log says this run has no change of
// its own left to merge with it.
TEST_F(Defaults, ALookFindingAnotherFileWhenNoChangeOfTheRunIsLeftSaysSo) {
  auto& d = UserDefaults::standard();
  const std::string path = d.filePath();
  d.set("a", Value(1));
  advance(0.01);  // the look after it
  // The next look comes no sooner than the margin after that one; the save is now.
  d.set("b", Value(2));
  ASSERT_TRUE(d.synchronize());
  writeBytes(path + ".other", oneEntryPlist("c", "3"));
  ASSERT_EQ(std::rename((path + ".other").c_str(), path.c_str()), 0);
  markLog();
  advance(1.0);
  EXPECT_TRUE(loggedContains("Settings file " + path +
                             " is not the file the domain app.orvane.Orvane last read or wrote; it was read, and this "
                             "run has no change of its own to merge with what it holds"));
  EXPECT_EQ(d.stringForKey("c"), std::optional<std::string>("3"));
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
  orvane_test::NoRoom full(4096);
  markLog();
  d.set("big", Value(std::string(8000, 'x')));
  d.set("sameMoment", Value(2));
  advance(5.0);
  EXPECT_FALSE(d.synchronize());
  full.roomAgain();
  EXPECT_TRUE(loggedContains("Settings file " + path + " could not be written (cannot write " + path + ".tmp." +
                             std::to_string(::getpid()) + ": File too large)"));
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

namespace {

// The app's settings file as another program writes it: made beside it and
// renamed over it, a file of its own.
void writeAsAnotherProgram(const std::filesystem::path& file, const Dictionary& dict) {
  const std::string beside = file.string() + ".other";
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(beside, dict)));
  ASSERT_EQ(std::rename(beside.c_str(), file.c_str()), 0);
}

}  // namespace

// What a save puts on top of a file another program wrote is only what this
// run changed since it last read or wrote the file: a key it set and saved
// before keeps the other program's later value, and a key it removed since
// is removed from that file again.
TEST_F(Defaults, ASaveFindingAnotherFilePutsOnTopOnlyWhatTheRunChangedSinceItsLastWrite) {
  auto& d = UserDefaults::standard();
  const std::filesystem::path file = d.filePath();
  d.removePersistentDomain();
  sim::setStoreChangeAge(10);  // older than the file put there after it
  d.set("k", Value(3));
  d.set("gone", Value(1));
  ASSERT_TRUE(d.synchronize());
  sim::setStoreChangeAge(0);
  writeAsAnotherProgram(file, {{"k", Value(1)}, {"other", Value(9)}, {"gone", Value(5)}});
  d.remove("gone");
  d.set("z", Value(1));
  ASSERT_TRUE(d.synchronize());
  const Dictionary expected{{"k", Value(1)}, {"other", Value(9)}, {"z", Value(1)}};
  EXPECT_EQ(d.dictionaryRepresentation(), expected);
  d.reload();
  EXPECT_EQ(d.dictionaryRepresentation(), expected);
}

// A backup tool exchanges the settings folder with a copy of it beside it
// for a moment, and back: the keys the run saves meanwhile go into the
// copy's file, and are the run's changes still, later than the home's file
// put back, which the next save finds and writes them into. A folder another
// program puts in the place of the settings folder whole (a backup restored)
// whose file was written after the run's change keeps its later value.
TEST_F(Defaults, AFolderPutBackGetsTheKeysTheRunSavedWhileItWasAway) {
  auto& d = UserDefaults::standard();
  const std::filesystem::path file = d.filePath();
  const std::filesystem::path folder = file.parent_path();
  const std::filesystem::path beside = folder.parent_path() / "Preferences.copy";
  d.removePersistentDomain();
  d.set("k", Value(1));
  ASSERT_TRUE(d.synchronize());

  std::filesystem::copy(folder, beside, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(orvane_test::exchangeHostPaths(folder, beside));
  for (int i = 0; i < 40; ++i) {
    d.set("a" + std::to_string(i), Value(i));
    advance(0.03);  // saved now and then, each save into the copy's file
  }
  ASSERT_TRUE(d.synchronize());
  ASSERT_TRUE(orvane_test::exchangeHostPaths(folder, beside));
  d.set("b", Value(1));
  ASSERT_TRUE(d.synchronize());
  d.reload();
  for (int i = 0; i < 40; ++i) EXPECT_EQ(d.object("a" + std::to_string(i)), Value(i)) << "a" << i;
  EXPECT_EQ(d.object("b"), Value(1));
  EXPECT_EQ(d.object("k"), Value(1));

  // A backup restored whole, its file written after the run's change of "k".
  sim::setStoreChangeAge(10);
  d.set("k", Value(2));
  ASSERT_TRUE(d.synchronize());
  sim::setStoreChangeAge(0);
  std::filesystem::remove_all(beside);
  std::filesystem::create_directories(beside);
  writeBytes(beside / file.filename(), oneEntryPlist("k", "5"));
  ASSERT_TRUE(orvane_test::exchangeHostPaths(folder, beside));
  d.set("z", Value(1));
  ASSERT_TRUE(d.synchronize());
  d.reload();
  EXPECT_EQ(d.stringForKey("k"), "5") << "the backup's later value";
  EXPECT_EQ(d.object("z"), Value(1));
  EXPECT_FALSE(d.objectExists("b")) << "not in the backup, and saved before it";
}

// A value stored only because the read found none (setFirst) gives way to
// what a file found later holds for its key, and is written where that file
// holds none; a key the run changed after that file was put there (after
// it stored the first value) goes on top as any later change does.
TEST_F(Defaults, AFirstValueGivesWayToAFileFoundLater) {
  auto& d = UserDefaults::standard();
  const std::filesystem::path file = d.filePath();
  std::filesystem::remove(file);
  d.reload();
  d.setFirst("menuLevel", Value(1));
  d.setFirst("held", Value(2));
  d.setFirst("stepped", Value(3));
  writeAsAnotherProgram(file, {{"menuLevel", Value(3)}, {"stepped", Value(0)}, {"updates", Value(false)}});
  d.set("stepped", Value(4));
  d.set("z", Value(1));
  ASSERT_TRUE(d.synchronize());
  const Dictionary expected{
      {"menuLevel", Value(3)}, {"held", Value(2)}, {"stepped", Value(4)}, {"updates", Value(false)}, {"z", Value(1)}};
  EXPECT_EQ(d.dictionaryRepresentation(), expected);
  d.reload();
  EXPECT_EQ(d.dictionaryRepresentation(), expected);
}

// A link at a domain's own name to a file not there yet: the save writes the
// file the link names, the link stays, and the next run reads it. The app's
// domain and the global one alike.
TEST_F(Defaults, ALinkToAFileNotThereYetAtADomainsNameGetsThatFile) {
  for (UserDefaults* d : {&UserDefaults::standard(), &UserDefaults::global()}) {
    SCOPED_TRACE(d->domain());
    const std::filesystem::path file = d->filePath();
    const std::filesystem::path target = file.parent_path() / ("target-" + d->domain());
    std::filesystem::remove(file);
    std::filesystem::create_directories(file.parent_path());
    std::filesystem::create_symlink(target.filename(), file);
    d->reload();
    d->set("a", Value(1));
    EXPECT_TRUE(d->synchronize());
    EXPECT_EQ(sim::whySettingsAreNotSaved(*d), std::nullopt);
    ASSERT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(target.string())),
              (Dictionary{{"a", Value(1)}}));
    d->set("b", Value(2));
    EXPECT_TRUE(d->synchronize()) << "the file written is the one the next save writes over";
    d->reload();
    EXPECT_EQ(d->dictionaryRepresentation(), (Dictionary{{"a", Value(1)}, {"b", Value(2)}}));
    std::filesystem::remove(file);
  }
}

// The check and the replace are one step: a file another program puts in
// place between the save's check and its replace is not written over
// unread. It comes out of the exchange, goes back, and is read as a file
// found: its keys are kept with this run's change on top.
TEST_F(Defaults, AFileWrittenBetweenTheCheckAndTheReplaceIsKept) {
  auto& d = UserDefaults::standard();
  const std::filesystem::path file = d.filePath();
  d.removePersistentDomain();
  d.set("a", Value(1));
  ASSERT_TRUE(d.synchronize());
  bool written = false;
  sim::setFileStepHook([&](sim::FileStep step, const std::filesystem::path& path) {
    if (step != sim::FileStep::replacing || written || path.parent_path() != file.parent_path()) return;
    written = true;
    writeAsAnotherProgram(file, {{"a", Value(1)}, {"theirs", Value(7)}});
  });
  d.set("z", Value(1));
  EXPECT_TRUE(d.synchronize());
  sim::setFileStepHook(nullptr);
  ASSERT_TRUE(written);
  d.reload();
  EXPECT_EQ(d.dictionaryRepresentation(), (Dictionary{{"a", Value(1)}, {"theirs", Value(7)}, {"z", Value(1)}}));
}
