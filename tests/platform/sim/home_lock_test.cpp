// One home is one Mac at a time: a run holds its home for as long as it runs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/home_lock.h"
#include "support/as_ordinary_user.h"
#include "support/child_process.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"
#include "support/results.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class HomeLock : public orvane_test::FreshMachine {
 protected:
  // Everything under `folder` as it is: each entry's kind, a link's target, a file's bytes.
  static std::map<std::string, std::string> contents(const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& path = it->path();
      std::string& entry = out[path.string()];
      const auto kind = fs::symlink_status(path, ec).type();
      entry = std::to_string(static_cast<int>(kind));
      if (kind == fs::file_type::symlink) entry += " -> " + fs::read_symlink(path, ec).string();
      if (kind == fs::file_type::regular) entry += " " + bytesOf(path);
    }
    return out;
  }
  static std::string bytesOf(const fs::path& path) { return orvane_test::hostFileBytes(path); }
  static void writeFile(const fs::path& path, const std::string& bytes) { orvane_test::writeHostFile(path, bytes); }

  // Another run, in a process of its own: it runs `hold` (whether it holds
  // the home now), tells this process, runs `afterwards` and waits to be
  // ended. The process, once it holds the home (the test fails otherwise),
  // ended when the test ends whatever it asserted, or before with end().
  static orvane_test::ChildProcess startHolder(const std::function<bool()>& hold,
                                               const std::function<void()>& afterwards = {}) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    orvane_test::ChildProcess holder([&] {
      const char held = hold() ? 'y' : 'n';
      [[maybe_unused]] const auto told = ::write(ready[1], &held, 1);
      if (afterwards) afterwards();
      ::pause();
    });
    char held = 0;
    EXPECT_EQ(holder.pid() > 0 ? ::read(ready[0], &held, 1) : -1, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(held, 'y');
    return holder;
  }
  // A holder that takes the lock on `lock` itself, as a run does, its open
  // file in `fd` for `afterwards`.
  static bool takeLockOn(const fs::path& lock, int& fd) {
    fd = ::open(lock.c_str(), O_RDWR);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
};

// A machine that boots on a home another process holds is refused, the error
// naming the home and that process, and writes nothing there; once the
// holder is killed the home is free. This process boots on its own home as
// often as it likes.
TEST_F(HomeLock, AHomeHeldByAnotherRunIsRefusedUntilThatRunEnds) {
  const std::filesystem::path shared = home() / "shared";
  orvane_test::ChildProcess holder = startHolder([&] { return static_cast<bool>(sim::holdHome(shared)); });
  ASSERT_FALSE(HasFailure());
  const auto before = std::filesystem::last_write_time(shared / "run.lock");

  sim::FreshMachineOptions options;
  options.home = shared;
  const auto refused = sim::tryFreshMachine(options);
  EXPECT_FALSE(refused);
  const auto error = orvane_test::reasonOf(refused);
  EXPECT_EQ(error.rfind(shared.string() + " is the home of another run (process " + std::to_string(holder.pid()) + ", started ", 0),
            0u)
      << error;
  EXPECT_TRUE(error.ends_with("), and one home is one Mac at a time; quit that run")) << error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1) << "nothing written but the holder's file";
  EXPECT_EQ(std::filesystem::last_write_time(shared / "run.lock"), before);
  EXPECT_EQ(homeDirectory(), home() / "home") << "this process stays on its own home";

  holder.end();
  ASSERT_TRUE(orvane_test::succeeded(sim::tryFreshMachine(options)));
  UserDefaults::standard().set("a", Value(1));
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  EXPECT_TRUE(orvane_test::succeeded(sim::tryFreshMachine(options))) << "booting again on the home it holds";
  EXPECT_EQ(UserDefaults::standard().integerForKey("a"), 1);
}

// Holding the home it holds again, a run checks that its open lock is still
// the file named run.lock: when that was moved away, or removed and made
// again, it takes the lock on the file named so now, names itself there, and
// a second run is refused.
TEST_F(HomeLock, HoldingAHomeAgainTakesTheFileNamedRunLockNow) {
  const fs::path shared = home() / "shared", lock = shared / "run.lock";
  sim::FreshMachineOptions options;
  options.home = shared;
  ASSERT_TRUE(orvane_test::succeeded(sim::tryFreshMachine(options)));
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"moved away", [&] { fs::rename(lock, shared / "run.lock.old"); }},
      {"removed and made again",
       [&] {
         fs::remove(lock);
         writeFile(lock, "");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    ASSERT_TRUE(orvane_test::succeeded(sim::tryFreshMachine(options)));
    EXPECT_TRUE(bytesOf(lock).starts_with("process " + std::to_string(::getpid()) + ", started ")) << bytesOf(lock);
    EXPECT_TRUE(orvane_test::hostFileLocked(lock)) << "a second run is refused";
  }
}

