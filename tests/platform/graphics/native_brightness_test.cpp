// Native brightness with its change notifications and ambient-light
// compensation.
#include <gtest/gtest.h>

#include "platform/core/dispatch.h"
#include "platform/graphics/native_brightness.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/lookups.h"
#include "three_displays_fixture.h"

using namespace platform;
using orvane_test::GraphicsBrightness;

namespace {

TEST_F(GraphicsBrightness, OwnAndOutsideChangesReachTheObserverOnTheMainQueue) {
  std::vector<std::pair<std::uintptr_t, DisplayID>> heard;
  // Starts true and is combined with &&, so a single call off the main thread turns it false for
  // good.
  bool onMain = true;
  ASSERT_EQ(registerForBrightnessChangeNotifications(kPanel, kPanel,
                                                     [&](std::uintptr_t observer, DisplayID display) {
                                                       heard.emplace_back(observer, display);
                                                       onMain = onMain && isMainThread();
                                                     }),
            GraphicsStatus::success);
  float b = 0;
  ASSERT_EQ(displayBrightness(kPanel, b), GraphicsStatus::success);
  // Three_displays.json starts the panel at half brightness.
  EXPECT_FLOAT_EQ(b, 0.5f);

  // The system's own write, made from a background queue as the system makes it.
  makeSerialQueue("appleQueue").async([] {
    // The value is written and then the change hint is sent from a background serial queue, the
    // way the system does it; nothing runs until advance(0).
    setDisplayBrightness(kPanel, 0.2f);
    displayBrightnessChanged(kPanel, 0.2f);
  });
  advance(0);
  ASSERT_EQ(displayBrightness(kPanel, b), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(b, 0.2f);
  // Exactly one change hint reached the simulated display, and the observer was called once with
  // the observer value it was registered with, paired with the display.
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).brightnessChangedHints, 1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (std::pair<std::uintptr_t, DisplayID>{kPanel, kPanel}));

  // The brightness keys.
  ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, 0.9));
  // A change from outside, such as the brightness keys, is also delivered later on the queue and
  // not during the call.
  EXPECT_EQ(heard.size(), 1u);
  advance(0);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_TRUE(onMain);

  ASSERT_EQ(unregisterForBrightnessChangeNotifications(kPanel, kPanel), GraphicsStatus::success);
  ASSERT_TRUE(sim::setBrightnessFromOutside(kPanel, 0.4));
  advance(0);
  // After unregistering, an outside change no longer reaches the observer; a second unregister
  // finds no registration and returns illegalArgument.
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(unregisterForBrightnessChangeNotifications(kPanel, kPanel), GraphicsStatus::illegalArgument);
}

TEST_F(GraphicsBrightness, DisplaysWithoutItAndSwitchedFaultsReportFailure) {
  float b = -1;
  EXPECT_TRUE(displayCanChangeBrightness(kPanel));
  // The wide display cannot change brightness, so reading, writing and registering all fail with
  // failure, not illegalArgument.
  EXPECT_FALSE(displayCanChangeBrightness(kWide));
  EXPECT_EQ(displayBrightness(kWide, b), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayBrightness(kWide, 0.5f), GraphicsStatus::failure);
  EXPECT_EQ(registerForBrightnessChangeNotifications(kWide, 1, [](auto, auto) {}), GraphicsStatus::failure);
  // An unknown display or a NaN value is illegalArgument; none of the failed reads wrote to b, so
  // it is still -1.
  EXPECT_EQ(displayBrightness(99, b), GraphicsStatus::illegalArgument);
  EXPECT_EQ(setDisplayBrightness(kPanel, std::nanf("")), GraphicsStatus::illegalArgument);
  EXPECT_EQ(b, -1.0f);

  // Values beyond the scale are limited to it.
  ASSERT_EQ(setDisplayBrightness(kPanel, 1.5f), GraphicsStatus::success);
  // Setting 1.5 succeeds, and the simulated display stores it clamped to 1.0.
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).brightness, 1.0);

  sim::DisplayFaults faults;
  faults.failBrightnessRead = true;
  faults.refuseBrightnessWrite = true;
  ASSERT_TRUE(sim::setDisplayFaults(kPanel, faults));
  // Faults do not change the capability report: the panel still says it can change brightness,
  // while the read fails and the refused write leaves the stored 1.0 unchanged.
  EXPECT_TRUE(displayCanChangeBrightness(kPanel));
  EXPECT_EQ(displayBrightness(kPanel, b), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayBrightness(kPanel, 0.3f), GraphicsStatus::failure);
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).brightness, 1.0);
}

TEST_F(GraphicsBrightness, AmbientLightCompensation) {
  // Starts the machine again from another description instead of the fixture's three displays.
  startMachine();
  boot("quirks.json");  // its panel has compensation, switched off
  EXPECT_TRUE(displayHasAmbientLightCompensation(1));
  EXPECT_FALSE(displayAmbientLightCompensationEnabled(1));
  ASSERT_EQ(enableAmbientLightCompensation(1, true), GraphicsStatus::success);
  EXPECT_TRUE(displayAmbientLightCompensationEnabled(1));
  EXPECT_TRUE(orvane_test::systemDisplay(1).ambientLightCompensationEnabled);
  // Display 7 has no compensation, so enabling it fails and it stays disabled.
  EXPECT_FALSE(displayHasAmbientLightCompensation(7));
  EXPECT_EQ(enableAmbientLightCompensation(7, true), GraphicsStatus::failure);
  EXPECT_FALSE(displayAmbientLightCompensationEnabled(7));
  resetAmbientLightAll();
  resetAmbientLightAll();
  // Each reset is counted, and two calls in a row are not merged into one.
  EXPECT_EQ(sim::ambientLightResetCount(), 2);
}

}  // namespace
