// Every file the simulated Mac writes takes each step in its folder held
// open: a folder swapped for a link to somewhere outside the home, between
// two saves or between the steps of one, never has anything made, written or
// removed where the link leads, and what could not be written then is
// written with the next change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/core/data_file.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/files.h"
#include "platform/sim/services.h"
#include "platform/system/apple_script.h"
#include "platform/system/detail/file_owners.h"
#include "platform/system/temporary_files.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"
#include "support/results.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class FileSteps : public orvane_test::FreshMachine {
 protected:
  // A hook between the steps of a write for as long as it lives.
  class StepHook {
   public:
    explicit StepHook(std::function<void(sim::FileStep, const fs::path&)> hook) { sim::setFileStepHook(std::move(hook)); }
    ~StepHook() { sim::setFileStepHook(nullptr); }
  };

  // The moments a folder is swapped for a link: between two saves, or at a
  // step of one (once its path is resolved, once the new file is written
  // beside its place, or as it is about to take that place).
  struct Moment {
    const char* name;
    std::optional<sim::FileStep> step;
    bool written;  // whether the write lands (in the folder held open, now beside the link)
  };
  static std::vector<Moment> moments() {
    return {{"between two saves", std::nullopt, false},
            {"once its path is resolved", sim::FileStep::openingFolder, false},
            {"once the new file is written", sim::FileStep::written, true},
            {"as the new file takes its place", sim::FileStep::replacing, true}};
  }

  // Swaps `folder` for a link to `outside`, the folder kept beside it, and back.
  static void swapForLink(const fs::path& folder, const fs::path& outside) {
    fs::rename(folder, folder.string() + ".real");
    fs::create_directory_symlink(outside, folder);
  }
  static void swapBack(const fs::path& folder) {
    if (!fs::is_symlink(fs::symlink_status(folder))) return;
    fs::remove(folder);
    fs::rename(folder.string() + ".real", folder);
  }

  // Runs `write` with `folder` swapped for a link to `outside` at `moment`
  // (the first step taken in that folder or on a file in it); the folder is
  // put back afterwards. What `write` answered.
  static bool writeWhileSwapped(const Moment& moment, const fs::path& folder, const fs::path& outside,
                                const std::function<bool()>& write) {
    bool swapped = false;
    std::optional<StepHook> hook;
    if (moment.step)
      hook.emplace([&](sim::FileStep step, const fs::path& path) {
        if (swapped || step != *moment.step || (path != folder && path.parent_path() != folder)) return;
        swapForLink(folder, outside);
        swapped = true;
      });
    else {
      swapForLink(folder, outside);
      swapped = true;
    }
    const bool wrote = write();
    hook.reset();
    EXPECT_TRUE(swapped) << "the step was never taken";
    swapBack(folder);
    return wrote;
  }

  static std::string bytesOf(const fs::path& path) { return orvane_test::hostFileBytes(path); }
  // Every file under `folder` (its path from there) with its bytes.
  static std::map<std::string, std::string> filesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (!entry.is_directory()) files[fs::relative(entry.path(), folder).string()] = bytesOf(entry.path());
    return files;
  }
};

// The settings store's save: nothing appears outside at any moment, a save
// whose folder became a link before it was opened is tried again with the
// next change, one whose folder became a link after lands in the folder it
// held open, and the file holds every key once the folder is back.
TEST_F(FileSteps, ASettingsFolderSwappedForALinkIsNeverFollowed) {
  orvane_test::TempDir outside;
  orvane_test::writeHostFile(outside.path() / "app.orvane.Orvane.plist", "precious");
  const auto before = filesUnder(outside.path());
  auto& d = UserDefaults::standard();
  d.set("first", Value(0));
  ASSERT_TRUE(d.synchronize());
  const fs::path folder = fs::weakly_canonical(fs::path(d.filePath()).parent_path());
  Dictionary expected{{"first", Value(0)}};
  std::int64_t n = 0;
  for (const Moment& moment : moments()) {
    SCOPED_TRACE(moment.name);
    const std::string key = "k" + std::to_string(++n);
    expected.emplace(key, Value(n));
    markLog();
    EXPECT_EQ(writeWhileSwapped(moment, folder, outside.path(),
                                [&] {
                                  d.set(key, Value(n));
                                  return d.synchronize();
                                }),
              moment.written);
    EXPECT_EQ(filesUnder(outside.path()), before) << "nothing made, written or removed outside";
    EXPECT_EQ(loggedContains("could not be written"), !moment.written);
    if (moment.step == sim::FileStep::openingFolder) {
      EXPECT_TRUE(loggedContains("Settings file " + UserDefaults::standard().filePath() + " could not be written (" +
                                 std::string(kLeadsOutsideTheHome) + "); it is tried again with the next change"));
    }
    EXPECT_FALSE(loggedContains("were saved without"));
    EXPECT_FALSE(loggedContains("were not saved"));
  }
  d.set("last", Value(9));
  expected.emplace("last", Value(9));
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(d.filePath())), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "nothing left beside the file";
}

