// Virtual displays of the window server: online when their settings apply,
// offline at once when released or ended, without hardware, refusable; and
// the application object as the sender of AppKit's own notifications.
#include <gtest/gtest.h>

#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_info.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/virtual_display.h"
#include "platform/iokit/service_for_display.h"
#include "platform/sim/graphics.h"
#include "support/fresh_machine.h"

using namespace platform;
namespace F = ReconfigurationFlag;

namespace {

// Boots the three-display machine and, before any test step, starts recording reconfiguration
// flags per display and counting screen-parameter notifications whose sender is the application
// object.
class VirtualDisplays : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
    // Flags are OR-ed, so a test can check one bit however many callbacks arrive;
    // beginConfiguration callbacks are left out so only the outcome bits remain.
    registerReconfigurationCallback([this](DisplayID d, std::uint32_t f) {
      if (f != F::beginConfiguration) flags_[d] |= f;
    });
    // Passing applicationObject() as the object filters delivery to notifications sent by that
    // object, so the count also proves the sender.
    NotificationCenter::defaultCenter().addObserver(
        kScreenParametersChangedNotification, [this](const Notification&) { ++screenNotifications_; },
        applicationObject());
  }
  // The maximum of 3840x2160 decides which scaled modes exist: a 2x mode is kept only if its
  // doubled size fits, e.g. 1920x1080 doubles to exactly 3840x2160 and stays.
  static VirtualDisplayDescriptor descriptor() {
    VirtualDisplayDescriptor d;
    d.name = "Spare Screen";
    d.maxPixelsWide = 3840;
    d.maxPixelsHigh = 2160;
    d.sizeInMillimeters = {600, 340};
    d.serialNum = 42;
    d.productID = 0x1009;
    d.vendorID = 0xF0F0;
    return d;
  }
  // Both tests use these two 60 Hz modes; hiDPI adds the 2x variants that fit under the
  // descriptor's maximum.
  static VirtualDisplaySettings settings(bool hiDPI) {
    VirtualDisplaySettings s;
    s.hiDPI = hiDPI;
    s.modes = {{1920, 1080, 60.0}, {2560, 1440, 60.0}};
    return s;
  }
  std::map<DisplayID, std::uint32_t> flags_;
  int screenNotifications_ = 0;
};

TEST_F(VirtualDisplays, OnlineWhenSettingsApplyAndOfflineAtOnceWhenReleased) {
  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display);
  const DisplayID id = display->displayID();
  // Creation registers the display with the simulator but keeps it offline until settings are
  // applied.
  EXPECT_FALSE(displayIsOnline(id)) << "not before its settings";
  ASSERT_EQ(sim::virtualDisplays().size(), 1u);
  EXPECT_FALSE(sim::virtualDisplays()[0].online);

  ASSERT_TRUE(display->applySettings(settings(true)));
  EXPECT_TRUE(displayIsOnline(id)) << "online before applySettings returns";
  // x = 3360 + 1280 = 4640, the right edge of the booted desktop; the size comes from the first
  // listed mode.
  EXPECT_EQ(displayBounds(id), makeRect(3360 + 1280, 0, 1920, 1080)) << "right of the desktop, first mode";
  EXPECT_EQ(displayVendorNumber(id), 0xF0F0u);
  EXPECT_EQ(displayModelNumber(id), 0x1009u);
  EXPECT_EQ(displaySerialNumber(id), 42u);
  std::int32_t count = 0;
  ASSERT_EQ(displayModeCount(id, count), GraphicsStatus::success);
  EXPECT_EQ(count, 3) << "1920x1080 at 1x and 2x; 2560x1440 at 1x only (5120 pixels exceed the maximum)";
  for (auto info : {coreDisplayInfoDictionary(id), skyLightInfoDictionary(id)}) {
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at(DisplayInfoKey::isVirtualDevice), Value(true));
  }
  EXPECT_EQ(serviceForDisplayNumber(id), 0u) << "no framebuffer behind it";
  EXPECT_TRUE(sim::displayState(id)->isVirtual);
  const auto live = sim::virtualDisplays();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0].online);
  EXPECT_EQ(live[0].name, "Spare Screen");
  EXPECT_EQ(live[0].modes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1920, 1080}, {2560, 1440}}));
  // Reconfiguration callbacks and the notification arrive only when the main queue runs, so both
  // are checked after advance(0).
  advance(0);
  EXPECT_TRUE(flags_[id] & F::added);
  EXPECT_EQ(screenNotifications_, 1);

  // Releasing the last reference takes the display offline and removes its simulator state
  // synchronously; the removed flag and second notification follow on the next advance.
  display.reset();
  EXPECT_FALSE(displayIsOnline(id)) << "offline at once";
  EXPECT_FALSE(sim::displayState(id));
  EXPECT_TRUE(sim::virtualDisplays().empty());
  advance(0);
  EXPECT_TRUE(flags_[id] & F::removed);
  EXPECT_EQ(screenNotifications_, 2);
}

