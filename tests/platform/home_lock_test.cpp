// One home is one Mac at a time: a run holds its home for as long as it runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class HomeLock : public orvane_test::FreshMachine {};

// A machine that boots on a home another process holds is refused, the error
// naming the home and that process, and writes nothing there; once the
// holder is killed the home is free. This process boots on its own home as
// often as it likes.
TEST_F(HomeLock, AHomeHeldByAnotherRunIsRefusedUntilThatRunEnds) {
  const std::filesystem::path shared = home() / "shared";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    std::string error;
    const char held = sim::holdHome(shared, error) ? 'y' : 'n';
    [[maybe_unused]] const auto told = ::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(holder, 0);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_EQ(held, 'y');
  const auto before = std::filesystem::last_write_time(shared / "run.lock");

  sim::FreshMachineOptions options;
  options.home = shared;
  std::string error;
  EXPECT_FALSE(sim::freshMachine(options, error));
  EXPECT_EQ(error.rfind(shared.string() + " is the home of another run (process " + std::to_string(holder) + ", started ", 0),
            0u)
      << error;
  EXPECT_TRUE(error.ends_with("), and one home is one Mac at a time")) << error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1) << "nothing written but the holder's file";
  EXPECT_EQ(std::filesystem::last_write_time(shared / "run.lock"), before);
  EXPECT_EQ(homeDirectory(), home() / "home") << "this process stays on its own home";

  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ASSERT_TRUE(sim::freshMachine(options, error)) << error;
  UserDefaults::standard().set("a", Value(1));
  ASSERT_TRUE(UserDefaults::standard().synchronize());
  EXPECT_TRUE(sim::freshMachine(options, error)) << "booting again on the home it holds";
  EXPECT_EQ(UserDefaults::standard().integerForKey("a"), 1);
}

}  // namespace