// The same for the simulated Mac's own files under its root: a file written
// whole (an export, directly or atomically: both through a file beside it)
// and the owners table. Written at a step where the folder became a link, they land in the
// folder held open or not at all, and are written whole once it is back.
TEST_F(FileSteps, FilesOfTheSimulatedMacFollowNoFolderSwappedForALink) {
  orvane_test::TempDir outside;
  orvane_test::writeHostFile(outside.path() / "edid.bin", "precious");
  orvane_test::writeHostFile(outside.path() / ".owners.plist", "precious");
  const auto before = filesUnder(outside.path());
  const fs::path root = fs::weakly_canonical(fileSystemRoot());
  const fs::path owned = root / "Library/owned.txt";
  orvane_test::writeHostFile(owned, "owned");
  fs::create_directories(root / "Users/Shared");
  auto exported = [](std::uint8_t byte, int n) {
    return dataFromFile("/Users/Shared/edid.bin") == Data(static_cast<std::size_t>(n), byte);
  };
  auto owner = [](int n) { return "user" + std::to_string(n) + ":staff"; };
  struct Writer {
    const char* name;
    fs::path folder;
    std::vector<sim::FileStep> steps;  // the steps it takes
    std::function<bool(int)> write;    // writes its n-th value
    std::function<bool(int)> holds;    // whether its file holds it
  };
  const std::vector<sim::FileStep> allSteps = {sim::FileStep::openingFolder, sim::FileStep::written,
                                               sim::FileStep::replacing};
  const Writer writers[] = {
      {"an export written through a file beside it", root / "Users/Shared", allSteps,
       [](int n) {
         return writeDataToFile(Data(static_cast<std::size_t>(n), 0x5A), "/Users/Shared/edid.bin", WriteMode::atomically);
       },
       [&](int n) { return exported(0x5A, n); }},
      {"an export written directly (also through a file beside it)", root / "Users/Shared", allSteps,
       [](int n) {
         return writeDataToFile(Data(static_cast<std::size_t>(n), 0x5B), "/Users/Shared/edid.bin", WriteMode::direct);
       },
       [&](int n) { return exported(0x5B, n); }},
      {"the owners table", root, allSteps,
       [&](int n) {
         system_detail::file_owners::setOwner("/Library/owned.txt", owner(n));
         return true;
       },
       [&](int n) {
         const auto table = core_detail::plistio::readDictionary((root / ".owners.plist").string());
         return system_detail::file_owners::ownerOf("/Library/owned.txt") == owner(n) && table &&
                table->at("/Library/owned.txt") == Value(owner(n));
       }},
  };
  // The table is read once a machine, before any folder is swapped: what is
  // swapped below is a save's way alone.
  EXPECT_EQ(system_detail::file_owners::ownerOf("/Library/owned.txt"), std::nullopt);
  for (const Writer& writer : writers) {
    int n = 0;
    for (const Moment& moment : moments()) {
      if (!moment.step || std::find(writer.steps.begin(), writer.steps.end(), *moment.step) == writer.steps.end())
        continue;
      SCOPED_TRACE(std::string(writer.name) + ", " + moment.name);
      ++n;
      const bool wrote = writeWhileSwapped(moment, writer.folder, outside.path(), [&] { return writer.write(n); });
      EXPECT_EQ(filesUnder(outside.path()), before) << "nothing made, written or removed outside";
      if (moment.written) {
        EXPECT_TRUE(wrote);
        EXPECT_TRUE(writer.holds(n)) << "written in the folder held open";
      }
      ASSERT_TRUE(writer.write(n + 100));
      EXPECT_TRUE(writer.holds(n + 100));
    }
  }
}