TEST_F(VirtualDisplays, RefusalsAndUnusableDefinitions) {
  auto noPixels = descriptor();
  noPixels.maxPixelsWide = 0;
  EXPECT_FALSE(VirtualDisplay::create(noPixels));

  // The first flag makes create fail and the second makes applySettings fail.
  sim::setVirtualDisplayFaults(true, false);
  EXPECT_FALSE(VirtualDisplay::create(descriptor()));
  sim::setVirtualDisplayFaults(false, true);
  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display);
  EXPECT_FALSE(display->applySettings(settings(false)));
  EXPECT_FALSE(displayIsOnline(display->displayID()));
  sim::setVirtualDisplayFaults(false, false);

  VirtualDisplaySettings tooLarge;
  // 4096 exceeds maxPixelsWide of 3840, so no mode fits and the settings are refused.
  tooLarge.modes = {{4096, 2160, 60.0}};
  EXPECT_FALSE(display->applySettings(tooLarge));
  // An empty mode list is refused too; neither refusal puts the display online.
  EXPECT_FALSE(display->applySettings(VirtualDisplaySettings{}));
  EXPECT_FALSE(displayIsOnline(display->displayID()));
  // The same display still accepts valid settings after earlier refusals.
  EXPECT_TRUE(display->applySettings(settings(false)));
  std::int32_t count = 0;
  ASSERT_EQ(displayModeCount(display->displayID(), count), GraphicsStatus::success);
  EXPECT_EQ(count, 2) << "no 2x modes without HiDPI";
}

TEST_F(VirtualDisplays, TheSystemEndingADisplayCallsItsTerminationHandler) {
  int terminated = 0;
  auto d = descriptor();
  d.terminationHandler = [&] { ++terminated; };
  auto display = VirtualDisplay::create(d);
  ASSERT_TRUE(display && display->applySettings(settings(false)));
  std::string error;
  ASSERT_TRUE(sim::terminateVirtualDisplay(display->displayID(), error)) << error;
  EXPECT_FALSE(displayIsOnline(display->displayID()));
  // The handler is queued on the main queue, not run inside terminateVirtualDisplay.
  EXPECT_EQ(terminated, 0) << "on the main queue";
  advance(0);
  EXPECT_EQ(terminated, 1);
  display.reset();  // releasing it afterwards changes nothing
  advance(0);
  EXPECT_EQ(terminated, 1);
  // An ID that names no virtual display is refused with false.
  EXPECT_FALSE(sim::terminateVirtualDisplay(12345, error));
}

TEST_F(VirtualDisplays, MirroredVirtualDisplayIsInTheMirrorSet) {
  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display && display->applySettings(settings(false)));
  ConfigurationRef c;
  beginConfiguration(c);
  configureDisplayMirrorOfDisplay(c, display->displayID(), 1);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  EXPECT_TRUE(displayIsInMirrorSet(display->displayID()));
  EXPECT_FALSE(displayIsInHardwareMirrorSet(display->displayID()));
  EXPECT_EQ(displayMirrorsDisplay(display->displayID()), 1u);
  // The virtual display mirrors display 1 in software, so it remains its own primary rather than
  // being folded into a hardware set.
  EXPECT_EQ(displayPrimaryDisplay(display->displayID()), display->displayID()) << "software mirroring";
  display.reset();
  // Once the virtual display is released, display 1 has no mirror left and leaves the mirror set.
  EXPECT_FALSE(displayIsInMirrorSet(1));
}

TEST_F(VirtualDisplays, AppKitsNotificationsComeFromTheApplicationObject) {
  int profiles = 0, fromOthers = 0;
  NotificationCenter::defaultCenter().addObserver(
      kDisplayProfilesChangedNotification, [&](const Notification&) { ++profiles; }, applicationObject());
  // No sender filter here, so this observer sees every post and counts those from any other
  // object.
  NotificationCenter::defaultCenter().addObserver(kDisplayProfilesChangedNotification, [&](const Notification& n) {
    if (n.object != applicationObject()) ++fromOthers;
  });
  sim::displayProfilesChanged();
  EXPECT_EQ(profiles, 0) << "on the main queue";
  advance(0);
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(fromOthers, 0);

  // Changing display 2's extended dynamic range posts a screen-parameters notification; the
  // fixture's filtered observer counting it shows the application object sent it.
  ASSERT_TRUE(sim::setExtendedDynamicRange(2, 1.0, 2.0, 1.0));
  advance(0);
  EXPECT_EQ(screenNotifications_, 1) << "observed with the application object as the sender";
}

}  // namespace
