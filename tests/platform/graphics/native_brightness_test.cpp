// Native brightness with its change notifications, ambient-light compensation,
// night shift and true tone.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/dispatch.h"
#include "platform/graphics/native_brightness.h"
#include "platform/graphics/night_shift.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"

using namespace platform;

namespace {

constexpr DisplayID kPanel = 1, kWide = 2;  // three_displays.json

class GraphicsBrightness : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    boot("three_displays.json");
  }
  void boot(const std::string& fixture) { bootMachineFile(fixture); }
};

TEST_F(GraphicsBrightness, OwnAndOutsideChangesReachTheObserverOnTheMainQueue) {
  std::vector<std::pair<std::uintptr_t, DisplayID>> heard;
  bool onMain = true;
  ASSERT_EQ(registerForBrightnessChangeNotifications(kPanel, kPanel,
                                                     [&](std::uintptr_t observer, DisplayID display) {
                                                       heard.emplace_back(observer, display);
                                                       onMain = onMain && isMainThread();
                                                     }),
            GraphicsStatus::success);
  float b = 0;
  ASSERT_EQ(displayBrightness(kPanel, b), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(b, 0.5f);

  // The system's own write, made from a background queue as the system makes it.
  makeSerialQueue("appleQueue").async([] {
    setDisplayBrightness(kPanel, 0.2f);
    displayBrightnessChanged(kPanel, 0.2f);
  });
  advance(0);
  ASSERT_EQ(displayBrightness(kPanel, b), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(b, 0.2f);
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).brightnessChangedHints, 1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (std::pair<std::uintptr_t, DisplayID>{kPanel, kPanel}));

  // The brightness keys.
  ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, 0.9));
  EXPECT_EQ(heard.size(), 1u);
  advance(0);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_TRUE(onMain);

  ASSERT_EQ(unregisterForBrightnessChangeNotifications(kPanel, kPanel), GraphicsStatus::success);
  ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, 0.4));
  advance(0);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(unregisterForBrightnessChangeNotifications(kPanel, kPanel), GraphicsStatus::illegalArgument);
}

TEST_F(GraphicsBrightness, DisplaysWithoutItAndSwitchedFaultsReportFailure) {
  float b = -1;
  EXPECT_TRUE(displayCanChangeBrightness(kPanel));
  EXPECT_FALSE(displayCanChangeBrightness(kWide));
  EXPECT_EQ(displayBrightness(kWide, b), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayBrightness(kWide, 0.5f), GraphicsStatus::failure);
  EXPECT_EQ(registerForBrightnessChangeNotifications(kWide, 1, [](auto, auto) {}), GraphicsStatus::failure);
  EXPECT_EQ(displayBrightness(99, b), GraphicsStatus::illegalArgument);
  EXPECT_EQ(setDisplayBrightness(kPanel, std::nanf("")), GraphicsStatus::illegalArgument);
  EXPECT_EQ(b, -1.0f);

  // Values beyond the scale are limited to it.
  ASSERT_EQ(setDisplayBrightness(kPanel, 1.5f), GraphicsStatus::success);
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).brightness, 1.0);

  sim::DisplayFaults faults;
  faults.failBrightnessRead = true;
  faults.refuseBrightnessWrite = true;
  ASSERT_TRUE(sim::setDisplayFaults(kPanel, faults));
  EXPECT_TRUE(displayCanChangeBrightness(kPanel));
  EXPECT_EQ(displayBrightness(kPanel, b), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayBrightness(kPanel, 0.3f), GraphicsStatus::failure);
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).brightness, 1.0);
}

TEST_F(GraphicsBrightness, AmbientLightCompensation) {
  startMachine();
  boot("quirks.json");  // its panel has compensation, switched off
  EXPECT_TRUE(displayHasAmbientLightCompensation(1));
  EXPECT_FALSE(displayAmbientLightCompensationEnabled(1));
  ASSERT_EQ(enableAmbientLightCompensation(1, true), GraphicsStatus::success);
  EXPECT_TRUE(displayAmbientLightCompensationEnabled(1));
  EXPECT_TRUE(orvane_test::systemDisplay(1).ambientLightCompensationEnabled);
  EXPECT_FALSE(displayHasAmbientLightCompensation(7));
  EXPECT_EQ(enableAmbientLightCompensation(7, true), GraphicsStatus::failure);
  EXPECT_FALSE(displayAmbientLightCompensationEnabled(7));
  resetAmbientLightAll();
  resetAmbientLightAll();
  EXPECT_EQ(sim::ambientLightResetCount(), 2);
}

TEST_F(GraphicsBrightness, NightShiftStatusStrengthAndNotifications) {
  BlueLightClient client;
  std::vector<bool> statuses;
  bool onMain = false;
  client.setStatusNotificationBlock([&](const BlueLightStatus& s) {
    statuses.push_back(s.enabled());
    onMain = onMain || isMainThread();
  });
  ASSERT_TRUE(BlueLightClient::supportsBlueLightReduction());
  BlueLightStatus status;
  ASSERT_TRUE(client.getBlueLightStatus(status));
  EXPECT_EQ(status.bytes[1], 0);

  // Strength previews do not touch the committed setting.
  ASSERT_TRUE(client.setStrength(0.8f, false));
  EXPECT_FLOAT_EQ(static_cast<float>(sim::nightShiftState().strength), 0.8f);
  EXPECT_EQ(sim::nightShiftState().committedStrength, 0.5);
  ASSERT_TRUE(client.setStrength(0.7f, true));
  EXPECT_FLOAT_EQ(static_cast<float>(sim::nightShiftState().committedStrength), 0.7f);
  float strength = 0;
  ASSERT_TRUE(client.getStrength(strength));
  EXPECT_FLOAT_EQ(strength, 0.7f);

  ASSERT_TRUE(client.setEnabled(true));
  ASSERT_TRUE(client.getBlueLightStatus(status));
  EXPECT_EQ(status.bytes[1], 1);
  EXPECT_TRUE(statuses.empty());
  advance(0);
  EXPECT_EQ(statuses, (std::vector<bool>{true}));
  EXPECT_FALSE(onMain);  // the service answers from its own queue

  // Switched off in the system settings.
  sim::setNightShiftFromOutside(false);
  advance(0);
  EXPECT_EQ(statuses, (std::vector<bool>{true, false}));

  sim::NightShiftFaults faults;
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
  std::string error;
  auto m = sim::parseMachineDescription(
      R"({"nightShift": {"supported": false}, "trueTone": {"supported": false}, "displays": []})", "t.json", error);
  ASSERT_TRUE(m) << error;
  ASSERT_TRUE(sim::bootMachine(*m, error)) << error;
  BlueLightClient client;
  BlueLightStatus status;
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
  EXPECT_TRUE(client.available());
  EXPECT_FALSE(client.enabled());
  ASSERT_TRUE(client.setEnabled(true));
  EXPECT_TRUE(sim::nightShiftState().trueToneEnabled);
  // Not available (no display that offers it): the switch is refused.
  sim::setTrueToneFromOutside(true, false);
  EXPECT_FALSE(client.available());
  EXPECT_FALSE(client.setEnabled(false));
  EXPECT_TRUE(client.enabled());
}

}  // namespace
