// Test fixture: every test starts on a fresh simulated Mac with its own home
// folder, on the virtual clock, with the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log_assertions.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"
#include "support/test_paths.h"

namespace orvane_test {

// A temporary folder of the test's own, removed at the end of the test.
class TempDir : public platform::sim::TemporaryFolder {
 public:
  TempDir() : TemporaryFolder("orvane-test") {}
};

class FreshMachine : public ::testing::Test {
 protected:
  void SetUp() override { startMachine(); }
  void TearDown() override;

  // Starts (again) from a fresh machine; `virtualClock` false gives real threads.
  void startMachine(bool virtualClock = true);

  platform::sim::VirtualClock& clock() { return platform::sim::virtualClock(); }
  void advance(double seconds) { clock().advance(seconds); }
  // Messages logged since the test started (or since markLog()).
  std::vector<std::string> logged() const { return platform::sim::logSince(logMark_); }
  // A message since the mark contains `text`; a failure prints the log.
  ::testing::AssertionResult loggedContains(const std::string& text) const { return logHas(logged(), text); }
  // Messages since the mark contain `texts` in this order; a failure prints the log.
  ::testing::AssertionResult loggedInOrder(const std::vector<std::string>& texts) const {
    return logHasInOrder(logged(), texts);
  }
  void markLog() { logMark_ = platform::sim::logMark(); }
  const std::filesystem::path& home() const { return home_.path(); }
  // Boots the fixture machine tests/data/machines/<fixture> (or a path) on this
  // fresh machine; fails the test with the loader's message when it cannot.
  void bootMachineFile(const std::string& fixture);

 private:
  TempDir home_;
  std::size_t logMark_ = 0;
};

}  // namespace orvane_test