// A run.lock that is not a regular file of the home's own is refused, the
// error naming it and what it is, and nothing is written anywhere: not
// where a link leads (outside the home or inside it, to a file or to
// nothing), not in the home. The process stays on the home it held.
TEST_F(HomeLock, ALockFileThatIsALinkOrNoFileIsRefusedWritingNothing) {
  const fs::path shared = home() / "shared", outside = home() / "outside";
  const fs::path lock = shared / "run.lock", settings = shared / "Library/Preferences/app.orvane.Orvane.plist";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string kind;
  };
  const Case cases[] = {
      {"a link to a file outside the home", [&] { fs::create_symlink(outside / "precious.txt", lock); },
       "a symbolic link to " + (outside / "precious.txt").string()},
      {"a link to the settings file", [&] { fs::create_symlink("Library/Preferences/app.orvane.Orvane.plist", lock); },
       "a symbolic link to Library/Preferences/app.orvane.Orvane.plist"},
      {"a link to nothing outside the home", [&] { fs::create_symlink(outside / "none", lock); },
       "a symbolic link to " + (outside / "none").string()},
      {"a link to nothing inside the home", [&] { fs::create_symlink("Library/none", lock); },
       "a symbolic link to Library/none"},
      {"a link round a loop", [&] { fs::create_symlink("run.lock", lock); }, "a symbolic link to run.lock"},
      {"a folder", [&] { fs::create_directory(lock); }, "a folder"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0644), 0); }, "a FIFO"},
      {"a hard link to a file outside", [&] { fs::create_hard_link(outside / "precious.txt", lock); },
       "a file with other names (hard links)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(shared);
    writeFile(outside / "precious.txt", "precious");
    writeFile(settings, "precious settings");
    c.make();
    const auto before = contents(home());

    sim::FreshMachineOptions options;
    options.home = shared;
    const auto refused = sim::tryFreshMachine(options);
    EXPECT_FALSE(refused);
    EXPECT_EQ(orvane_test::reasonOf(refused), lock.string() + " is " + c.kind +
                         ": the lock that holds a home is a regular file of the home's own, never made or written "
                         "through a link, so this run did not use it; remove it");
    EXPECT_EQ(contents(home()), before) << "nothing written";
    EXPECT_EQ(homeDirectory(), home() / "home") << "this process stays on its own home";
  }
}

// A home in which no lock can be taken (its own folder takes no new file,
// while the folders under it still do, or its run.lock cannot be written)
// is refused: two runs on it at once would each save over the other.
TEST_F(HomeLock, AHomeThatCannotBeHeldIsRefused) {
  const fs::path shared = home() / "shared";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string why;
  };
  const Case cases[] = {
      {"its folder takes no new file", [&] { ASSERT_EQ(::chmod(shared.c_str(), 0555), 0); },
       "run.lock cannot be made in it (Permission denied), and a run that cannot hold its home does not run on it "
       "(another run could save into it at the same time); let this user make files in that folder"},
      {"its lock cannot be written",
       [&] {
         writeFile(shared / "run.lock", "");
         ASSERT_EQ(::chmod((shared / "run.lock").c_str(), 0444), 0);
       },
       "run.lock cannot be opened in it (Permission denied), and a run that cannot hold its home does not run on it "
       "(another run could save into it at the same time); let this user write it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (fs::exists(shared)) fs::permissions(shared, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(shared);
    writeFile(shared / "Library/Preferences/app.orvane.Orvane.plist", "precious settings");
    c.make();
    const auto before = contents(shared);
    sim::FreshMachineOptions options;
    options.home = shared;
    platform::Result<void> refused;
    {
      orvane_test::AsOrdinaryUser user;
      refused = sim::tryFreshMachine(options);
      EXPECT_FALSE(refused);
    }
    EXPECT_EQ(orvane_test::reasonOf(refused), shared.string() + " cannot be held: " + c.why);
    EXPECT_EQ(contents(shared), before) << "nothing written";
    EXPECT_EQ(homeDirectory(), home() / "home");
  }
  fs::permissions(shared, fs::perms::owner_all, fs::perm_options::add);
}

