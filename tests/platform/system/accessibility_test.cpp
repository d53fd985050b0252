#include <gtest/gtest.h>

#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/system/accessibility.h"
#include "support/results.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, AccessibilityPromptOnlyWhenAskedAndUntrusted) {
  EXPECT_FALSE(isProcessTrustedForAccessibility());
  advance(1.5);
  EXPECT_FALSE(isProcessTrustedForAccessibility(true));
  sim::setAccessibilityTrusted(true);
  EXPECT_TRUE(isProcessTrustedForAccessibility(true));
  EXPECT_EQ(sim::accessibilityPromptCount(), 1);
  EXPECT_EQ(sim::accessibilityPrompts(), std::vector<double>{sim::kVirtualEpoch + 1.5});
}

// The machine says whether the person has allowed the app; one that does not
// say has not (a fresh Mac trusts no app).
TEST_F(SystemServices, TheMachineSaysWhetherTheAppIsTrusted) {
  for (bool trusted : {true, false}) {
    auto m = sim::parseMachineDescription(trusted ? R"({"accessibilityTrusted": true})" : "{}", "t.json");
    ASSERT_TRUE(orvane_test::succeeded(m));
    ASSERT_TRUE(orvane_test::succeeded(sim::bootMachine(*m)));
    EXPECT_EQ(isProcessTrustedForAccessibility(), trusted);
  }
}

}  // namespace
