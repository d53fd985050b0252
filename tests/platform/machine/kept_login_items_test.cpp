// What the simulated Mac keeps of the registered login items across restarts.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/system/launch_at_login.h"
#include "support/kept_state.h"
#include "support/property_lists.h"
#include "support/results.h"

using namespace platform;
using orvane_test::MachineState;

namespace {

// A registered login item is the machine's, kept in its home: the app's own
// (also one awaiting the person's approval) and its login helper's job. A
// value of the file that does not read is named and passed over.
TEST_F(MachineState, TheRegisteredLoginItemsAreKeptAcrossARestart) {
  ASSERT_TRUE(orvane_test::succeeded(registerMainAppLoginItem()));
  ASSERT_TRUE(setLoginHelperEnabled("app.example.Helper", true));
  const auto jobs = loginJobDictionaries();
  ASSERT_TRUE(jobs && jobs->size() == 1u);
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);
  EXPECT_EQ(loginJobDictionaries(), jobs);

  ASSERT_TRUE(orvane_test::succeeded(unregisterMainAppLoginItem()));
  ASSERT_TRUE(setLoginHelperEnabled("app.example.Helper", false));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered);
  EXPECT_EQ(loginJobDictionaries(), Array{});

  sim::setLoginItemNeedsApproval(true);
  ASSERT_TRUE(orvane_test::succeeded(registerMainAppLoginItem()));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::requiresApproval);
  restart(loaded(kDefaultMachine), sim::KeptState::ignore);
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered) << "a new machine has none";

  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
      stateFile().string(), {{"LoginItem", Value(5)}, {"LoginJobs", Value(Array{Value(3), *jobs->begin()})}})));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered);
  EXPECT_EQ(loginJobDictionaries(), jobs);
  EXPECT_EQ(sim::restoredMachineState().ignored,
            (std::vector<std::string>{"LoginItem: 5 is not \"enabled\" or \"requiresApproval\"",
                                      "LoginJobs[0]: 3 is not a dictionary"}));

  // A login item the file holds as nothing the reader takes (a UID) stays as
  // it was until the app registers one; then the file holds that alone.
  orvane_test::BinaryPlistBuilder b;
  const auto key = b.ascii("LoginItem");
  const auto uid = b.uid(7);
  std::ofstream(stateFile(), std::ios::binary | std::ios::trunc) << b.bytes(b.dictionary({{key, uid}}));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered);
  sim::saveMachineState();
  EXPECT_EQ(orvane_test::binaryPlistEntries(stateBytes(), "LoginItem"), std::vector<std::string>{"8007"});
  ASSERT_TRUE(orvane_test::succeeded(registerMainAppLoginItem()));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);
  EXPECT_EQ(orvane_test::binaryPlistEntries(stateBytes(), "LoginItem"), std::vector<std::string>{"57656e61626c6564"})
      << "\"enabled\", the kept entry gone";
}

}  // namespace
