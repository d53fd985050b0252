// The three stores of the home (the settings, the owners table, the machine
// state) keep their files one way: a save writes over only the file the
// store last read or wrote, reads another found there at most three times
// and merges it with the run's changes, key by key; a file that does not
// read is looked at again while another program writes it, and one that
// stays corrupt is set aside as the very file read, costing only itself.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/detail/store_file.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/system/detail/file_owners.h"
#include "platform/system/launch_at_login.h"
#include "support/file_size_limit.h"
#include "support/host_files.h"
#include "support/kept_state.h"
#include "support/results.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class StoreFiles : public orvane_test::MachineState {
 protected:
  // One store: its file, a key of its own and another, and how the next run
  // reads it.
  struct Store {
    const char* name;
    fs::path file;
    // Changes the store's key to `n` (the look at the file the change
    // queues done), then saves it.
    std::function<void(int)> change;
    std::function<void()> save;
    void changeAndSave(int n) const {
      change(n);
      save();
    }
    // Whether the file holds `n` for that key.
    std::function<bool(int)> holds;
    // Changes another key of the store by `n` and lets its save run (which
    // may fail); whether the file holds that change.
    std::function<void(int)> changeOther;
    std::function<bool(int)> holdsOther;
    // Whether the store, as the run holds it, holds `n` for its key.
    std::function<bool(int)> holdsNow;
    // Whether what the run holds of the key follows a file merged (the
    // machine's monitor holds its own value until it attaches again).
    bool holdsWhatIsMerged;
    // Another program's file: a copy of the store's file holding `n` for its key.
    std::function<std::string(int)> theirs;
    // An entry another program writes of its own: its key in the file, and
    // its value for `n`.
    std::string theirKey;
    std::function<Value(int)> theirEntry;
    // The next run reads the store's file: `beforeRead` runs once the run
    // is fresh, just before it reads.
    std::function<void(const std::function<void()>& beforeRead)> readAgain;
  };
  std::vector<Store> stores() {
    auto& d = UserDefaults::standard();
    auto settingsFile = [&d] { return orvane_test::valueOf(core_detail::plistio::readDictionary(d.filePath())); };
    auto ownersFile = [] {
      return orvane_test::valueOf(core_detail::plistio::readDictionary(hostPath("/.owners.plist").string()));
    };
    auto holdsIn = [](const Dictionary& file, const std::string& key, const Value& value) {
      return file.contains(key) && file.at(key) == value;
    };
    auto owner = [](int n) { return Value("root:" + std::to_string(n)); };
    return {
        {"the settings", d.filePath(),
         [this, &d](int n) {
           advance(1.0);  // a save queued before and done since finds nothing more
           d.set("n", Value(n));
           advance(0.1);
         },
         [&d] { d.synchronize(); },
         [=](int n) { return holdsIn(settingsFile(), "n", Value(n)); },
         [&d](int n) {
           d.set("m", Value(n));
           d.synchronize();
         },
         [=](int n) { return holdsIn(settingsFile(), "m", Value(n)); },
         [&d](int n) { return d.object("n") == Value(n); },
         true,
         [=](int n) {
           auto file = settingsFile();
           file["n"] = Value(n);
           return core_detail::plistio::toBinary(file);
         },
         "x", [](int n) { return Value(n); },
         [this, &d](const std::function<void()>& beforeRead) {
           restartWith({});
           beforeRead();
           d.keys();
         }},
        // A change of the owners table is saved as it is made.
        {"the owners table", hostPath("/.owners.plist"),
         [this](int n) { pendingOwner_ = n; },
         [this, owner] { system_detail::file_owners::setOwner("/Library/file", *owner(pendingOwner_).asString()); },
         [=](int n) { return holdsIn(ownersFile(), "/Library/file", owner(n)); },
         [=](int n) { system_detail::file_owners::setOwner("/Library/other", *owner(n).asString()); },
         [=](int n) { return holdsIn(ownersFile(), "/Library/other", owner(n)); },
         [=](int n) { return system_detail::file_owners::ownerOf("/Library/file") == *owner(n).asString(); },
         true,
         [=](int n) {
           auto file = ownersFile();
           file["/Library/file"] = owner(n);
           return core_detail::plistio::toBinary(file);
         },
         "/Library/x", owner,
         [this](const std::function<void()>& beforeRead) {
           restartWith({});
           beforeRead();
           system_detail::file_owners::ownerOf("/Library/file");
         }},
        // The machine's other change is its login items: a login helper's job of its own for `n`.
        {"the machine state", stateFile(),
         [this](int n) {
           EXPECT_TRUE(sim::setMonitorValue(2, 0x10, static_cast<std::uint16_t>(n)));
           advance(0.1);
         },
         [this] { advance(1.0); },  // the save a change queues
         [this](int n) { return orvane_test::keptMonitorValue(stateFile(), 2, 0x10) == n; },
         [this](int n) {
           EXPECT_TRUE(setLoginHelperEnabled("app.example.Helper" + std::to_string(n), true));
           advance(1.0);
         },
         [this](int n) {
           const auto file = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
           const Value job(
               Dictionary{{"Label", Value("app.example.Helper" + std::to_string(n))}, {"OnDemand", Value(true)}});
           const Array* jobs = file.contains("LoginJobs") ? file.at("LoginJobs").asArray() : nullptr;
           return jobs && std::find(jobs->begin(), jobs->end(), job) != jobs->end();
         },
         [](int n) { return sim::monitorValue(2, 0x10) == n; },
         false,
         [this](int n) {
           auto file = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
           Array monitors = *file.at("Monitors").asArray();
           for (Value& entry : monitors) {
             Dictionary memory = *entry.asDictionary();
             if (memory.at("DisplayID") != Value(2)) continue;
             Dictionary values = *memory.at("Values").asDictionary();
             values["0x10"] = Value(n);
             memory["Values"] = Value(values);
             entry = Value(memory);
           }
           file["Monitors"] = Value(monitors);
           return core_detail::plistio::toBinary(file);
         },
         // An entry the machine does not know, which it keeps as it is.
         "x", [](int n) { return Value(n); },
         [this](const std::function<void()>& beforeRead) { restartWith(beforeRead); }},
    };
  }
  int pendingOwner_ = 0;
  // The run ends and the same Mac starts again on its home: `beforeBoot`
  // runs on the fresh machine (its file-step hook set there lasts), before it boots.
  void restartWith(const std::function<void()>& beforeBoot) {
    sim::flushUserDefaults();
    sim::saveMachineState();
    sim::FreshMachineOptions options;
    options.home = home() / "home";
    options.keptState = sim::KeptState::restore;
    sim::freshMachine(options);
    if (beforeBoot) beforeBoot();
    boot(loaded(kDefaultMachine));
  }
  // Puts `bytes` in the place of `file` as another program does: a file of
  // its own, written beside it and renamed over it.
  static void putInPlace(const fs::path& file, const std::string& bytes) {
    orvane_test::writeHostFile(file.string() + ".other", bytes);
    ASSERT_EQ(std::rename((file.string() + ".other").c_str(), file.c_str()), 0);
  }
  // `bytes` (a file of the store's) with the other program's entry holding `n`.
  static std::string withTheirEntry(const Store& store, const std::string& bytes, int n) {
    auto file = orvane_test::valueOf(core_detail::plistio::fromBytes(bytes)).dictionary;
    file[store.theirKey] = store.theirEntry(n);
    return core_detail::plistio::toBinary(file);
  }
  // Whether the store's file holds the other program's entry holding `n`.
  static bool holdsTheirEntry(const Store& store, int n) {
    const auto file = orvane_test::valueOf(core_detail::plistio::readDictionary(store.file.string()));
    return file.contains(store.theirKey) && file.at(store.theirKey) == store.theirEntry(n);
  }
  // Puts a copy of what `file` holds in its place, as another program writes it.
  static void replaceWithACopy(const fs::path& file) { putInPlace(file, orvane_test::hostFileBytes(file)); }
  // Whether `path`, a file a step names, is a new file written beside `file`.
  static bool besides(const fs::path& path, const fs::path& file) {
    return path.filename().string().starts_with(file.filename().string() + ".tmp.");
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
      store.change(++n);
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
      store.save();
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

// A change whose save failed (no room on the disk) or gave up (another file
// each time it was read) is this run's still: the next save, of a change of
// another key, writes it too, on top of another file it finds. The
// settings, the owners table and the machine's login items alike.
TEST_F(StoreFiles, AChangeWhoseSaveFailedOrGaveUpIsWrittenByTheNextSave) {
  int n = 30;
  for (Store& store : stores()) {
    for (const bool gaveUp : {false, true}) {
      SCOPED_TRACE(std::string(store.name) + (gaveUp ? ", a save that gave up" : ", a write that failed"));
      store.changeAndSave(++n);
      ASSERT_TRUE(store.holds(n));
      const int other = ++n;
      {
        orvane_test::NoRoom full(0);
        if (gaveUp) full.roomAgain();
        sim::setFileStepHook([&](sim::FileStep step, const fs::path& path) {
          if (gaveUp && step == sim::FileStep::openingFolder && path.filename() == store.file.filename())
            replaceWithACopy(store.file);
        });
        store.changeOther(other);
        sim::setFileStepHook(nullptr);
      }
      ASSERT_FALSE(store.holdsOther(other));
      // The next save meets another file, which holds none of it: the change is put on top.
      replaceWithACopy(store.file);
      store.changeAndSave(++n);
      EXPECT_TRUE(store.holds(n));
      EXPECT_TRUE(store.holdsOther(other)) << "the change whose save did not write it";
    }
  }
}

// A corrupt file a save meets in place of the one its store last read or
// wrote is set aside, never written over: it is kept beside under
// ".corrupt", and the save writes everything the store holds (what it last
// wrote, its changes since), never its changes alone.
TEST_F(StoreFiles, ACorruptFileMetAtASaveIsSetAsideAndCostsOnlyItself) {
  int n = 20;
  for (Store& store : stores()) {
    SCOPED_TRACE(store.name);
    store.changeOther(++n);
    const int other = n;
    store.changeAndSave(++n);
    ASSERT_TRUE(store.holds(n) && store.holdsOther(other));
    orvane_test::writeHostFile(store.file.string() + ".other", "not a property list");
    ASSERT_EQ(std::rename((store.file.string() + ".other").c_str(), store.file.c_str()), 0);
    store.changeAndSave(++n);
    EXPECT_TRUE(store.holds(n));
    EXPECT_TRUE(store.holdsOther(other)) << "what the store last wrote";
    EXPECT_EQ(orvane_test::hostFileBytes(store.file.string() + ".corrupt"), "not a property list");
    fs::remove(store.file.string() + ".corrupt");
  }
}

// Another program writing a store's file in place (`cp` onto it, a shell's
// `>`) truncates it, then writes it: a save, or a load, that meets the file
// in between looks at it again while it changes and reads it once it is
// whole, 0.6 s later. Nothing is set aside, and nothing of the file or of
// the run is lost.
TEST_F(StoreFiles, AFileAnotherProgramWritesInPlaceIsReadOnceItIsWhole) {
  int n = 40;
  for (Store& store : stores()) {
    for (const bool atLoad : {false, true}) {
      SCOPED_TRACE(std::string(store.name) + (atLoad ? ", at a load" : ", at a save"));
      store.changeOther(++n);
      const int other = n;
      store.changeAndSave(++n);
      ASSERT_TRUE(store.holds(n) && store.holdsOther(other));
      // Their file holds a value of the store's key of their own (at a save, where
      // the run changes the key too, what the file held).
      const std::string theirs = atLoad ? store.theirs(++n) : orvane_test::hostFileBytes(store.file);
      const int theirValue = n;
      bool written = false;
      double truncatedAt = 0;
      auto writeInPlace = [&] {
        std::ofstream(store.file, std::ios::binary | std::ios::trunc).flush();
        truncatedAt = secondsSinceReferenceDate();
        sim::setFileStepHook([&](sim::FileStep step, const fs::path& path) {
          if (written || step != sim::FileStep::reading || path.filename() != store.file.filename()) return;
          if (secondsSinceReferenceDate() < truncatedAt + 0.6) return;
          std::ofstream(store.file, std::ios::binary | std::ios::trunc) << theirs;
          written = true;
        });
      };
      markLog();
      if (atLoad) {
        store.readAgain(writeInPlace);
        EXPECT_TRUE(store.holdsNow(theirValue)) << "what the file holds once whole";
        // The store saves what it read, and a change of its own.
        store.changeAndSave(++n);
      } else {
        writeInPlace();
        store.changeAndSave(++n);
      }
      sim::setFileStepHook(nullptr);
      EXPECT_TRUE(written);
      EXPECT_TRUE(store.holds(n));
      EXPECT_TRUE(store.holdsOther(other));
      EXPECT_FALSE(fs::exists(store.file.string() + ".corrupt"));
      EXPECT_FALSE(loggedContains("could not be read"));
    }
  }
}

// A file that stays corrupt is set aside, and only it: another program that
// exchanges the store's file with another file of its folder just as the
// corrupt one goes aside gets no good file moved aside. What moved is
// checked to be the file read, and put back when it is not; the file at the
// name is then read. At a load, for each store.
TEST_F(StoreFiles, AFileExchangedAsTheCorruptOneGoesAsideIsReadNotMovedAside) {
  int n = 50;
  for (Store& store : stores()) {
    SCOPED_TRACE(store.name);
    store.changeAndSave(++n);
    ASSERT_TRUE(store.holds(n));
    const fs::path good = store.file.string() + ".good";
    bool exchanged = false;
    markLog();
    store.readAgain([&] {
      fs::copy_file(store.file, good, fs::copy_options::overwrite_existing);
      orvane_test::writeHostFile(store.file, "not a property list");
      sim::setFileStepHook([&](sim::FileStep step, const fs::path& path) {
        if (exchanged || step != sim::FileStep::settingAside || path.filename() != store.file.filename()) return;
        ASSERT_EQ(::renameat2(AT_FDCWD, store.file.c_str(), AT_FDCWD, good.c_str(), RENAME_EXCHANGE), 0);
        exchanged = true;
      });
    });
    sim::setFileStepHook(nullptr);
    EXPECT_TRUE(exchanged);
    EXPECT_TRUE(store.holdsNow(n)) << "the good file was read";
    EXPECT_FALSE(fs::exists(store.file.string() + ".corrupt")) << "nothing is set aside";
    EXPECT_EQ(orvane_test::hostFileBytes(good), "not a property list") << "the corrupt file is where it went";
    fs::remove(good);
  }
}

// Where both this run and another program changed one key, the later change
// wins: the file put in place after the run's change keeps its value of the
// key, and the run's change made after the file was put there goes on top.
// The file comes in between the save's look and its exchange; the run's
// change is stamped ten seconds before or after the clock.
TEST_F(StoreFiles, TheLaterOfTwoChangesOfAKeyWins) {
  int n = 60;
  for (Store& store : stores()) {
    for (const bool fileIsLater : {true, false}) {
      SCOPED_TRACE(std::string(store.name) + (fileIsLater ? ", the file later" : ", the run's change later"));
      store.changeAndSave(++n);
      ASSERT_TRUE(store.holds(n));
      const std::string theirs = store.theirs(++n);
      const int theirValue = n;
      bool put = false;
      sim::setFileStepHook([&](sim::FileStep step, const fs::path& path) {
        if (put || step != sim::FileStep::replacing || !besides(path, store.file)) return;
        putInPlace(store.file, theirs);
        put = true;
      });
      sim::setStoreChangeAge(fileIsLater ? 10 : -10);
      store.changeAndSave(++n);
      sim::setStoreChangeAge(0);
      sim::setFileStepHook(nullptr);
      EXPECT_TRUE(put);
      EXPECT_TRUE(store.holds(fileIsLater ? theirValue : n));
      if (store.holdsWhatIsMerged) {
        EXPECT_TRUE(store.holdsNow(fileIsLater ? theirValue : n));
      }
    }
  }
}

// A file system that cannot exchange two names (nor rename without
// replacing) still saves each store, by a look and a plain rename: over the
// file it last wrote, over another file found there once it read it, and
// past a corrupt one it set aside.
TEST_F(StoreFiles, AFileSystemThatCannotExchangeTwoNamesStillSaves) {
  sim::setRenameFlagsUnsupported(true);
  int n = 70;
  for (Store& store : stores()) {
    SCOPED_TRACE(store.name);
    store.changeAndSave(++n);
    EXPECT_TRUE(store.holds(n));
    markLog();
    replaceWithACopy(store.file);
    store.changeAndSave(++n);
    EXPECT_TRUE(store.holds(n));
    EXPECT_TRUE(loggedContains("is not the file"));
    putInPlace(store.file, "not a property list");
    store.changeAndSave(++n);
    EXPECT_TRUE(store.holds(n));
    EXPECT_EQ(orvane_test::hostFileBytes(store.file.string() + ".corrupt"), "not a property list");
    fs::remove(store.file.string() + ".corrupt");
  }
}

// A store's name that is a link to its file: a save writes the file the link
// names and keeps the link's own stamp, so that the next save finds the file
// it wrote and does not read it again.
TEST_F(StoreFiles, ASaveThroughALinkKeepsTheLinksStamp) {
  int n = 80;
  for (Store& store : stores()) {
    SCOPED_TRACE(store.name);
    store.changeAndSave(++n);
    const fs::path target = store.file.string() + ".target";
    fs::rename(store.file, target);
    fs::create_symlink(target.filename(), store.file);
    store.readAgain([] {});
    markLog();
    for (int save = 0; save < 2; ++save) store.changeAndSave(++n);
    EXPECT_TRUE(fs::is_symlink(store.file));
    EXPECT_FALSE(loggedContains("is not the file")) << "each save found the file it last wrote";
    fs::remove(store.file);
    fs::rename(target, store.file);
    EXPECT_TRUE(store.holds(n)) << "the file the link names";
    store.readAgain([] {});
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

// Another program writing a store's file in place more slowly than a read
// waits for (truncated, then written whole 1.5 s later: a backup restored, a
// copy from a slow disk) finishes its write into the file set aside. The
// store keeps that file in sight, and once it reads, takes it as a file
// found: at a load, what the run set up of its own accord (the machine's
// monitor values of a clean boot) gives way to it, and the boot is counted
// on top of its count; at a save, its later value of the store's key wins.
// The run's own later change goes on top, nothing the other program wrote
// is lost, and the next run reads it.
TEST_F(StoreFiles, AFileSetAsideIsTakenOnceTheSlowWriteIntoItEnds) {
  int n = 1;  // a monitor's brightness: at most 100
  for (Store& store : stores()) {
    for (const bool atLoad : {true, false}) {
      SCOPED_TRACE(std::string(store.name) + (atLoad ? ", at a load" : ", at a save"));
      // The run's changes before the other program's write ends are older than it.
      sim::setStoreChangeAge(10);
      store.changeAndSave(++n);
      ASSERT_TRUE(store.holds(n));
      // Their file: a value of the store's key and an entry of their own.
      const int theirValue = ++n;
      const std::string theirs = withTheirEntry(store, store.theirs(theirValue), theirValue);
      const auto boots = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string())).at("Boots");
      // Opened and truncated as a shell's `>` does; written whole once the store set it aside.
      int writer = -1;
      auto truncate = [&] {
        writer = ::open(store.file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(writer, 0);
      };
      markLog();
      if (atLoad) {
        store.readAgain([&] {
          sim::setStoreChangeAge(10);
          truncate();
        });
      } else {
        truncate();
        store.changeOther(++n);  // its save meets the file truncated
      }
      ASSERT_TRUE(loggedContains("could not be read")) << "the read waited, then set the file aside";
      ASSERT_TRUE(fs::exists(store.file.string() + ".corrupt"));
      ASSERT_EQ(::write(writer, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
      ::close(writer);
      sim::setStoreChangeAge(0);
      // A change of the run's own after it.
      store.changeOther(++n);
      EXPECT_TRUE(loggedContains("when it did not read, reads now (another program was still writing it)"));
      EXPECT_TRUE(store.holds(theirValue)) << "their value of the store's key";
      EXPECT_TRUE(holdsTheirEntry(store, theirValue)) << "their entry";
      EXPECT_TRUE(store.holdsOther(n)) << "the run's own change after it";
      if (store.file == stateFile()) {
        const auto file = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
        EXPECT_EQ(file.at("Boots"), Value(*boots.numberAsInteger() + (atLoad ? 1 : 0)))
            << "a boot their file did not count is counted on top of their count";
      }
      store.readAgain([] {});
      EXPECT_TRUE(store.holdsNow(theirValue));
      fs::remove(store.file.string() + ".corrupt");
    }
  }
}

// Another program writes the store's key, then, a moment after the run
// changed that key, writes an entry of its own, its file still holding its
// value of the key (it read the file, which held it). The store looked at
// its file just after the run's change and merged that program's first
// write then: its second write changes only its own entry, and the run's
// change, later than the first, stands. On the real clock: the files'
// times are the file system's.
TEST_F(StoreFiles, AChangeMadeBetweenTwoWritesOfAnotherProgramStands) {
  int n = 40;
  for (Store& store : stores()) {
    SCOPED_TRACE(store.name);
    store.changeAndSave(++n);
    ASSERT_TRUE(store.holds(n));
    const int theirValue = ++n;
    putInPlace(store.file, store.theirs(theirValue));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int mine = ++n;
    store.change(mine);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Their second write: the file as they read it, with their entry.
    const int theirEntry = ++n;
    putInPlace(store.file, withTheirEntry(store, orvane_test::hostFileBytes(store.file), theirEntry));
    store.save();
    EXPECT_TRUE(store.holds(mine)) << "the run's change, later than their first write";
    EXPECT_TRUE(holdsTheirEntry(store, theirEntry));
    if (store.holdsWhatIsMerged) {
      EXPECT_TRUE(store.holdsNow(mine));
    }
  }
}

// The later-change rule at its boundaries, on the real clock (the files'
// times are the file system's). Another program's write 0.2 s after the
// run's change is later than it, whatever modification time that program
// gives its file (an hour back, as a copy keeping its times does): its
// status change dates it, and its value stands. A write within the margin
// of the change is not known to be later: the run's change stands.
TEST_F(StoreFiles, AFileFoundIsDatedByItsStatusChangeBeyondTheMargin) {
  auto hourBack = [](const fs::path& file) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  };
  int n = 60;
  for (Store& store : stores()) {
    // The owners table saves a change as it is made: no write comes between.
    if (store.file == hostPath("/.owners.plist")) continue;
    SCOPED_TRACE(store.name);
    store.changeAndSave(++n);
    const int mine = ++n;
    store.change(mine);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int theirs = ++n;
    putInPlace(store.file, store.theirs(theirs));
    hourBack(store.file);
    store.save();
    EXPECT_TRUE(store.holds(theirs)) << "their write, 0.2 s after the run's change";
    if (store.holdsWhatIsMerged) {
      EXPECT_TRUE(store.holdsNow(theirs));
    }
  }
  // Within the margin: their file is put there as the run's change is made.
  auto& d = UserDefaults::standard();
  const Store settings = stores().front();
  advance(1.0);
  d.set("n", Value(++n));
  putInPlace(settings.file, settings.theirs(n + 1));
  settings.save();
  EXPECT_TRUE(settings.holds(n));
  EXPECT_EQ(d.object("n"), Value(n));
}

// A change taken back before it is saved (one made while the screens
// sleep, taken back at the wake) leaves the file as it is: a save that
// would write what the file holds already writes nothing.
TEST_F(StoreFiles, AChangeTakenBackBeforeItsSaveWritesNothing) {
  auto& d = UserDefaults::standard();
  struct Case {
    const char* name;
    fs::path file;
    std::function<void(int)> change;  // not saved yet
    std::function<void()> save;
  };
  const Case cases[] = {
      {"the settings", d.filePath(), [&d](int n) { d.set("n", Value(n)); }, [&d] { d.synchronize(); }},
      {"the machine state", stateFile(),
       [](int n) { EXPECT_TRUE(sim::setMonitorValue(2, 0x10, static_cast<std::uint16_t>(n))); },
       [this] { advance(1.0); }},
  };
  auto stamp = [](const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return std::tuple(info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(21);
    c.save();
    const auto before = stamp(c.file);
    const std::string bytes = orvane_test::hostFileBytes(c.file);
    c.change(22);
    c.change(21);
    c.save();
    EXPECT_EQ(stamp(c.file), before);
    EXPECT_EQ(orvane_test::hostFileBytes(c.file), bytes);
    // The next change is written as ever.
    c.change(23);
    c.save();
    EXPECT_NE(stamp(c.file), before);
  }
  EXPECT_EQ(d.integerForKey("n"), 23);
  EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 2, 0x10), 23);
}

// A store written from the store file's header alone: its content is its
// values by key, and every step on its file is the component's. A save
// whose changes put back what the file holds writes nothing; the next
// change is written as ever.
TEST_F(StoreFiles, AStoreOfItsOwnWritesNothingWhenItsChangesPutBackWhatTheFileHolds) {
  class Notes final : public core_detail::KeyedStore {
   public:
    std::unique_lock<std::mutex> lock() override { return std::unique_lock(mutex_); }
    core_detail::StoreFile& file() override { return file_; }
    const Value* current(const std::string& key) override {
      const auto it = values_.find(key);
      return it == values_.end() ? nullptr : &it->second;
    }
    void take(std::shared_ptr<const Dictionary> content) override { values_ = *content; }
    void set(const std::string& key, int n) {
      std::lock_guard lock(mutex_);
      values_.insert_or_assign(key, Value(n));
      file_.note(key, {core_detail::changeTime(), core_detail::Stored::change});
    }

   private:
    std::mutex mutex_;
    core_detail::StoreFile file_;
    Dictionary values_;
  };
  const fs::path file = home() / "home" / "notes.plist";
  const core_detail::StoreSite site{
      .reach = [](FinalLink last,
                  core_detail::MakeFolders make) { return core_detail::reachInHome("notes.plist", last, make); },
      .limits = {},
      .words = {.noun = "Notes file",
                .path = file.string(),
                .reader = "the notes",
                .keptNoun = "the notes file",
                .asideFolder = file.parent_path(),
                .keptTail = [](core_detail::StoreRead) { return std::string(); },
                .asideTail = [](core_detail::StoreRead) { return std::string(); }}};
  Notes notes;
  {
    const auto lock = notes.lock();
    core_detail::StoreFile::load(site, notes);
  }
  auto save = [&] { core_detail::StoreFile::save(site, core_detail::MakeFolders::yes, notes); };
  auto stamp = [&file] {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return std::tuple(info.st_ino, info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
  };
  notes.set("a", 1);
  save();
  const auto before = stamp();
  notes.set("a", 2);
  notes.set("a", 1);
  save();
  EXPECT_EQ(stamp(), before);
  notes.set("a", 3);
  save();
  EXPECT_NE(stamp(), before);
  const auto onDisk = orvane_test::valueOf(core_detail::plistio::readDictionary(file.string()));
  EXPECT_EQ(onDisk, (Dictionary{{"a", Value(3)}}));
}

}  // namespace
