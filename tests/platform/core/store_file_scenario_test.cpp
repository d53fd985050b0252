// The three stores of the home (the settings, the owners table, the machine
// state) keep their files one way: a save writes over only the file the
// store last read or wrote, reads another found there at most three times,
// and sets aside a corrupt one it meets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/system/detail/file_owners.h"
#include "support/host_files.h"
#include "support/kept_state.h"
#include "support/results.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class StoreFiles : public orvane_test::MachineState {
 protected:
  // One store: its file, and a change of its own saved.
  struct Store {
    const char* name;
    fs::path file;
    std::function<void(int)> changeAndSave;
    // Whether the file holds the change `n` made.
    std::function<bool(int)> holds;
  };
  std::vector<Store> stores() {
    auto& d = UserDefaults::standard();
    return {
        {"the settings", d.filePath(),
         [&d](int n) {
           d.set("n", Value(n));
           d.synchronize();
         },
         [&d](int n) {
           const auto read = core_detail::plistio::readDictionary(d.filePath());
           return read && read->contains("n") && read->at("n") == Value(n);
         }},
        {"the owners table", hostPath("/.owners.plist"),
         [](int n) { system_detail::file_owners::setOwner("/Library/file", "root:" + std::to_string(n)); },
         [](int n) {
           const auto read = core_detail::plistio::readDictionary(hostPath("/.owners.plist").string());
           return read && read->contains("/Library/file") &&
                  read->at("/Library/file") == Value("root:" + std::to_string(n));
         }},
        {"the machine state", stateFile(),
         [this](int n) {
           EXPECT_TRUE(sim::setMonitorValue(2, 0x10, static_cast<std::uint16_t>(n)));
           advance(1.0);  // the save a change queues
         },
         [this](int n) { return orvane_test::keptMonitorValue(stateFile(), 2, 0x10) == n; }},
    };
  }
  // Puts a copy of what `file` holds in its place, as another program
  // writes it: a file of its own.
  static void replaceWithACopy(const fs::path& file) {
    const std::string bytes = orvane_test::hostFileBytes(file);
    orvane_test::writeHostFile(file.string() + ".other", bytes);
    ASSERT_EQ(std::rename((file.string() + ".other").c_str(), file.c_str()), 0);
  }
};

// A save reads another file found at most three times: another program that
// puts a file of its own there before the save and after each of the first
// two reads is met by a third read, and the save writes; one that puts one
// there after the third read as well makes the save give up, saying so, and
// the file stays as that program wrote it.
TEST_F(StoreFiles, ASaveReadsAnotherFileFoundAtMostThreeTimes) {
  int n = 10;
  for (Store& store : stores()) {
    for (const int replacedAtReads : {2, 3}) {
      SCOPED_TRACE(std::string(store.name) + ", replaced at " + std::to_string(replacedAtReads) + " reads");
      store.changeAndSave(++n);
      ASSERT_TRUE(store.holds(n));
      replaceWithACopy(store.file);
      // Put in its place once the read is over, as the save walks to it again.
      int reads = 0;
      bool readJustNow = false;
      sim::setFileStepHook([&](sim::FileStep step, const fs::path& path) {
        if (path.filename() != store.file.filename()) return;
        if (step == sim::FileStep::reading) readJustNow = ++reads <= replacedAtReads;
        if (step == sim::FileStep::openingFolder && std::exchange(readJustNow, false)) replaceWithACopy(store.file);
      });
      markLog();
      store.changeAndSave(++n);
      sim::setFileStepHook(nullptr);
      const bool gaveUp = replacedAtReads == 3;
      EXPECT_EQ(reads, 3);
      EXPECT_EQ(store.holds(n), !gaveUp);
      EXPECT_EQ(loggedContains(" was another file each of the 3 times it was read"), gaveUp);
      // While the settings are not saved, the inspection side says why.
      if (store.file == UserDefaults::standard().filePath()) {
        EXPECT_EQ(sim::whySettingsAreNotSaved(UserDefaults::standard()).has_value(), gaveUp);
      }
      // A save that gave up leaves its changes to the next.
      store.changeAndSave(++n);
      EXPECT_TRUE(store.holds(n));
    }
  }
}

// A corrupt file a save meets in place of the one its store last read or
// wrote is set aside, never written over: it is kept beside under
// ".corrupt", and the store's changes are saved without it.
TEST_F(StoreFiles, ACorruptFileMetAtASaveIsSetAside) {
  int n = 20;
  for (Store& store : stores()) {
    SCOPED_TRACE(store.name);
    store.changeAndSave(++n);
    ASSERT_TRUE(store.holds(n));
    orvane_test::writeHostFile(store.file.string() + ".other", "not a property list");
    ASSERT_EQ(std::rename((store.file.string() + ".other").c_str(), store.file.c_str()), 0);
    store.changeAndSave(++n);
    EXPECT_TRUE(store.holds(n));
    EXPECT_EQ(orvane_test::hostFileBytes(store.file.string() + ".corrupt"), "not a property list");
    fs::remove(store.file.string() + ".corrupt");
  }
}

// Each field of the stamp alone makes a file another: its inode (a copy put
// in its place, with its size and modification time), its size (written in
// place, its time put back) and its modification time (to the nanosecond).
// What is found is read, and the settings it holds are kept.
TEST_F(StoreFiles, EachFieldOfTheStampAloneMakesAFileAnother) {
  auto& d = UserDefaults::standard();
  const fs::path file = d.filePath();
  const std::string xml = "<plist version=\"1.0\"><dict><key>k</key><string>v</string></dict></plist>";
  const struct timespec when[2] = {{1700000000, 123456789}, {1700000000, 123456789}};
  const struct {
    const char* name;
    std::function<void()> change;
    bool another;
  } cases[] = {
      {"nothing", [] {}, false},
      {"the inode",
       [&] {
         orvane_test::writeHostFile(file.string() + ".other", xml);
         ASSERT_EQ(::utimensat(AT_FDCWD, (file.string() + ".other").c_str(), when, 0), 0);
         ASSERT_EQ(std::rename((file.string() + ".other").c_str(), file.c_str()), 0);
       },
       true},
      {"the size",
       [&] {
         std::ofstream(file, std::ios::binary | std::ios::app) << "\n";
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), when, 0), 0);
       },
       true},
      {"the modification time",
       [&] {
         const struct timespec later[2] = {{1700000000, 123456790}, {1700000000, 123456790}};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvane_test::writeHostFile(file, xml);
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), when, 0), 0);
    d.reload();
    ASSERT_EQ(d.stringForKey("k"), "v");
    c.change();
    markLog();
    d.set("z", Value(1));
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(loggedContains("is not the file the domain"), c.another);
    EXPECT_EQ(d.stringForKey("k"), "v");
  }
}

}  // namespace
