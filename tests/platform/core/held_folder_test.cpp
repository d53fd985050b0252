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
#include "platform/system/detail/file_owners.h"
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

  // What is outside: each name with its bytes.
  static std::map<std::string, std::string> outsideFiles(const fs::path& outside) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(outside))
      files[entry.path().filename().string()] = orvane_test::hostFileBytes(entry.path());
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
  const auto before = outsideFiles(outside.path());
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
    EXPECT_EQ(outsideFiles(outside.path()), before) << "nothing made, written or removed outside";
    EXPECT_EQ(loggedContains("could not be written"), !moment.written);
    if (moment.step == sim::FileStep::openingFolder) {
      EXPECT_TRUE(loggedContains("Settings of app.orvane.Orvane could not be written: cannot open the folder " +
                                 folder.string() + ": it is a symbolic link to " + outside.path().string() +
                                 ", and no file is written through one"));
    }
    EXPECT_FALSE(loggedContains("were saved without"));
    EXPECT_FALSE(loggedContains("were not saved"));
  }
  d.set("last", Value(9));
  expected.emplace("last", Value(9));
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(orvane_test::valueOf(plistio::readDictionary(d.filePath())), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "nothing left beside the file";
}

// The same for the simulated Mac's own files under its root: a file written
// whole (an export, in place or through a file beside it) and the owners
// table. Written at a step where the folder became a link, they land in the
// folder held open or not at all, and are written whole once it is back.
TEST_F(FileSteps, FilesOfTheSimulatedMacFollowNoFolderSwappedForALink) {
  orvane_test::TempDir outside;
  orvane_test::writeHostFile(outside.path() / "edid.bin", "precious");
  orvane_test::writeHostFile(outside.path() / ".owners.plist", "precious");
  const auto before = outsideFiles(outside.path());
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
      {"an export written in place",
       root / "Users/Shared",
       {sim::FileStep::openingFolder},
       [](int n) {
         return writeDataToFile(Data(static_cast<std::size_t>(n), 0x5B), "/Users/Shared/edid.bin", WriteMode::direct);
       },
       [&](int n) { return exported(0x5B, n); }},
      {"the owners table", root, allSteps,
       [&](int n) {
         file_owners::setOwner(owned, owner(n));
         return true;
       },
       [&](int n) {
         const auto table = plistio::readDictionary((root / ".owners.plist").string());
         return file_owners::ownerOf(owned) == owner(n) && table && table->at("/Library/owned.txt") == Value(owner(n));
       }},
  };
  for (const Writer& writer : writers) {
    int n = 0;
    for (const Moment& moment : moments()) {
      if (!moment.step || std::find(writer.steps.begin(), writer.steps.end(), *moment.step) == writer.steps.end())
        continue;
      SCOPED_TRACE(std::string(writer.name) + ", " + moment.name);
      ++n;
      const bool wrote = writeWhileSwapped(moment, writer.folder, outside.path(), [&] { return writer.write(n); });
      EXPECT_EQ(outsideFiles(outside.path()), before) << "nothing made, written or removed outside";
      if (moment.written) {
        EXPECT_TRUE(wrote);
        EXPECT_TRUE(writer.holds(n)) << "written in the folder held open";
      }
      ASSERT_TRUE(writer.write(n + 100));
      EXPECT_TRUE(writer.holds(n + 100));
    }
  }
}

}  // namespace