// The home is held from the start, by its folder: a home swapped for a link
// to somewhere else between two saves (a racing program can win that) has
// the saves of the settings, the owners table and a file of the simulated
// Mac land in the home held, and nothing made or written where the link leads.
TEST_F(FileSteps, AHomeSwappedForALinkSendsNoFileElsewhere) {
  orvane_test::TempDir outside;
  for (const char* name : {"Library/Preferences/app.orvane.Orvane.plist", "root/.owners.plist", "root/Library/owned.txt",
                           "root/Users/Shared/edid.bin", "machine-state.plist"})
    orvane_test::writeHostFile(outside.path() / name, "precious");
  const auto before = filesUnder(outside.path());
  const fs::path homeFolder = homeDirectory(), real = homeFolder.string() + ".real";
  orvane_test::writeHostFile(homeFolder / "root/Library/owned.txt", "owned");
  fs::create_directories(homeFolder / "root/Users/Shared");
  auto& d = UserDefaults::standard();
  d.set("before", Value(1));
  ASSERT_TRUE(d.synchronize());

  fs::rename(homeFolder, real);
  fs::create_directory_symlink(outside.path(), homeFolder);
  d.set("during", Value(2));
  EXPECT_TRUE(d.synchronize());
  system_detail::file_owners::setOwner("/Library/owned.txt", "root:wheel");
  EXPECT_TRUE(writeDataToFile(Data{1, 2, 3}, "/Users/Shared/edid.bin", WriteMode::atomically));
  fs::remove(homeFolder);
  fs::rename(real, homeFolder);

  EXPECT_EQ(filesUnder(outside.path()), before) << "nothing made, written or removed outside";
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(d.filePath())),
            (Dictionary{{"before", Value(1)}, {"during", Value(2)}}));
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary((homeFolder / "root/.owners.plist").string())),
            (Dictionary{{"/Library/owned.txt", Value("root:wheel")}}));
  EXPECT_EQ(dataFromFile("/Users/Shared/edid.bin"), (Data{1, 2, 3}));
}

// A folder is walked into one folder at a time, each held open: a folder
// already walked through that is swapped for a link before the next step
// (one that opened the whole path at once would follow it) sends nothing
// where the link leads, and the file lands in the folder that was walked.
TEST_F(FileSteps, AFolderSwappedBetweenTwoStepsOfTheWalkIsNotFollowed) {
  orvane_test::TempDir outside;
  orvane_test::writeHostFile(outside.path() / "Preferences/app.orvane.Orvane.plist", "precious");
  orvane_test::writeHostFile(outside.path() / "Shared/edid.bin", "precious");
  const auto before = filesUnder(outside.path());
  const fs::path homeFolder = fs::weakly_canonical(homeDirectory());
  fs::create_directories(homeFolder / "root/Users/Shared");
  auto& d = UserDefaults::standard();
  d.set("a", Value(1));
  ASSERT_TRUE(d.synchronize());
  const struct {
    const char* name;
    fs::path swapped;  // swapped for a link as the walk is about to open the folder below it
    std::function<bool()> write;
  } writers[] = {
      {"the settings", homeFolder / "Library",
       [&] {
         d.set("b", Value(2));
         return d.synchronize();
       }},
      {"a file of the simulated Mac", homeFolder / "root/Users",
       [] { return writeDataToFile(Data{4, 5}, "/Users/Shared/edid.bin", WriteMode::atomically); }},
  };
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.name);
    bool swapped = false;
    {
      StepHook hook([&](sim::FileStep step, const fs::path& path) {
        if (swapped || step != sim::FileStep::openingFolder || path.parent_path() != writer.swapped) return;
        swapForLink(writer.swapped, outside.path());
        swapped = true;
      });
      EXPECT_TRUE(writer.write()) << "written in the folders walked";
    }
    EXPECT_TRUE(swapped);
    swapBack(writer.swapped);
    EXPECT_EQ(filesUnder(outside.path()), before) << "nothing made, written or removed outside";
  }
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(d.filePath())),
            (Dictionary{{"a", Value(1)}, {"b", Value(2)}}));
  EXPECT_EQ(dataFromFile("/Users/Shared/edid.bin"), (Data{4, 5}));
}

