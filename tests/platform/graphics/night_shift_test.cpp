// Night shift and true tone.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/dispatch.h"
#include "platform/graphics/night_shift.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/lookups.h"
#include "support/results.h"
#include "three_displays_fixture.h"

using namespace platform;
using orvane_test::GraphicsBrightness;

namespace {

TEST_F(GraphicsBrightness, NightShiftStatusStrengthAndNotifications) {
  BlueLightClient client;
  std::vector<bool> statuses;
  // Starts false and is combined with ||, so it stays false only if every status callback ran off
  // the main thread.
  bool onMain = false;
  client.setStatusNotificationBlock([&](const BlueLightStatus& s) {
    statuses.push_back(s.enabled());
    onMain = onMain || isMainThread();
  });
  ASSERT_TRUE(BlueLightClient::supportsBlueLightReduction());
  BlueLightStatus status;
  ASSERT_TRUE(client.getBlueLightStatus(status));
  // Byte 1 of the status reads 0 while night shift is off and 1 once it is enabled.
  EXPECT_EQ(status.bytes[1], 0);

  // Strength previews do not touch the committed setting.
  ASSERT_TRUE(client.setStrength(0.8f, false));
  // A strength set with commit false changes only the live strength, and the committed value keeps
  // its earlier 0.5.
  EXPECT_FLOAT_EQ(static_cast<float>(sim::nightShiftState().strength), 0.8f);
  EXPECT_EQ(sim::nightShiftState().committedStrength, 0.5);
  ASSERT_TRUE(client.setStrength(0.7f, true));
  EXPECT_FLOAT_EQ(static_cast<float>(sim::nightShiftState().committedStrength), 0.7f);
  float strength = 0;
  // After the committed write, reading the strength gives 0.7.
  ASSERT_TRUE(client.getStrength(strength));
  EXPECT_FLOAT_EQ(strength, 0.7f);

  ASSERT_TRUE(client.setEnabled(true));
  ASSERT_TRUE(client.getBlueLightStatus(status));
  EXPECT_EQ(status.bytes[1], 1);
  // The status callback is queued, so nothing arrives until advance(0).
  EXPECT_TRUE(statuses.empty());
  advance(0);
  EXPECT_EQ(statuses, (std::vector<bool>{true}));
  EXPECT_FALSE(onMain);  // the service answers from its own queue

  // Switched off in the system settings.
  sim::setNightShiftFromOutside(false);
  advance(0);
  // A change made from outside also reaches the status block, after the true from the earlier
  // enable.
  EXPECT_EQ(statuses, (std::vector<bool>{true, false}));

  sim::NightShiftFaults faults;
  // Every call the client makes is set to fail, so the checks below show that none of them changes
  // the simulated state: it is still disabled with live strength 0.7.
  faults.failStatus = faults.failStrengthRead = faults.refuseStrength = faults.refuseEnable = true;
  sim::setNightShiftFaults(faults);
  EXPECT_FALSE(client.getBlueLightStatus(status));
  EXPECT_FALSE(client.getStrength(strength));
  EXPECT_FALSE(client.setStrength(0.1f, true));
  EXPECT_FALSE(client.setEnabled(true));
  EXPECT_FALSE(sim::nightShiftState().enabled);
  EXPECT_FLOAT_EQ(static_cast<float>(sim::nightShiftState().strength), 0.7f);
}

TEST_F(GraphicsBrightness, AMacWithoutNightShiftOrTrueTone) {
  // A machine with both features unsupported and no displays, parsed from inline JSON and then
  // booted in place of the fixture's machine.
  auto m = sim::parseMachineDescription(
      R"({"nightShift": {"supported": false}, "trueTone": {"supported": false}, "displays": []})", "t.json");
  ASSERT_TRUE(orvane_test::succeeded(m));
  ASSERT_TRUE(orvane_test::succeeded(sim::bootMachine(*m)));
  BlueLightClient client;
  BlueLightStatus status;
  // Left uninitialised, because only the failing getStrength touches it.
  float strength;
  EXPECT_FALSE(BlueLightClient::supportsBlueLightReduction());
  EXPECT_FALSE(client.getBlueLightStatus(status));
  EXPECT_FALSE(client.getStrength(strength));
  EXPECT_FALSE(client.setEnabled(true));
  TrueToneClient trueTone;
  EXPECT_FALSE(trueTone.supported());
  EXPECT_FALSE(trueTone.setEnabled(true));
  EXPECT_FALSE(trueTone.enabled());
}

TEST_F(GraphicsBrightness, TrueTone) {
  TrueToneClient client;
  EXPECT_TRUE(client.supported());
  // Supported and available here; the outside change below keeps the feature enabled but makes it
  // unavailable.
  EXPECT_TRUE(client.available());
  EXPECT_FALSE(client.enabled());
  ASSERT_TRUE(client.setEnabled(true));
  EXPECT_TRUE(sim::nightShiftState().trueToneEnabled);
  // Not available (no display that offers it): the switch is refused.
  sim::setTrueToneFromOutside(true, false);
  EXPECT_FALSE(client.available());
  // While unavailable, the switch is refused and the enabled state stays true.
  EXPECT_FALSE(client.setEnabled(false));
  EXPECT_TRUE(client.enabled());
}

}  // namespace