// The run that finds the home held names the holder whenever it reads the
// file: while the holder has the lock but has not yet written its words,
// the file is empty, holds a part of them, or still holds those of a run
// that ended; the second run waits for the words of the one that holds it.
TEST_F(HomeLock, TheRunRefusedNamesTheHolderWhateverTheFileHeldWhenItLooked) {
  std::int64_t pidMax = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  const std::string ended = "process " + std::to_string(pidMax) + ", started 2000-01-01T00:00:00Z\n";
  for (const std::string& first : {std::string(), std::string("process 1"), ended}) {
    SCOPED_TRACE("the file held \"" + first + "\"");
    const fs::path shared = home() / "shared";
    fs::remove_all(shared);
    fs::create_directories(shared);
    writeFile(shared / "run.lock", first);
    // A holder that takes the lock and writes its words a moment later.
    int fd = -1;
    orvane_test::ChildProcess holder = startHolder([&] { return takeLockOn(shared / "run.lock", fd); },
                                     [&] {
                                       ::usleep(50'000);
                                       sim::writeHolderWords(fd, "process " + std::to_string(::getpid()) +
                                                                     ", started 2030-01-01T00:00:00Z\n");
                                     });

    sim::FreshMachineOptions options;
    options.home = shared;
    const auto refused = sim::tryFreshMachine(options);
    EXPECT_FALSE(refused);
    EXPECT_EQ(orvane_test::reasonOf(refused), shared.string() + " is the home of another run (process " + std::to_string(holder.pid()) +
                         ", started 2030-01-01T00:00:00Z), and one home is one Mac at a time; quit that run");
    holder.end();
  }
}

// The run refused stops waiting as soon as the holder has named itself: at
// its first look when the words are there already, at the look after they
// were written otherwise; the holder is named either way.
TEST_F(HomeLock, TheRunRefusedStopsWaitingOnceTheHolderHasNamedItself) {
  for (const bool namedBefore : {true, false}) {
    SCOPED_TRACE(namedBefore ? "named before the first look" : "named after the first look");
    const fs::path shared = home() / "shared";
    fs::remove_all(shared);
    fs::create_directories(shared);
    writeFile(shared / "run.lock", "");
    // A holder that takes the lock and says nothing itself.
    int fd = -1;
    orvane_test::ChildProcess holder = startHolder([&] { return takeLockOn(shared / "run.lock", fd); });
    ASSERT_FALSE(HasFailure());
    const std::string words = "process " + std::to_string(holder.pid()) + ", started 2030-01-01T00:00:00Z\n";
    auto name = [&] {
      const int file = ::open((shared / "run.lock").c_str(), O_RDWR);
      ASSERT_GE(file, 0);
      EXPECT_TRUE(sim::writeHolderWords(file, words));
      ::close(file);
    };
    if (namedBefore) name();
    int looksWithoutWords = 0;
    sim::onHolderNotNamedYet([&] {
      if (++looksWithoutWords == 1) name();
    });

    sim::FreshMachineOptions options;
    options.home = shared;
    const auto refused = sim::tryFreshMachine(options);
    sim::onHolderNotNamedYet(nullptr);
    EXPECT_FALSE(refused);
    EXPECT_EQ(orvane_test::reasonOf(refused), shared.string() + " is the home of another run (process " + std::to_string(holder.pid()) +
                         ", started 2030-01-01T00:00:00Z), and one home is one Mac at a time; quit that run");
    EXPECT_EQ(looksWithoutWords, namedBefore ? 0 : 1);
    holder.end();
  }
}

// A run that ends lets go of its home while its process may still go on:
// run.lock no longer names it, and another run takes the home at once.
TEST_F(HomeLock, AHomeLetGoOfNamesNoRunAndIsFreeAtOnce) {
  const fs::path shared = home() / "shared";
  sim::FreshMachineOptions options;
  options.home = shared;
  ASSERT_TRUE(orvane_test::succeeded(sim::tryFreshMachine(options)));
  EXPECT_EQ(bytesOf(shared / "run.lock").rfind("process " + std::to_string(::getpid()) + ", started ", 0), 0u);
  sim::releaseHome();
  EXPECT_EQ(bytesOf(shared / "run.lock"), "");
  int fd = -1;
  startHolder([&] { return takeLockOn(shared / "run.lock", fd); }).end();
}

}  // namespace