// A load reads the file its walk reached, through the folder held open: a
// folder swapped for a link to a corrupt file of the same name between the
// walk and the read has the home's own file read, and nothing set aside.
// What is set aside is the very file read: one replaced at its name since is
// left where it is, and the log says why.
TEST_F(FileSteps, ALoadReadsAndSetsAsideOnlyTheFileItReached) {
  orvane_test::TempDir outside;
  orvane_test::writeHostFile(outside.path() / "app.orvane.Orvane.plist", "not a property list");
  const auto before = filesUnder(outside.path());
  auto& d = UserDefaults::standard();
  d.set("kept", Value(7));
  ASSERT_TRUE(d.synchronize());
  const fs::path file = fs::weakly_canonical(d.filePath()), folder = file.parent_path();
  {
    bool swapped = false;
    StepHook hook([&](sim::FileStep step, const fs::path& path) {
      if (swapped || step != sim::FileStep::reading || path.filename() != file.filename()) return;
      swapForLink(folder, outside.path());
      swapped = true;
    });
    markLog();
    d.reload();
    EXPECT_EQ(d.integerForKey("kept"), 7) << "the home's own file was read";
    EXPECT_TRUE(swapped);
  }
  swapBack(folder);
  EXPECT_FALSE(loggedContains("could not be read"));
  EXPECT_EQ(filesUnder(outside.path()), before);
  EXPECT_EQ(filesUnder(folder), (std::map<std::string, std::string>{{file.filename().string(), bytesOf(file)}}));

  // A corrupt file, replaced by another just before it is moved aside.
  orvane_test::writeHostFile(file, "not a property list either");
  {
    StepHook hook([&](sim::FileStep step, const fs::path& path) {
      if (step != sim::FileStep::settingAside || path != file) return;
      orvane_test::writeHostFile(folder / "another", "not a property list");
      fs::rename(folder / "another", file);
    });
    markLog();
    d.reload();
    EXPECT_EQ(d.integerForKey("kept"), 0);
  }
  EXPECT_TRUE(loggedContains("could not be moved to " + file.string() + ".corrupt (it is no longer the file that was "
                             "read); it was left as it is"));
  EXPECT_EQ(bytesOf(file), "not a property list") << "the file put there since stays";
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

// A `root` folder in the home that is a link to a folder outside it is
// refused for every file of the simulated Mac, with the words the settings
// store refuses such a link with: nothing is made or written there, and the
// run says why. One that leads to a folder inside the home is followed.
TEST_F(FileSteps, ARootLinkThatLeadsOutOfTheHomeIsRefusedForEveryFile) {
  orvane_test::TempDir outside;
  const fs::path root = fileSystemRoot();
  fs::remove_all(root);
  fs::create_directory_symlink(outside.path(), root);
  const std::string why = kLeadsOutsideTheHome;
  markLog();
  EXPECT_FALSE(writeDataToFile(Data{1}, "/Users/Shared/edid.bin", WriteMode::atomically));
  EXPECT_TRUE(loggedContains("File /Users/Shared/edid.bin could not be written: " + why));
  EXPECT_EQ(temporaryDirectory(), "/private/var/folders/zz/orvane/T/");
  system_detail::file_owners::setOwner("/Library/owned.txt", "root:wheel");
  EXPECT_TRUE(loggedContains("File owners table /.owners.plist could not be opened (" + why + ")"));
  sim::queueCredentialAnswer(true);
  const auto script = AppleScript::compile(
      "do shell script \"mkdir -p '/Library/Displays'\" with administrator privileges");
  ASSERT_TRUE(script);
  const auto error = script->execute();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->at(kScriptErrorMessage),
            Value("sh: refused by the simulated Mac: mkdir -p '/Library/Displays': path /Library/Displays leaves the "
                  "file system (" + why + ")"));
  EXPECT_TRUE(filesUnder(outside.path()).empty()) << "nothing made outside";

  fs::remove(root);
  fs::create_directories(homeDirectory() / "mac");
  fs::create_directory_symlink(homeDirectory() / "mac", root);
  EXPECT_TRUE(writeDataToFile(Data{2}, "/edid.bin", WriteMode::atomically));
  EXPECT_EQ(orvane_test::hostFileBytes(homeDirectory() / "mac/edid.bin"), "\x02");
}

}  // namespace
