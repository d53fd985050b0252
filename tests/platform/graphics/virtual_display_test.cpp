// Virtual displays of the window server: online when their settings apply,
// offline at once when released or ended, without hardware, refusable at each
// step, numbered and identified as a Mac does, placed with the system's own
// rearrangement; and the application object as the sender of AppKit's own
// notifications.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <regex>

#include "platform/core/notification_names.h"
#include "platform/core/notifications.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_stream.h"
#include "platform/graphics/display_info.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/virtual_display.h"
#include "platform/iokit/service_for_display.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/graphics.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;
namespace F = ReconfigurationFlag;

namespace {

// Boots three_displays.json and then records each display's announced flags and each
// screen-parameters notification.
class VirtualDisplays : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
    registerReconfigurationCallback([this](DisplayID d, std::uint32_t f) {
      // ORs every non-begin flag word into the display's entry, so a test sees the union of its
      // announcements but not their order or count.
      if (f != F::beginConfiguration) flags_[d] |= f;
    });
    // Registered with the application object as the sender, so screen-parameter notifications from
    // any other sender are not counted.
    NotificationCenter::defaultCenter().addObserver(
        kScreenParametersChangedNotification, [this](const Notification&) { ++screenNotifications_; },
        applicationObject());
  }
  // A descriptor with a maximum of 3840x2160 pixels and fixed vendor, product and serial numbers,
  // which later checks read back.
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
  // Two modes; hiDPI decides whether each can also be offered at 2x, within the descriptor's pixel
  // maximum.
  static VirtualDisplaySettings settings(bool hiDPI) {
    VirtualDisplaySettings s;
    s.hiDPI = hiDPI;
    s.modes = {{1920, 1080, 60.0}, {2560, 1440, 60.0}};
    return s;
  }
  // Field `offset` of the description of mode `index`.
  static std::uint32_t modeField(DisplayID id, std::int32_t index, std::size_t offset) {
    std::array<std::uint8_t, ModeDescriptionLayout::length> bytes{};
    EXPECT_EQ(displayModeDescription(id, index, bytes), GraphicsStatus::success);
    std::uint32_t v = 0;
    // Reads the four bytes little-endian: the loop starts at the highest byte, so bytes 0x80,
    // 0x07, 0, 0 at the offset give 0x0780 = 1920.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + static_cast<std::size_t>(i)];
    return v;
  }
  std::map<DisplayID, std::uint32_t> flags_;
  int screenNotifications_ = 0;
};

TEST_F(VirtualDisplays, OnlineWhenSettingsApplyAndOfflineAtOnceWhenReleased) {
  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display);
  // Creation gives an ID at once, but the display stays offline until its settings are applied.
  const DisplayID id = display->displayID();
  EXPECT_FALSE(displayIsOnline(id)) << "not before its settings";
  ASSERT_EQ(sim::virtualDisplays().size(), 1u);
  EXPECT_FALSE(sim::virtualDisplays()[0].online);

  ASSERT_TRUE(display->applySettings(settings(true)));
  EXPECT_TRUE(displayIsOnline(id)) << "online before applySettings returns";
  // Placed at x 4640, to the right of the existing desktop, with the size of its first mode.
  EXPECT_EQ(displayBounds(id), makeRect(3360 + 1280, 0, 1920, 1080)) << "right of the desktop, first mode";
  EXPECT_EQ(displayVendorNumber(id), 0xF0F0u);
  EXPECT_EQ(displayModelNumber(id), 0x1009u);
  EXPECT_EQ(displaySerialNumber(id), 42u);
  std::int32_t count = 0;
  ASSERT_EQ(displayModeCount(id, count), GraphicsStatus::success);
  // 1920 at 2x needs exactly the 3840-pixel maximum and is kept; 2560 at 2x would need 5120 and is
  // dropped.
  EXPECT_EQ(count, 3) << "1920x1080 at 1x and 2x; 2560x1440 at 1x only (5120 pixels exceed the maximum)";
  for (auto info : {coreDisplayInfoDictionary(id), skyLightInfoDictionary(id)}) {
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at(DisplayInfoKey::isVirtualDevice), Value(true));
  }
  // Service number 0 means there is no framebuffer service for this display.
  EXPECT_EQ(serviceForDisplayNumber(id), 0u) << "no framebuffer behind it";
  EXPECT_TRUE(orvane_test::systemDisplay(id).isVirtual);
  const auto live = sim::virtualDisplays();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0].online);
  EXPECT_EQ(live[0].name, "Spare Screen");
  EXPECT_EQ(live[0].modes, settings(true).modes);
  // Numbered in the order of the settings, each 1x mode before its 2x; the first is current.
  EXPECT_EQ(live[0].modeCount, 3);
  EXPECT_EQ(live[0].currentModeNumber, 1u);
  EXPECT_EQ(live[0].currentWidth, 1920u);
  EXPECT_FALSE(live[0].currentHiDPI);
  namespace L = ModeDescriptionLayout;
  // Mode numbers follow the index plus one: 1, 2, 3.
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(modeField(id, i, L::modeNumber), static_cast<std::uint32_t>(i + 1));
  EXPECT_EQ(modeField(id, 1, L::width), 1920u);
  EXPECT_EQ(modeField(id, 1, L::pixelsWide), 3840u) << "the 2x of the first mode comes second";
  EXPECT_EQ(modeField(id, 2, L::width), 2560u);
  EXPECT_EQ(live[0].origin, (Point{3360 + 1280, 0}));
  EXPECT_EQ(live[0].uuid, displayUUID(id));
  EXPECT_EQ(sim::liveVirtualDisplayCount(), 1);
  // The added flag and one screen-parameters notification arrive after advance(0).
  advance(0);
  EXPECT_TRUE(flags_[id] & F::added);
  EXPECT_EQ(screenNotifications_, 1);

  // Releasing the last reference takes the display offline and removes its state during the call,
  // while the removed flag and a second notification wait for the queue.
  display.reset();
  EXPECT_FALSE(displayIsOnline(id)) << "offline at once";
  EXPECT_FALSE(sim::displayState(id));
  EXPECT_TRUE(sim::virtualDisplays().empty());
  EXPECT_EQ(sim::liveVirtualDisplayCount(), 0);
  advance(0);
  EXPECT_TRUE(flags_[id] & F::removed);
  EXPECT_EQ(screenNotifications_, 2);
}

TEST_F(VirtualDisplays, EachStepCanBeRefusedAndUnusableDefinitionsAre) {
  auto noPixels = descriptor();
  noPixels.maxPixelsWide = 0;
  // A zero maximum width is refused when the display is created, before any fault applies.
  EXPECT_FALSE(VirtualDisplay::create(noPixels));

  struct Case {
    const char* step;
    sim::VirtualDisplayFaults faults;
    // Expected outcome of each step when one fault is set: the descriptor object, the settings
    // object, the display, applying the settings, and having a UUID.
    bool descriptor, settingsObject, display, applied, uuid;
  };
  // A refused descriptor or settings object fails only that factory, because create and
  // applySettings take values built here; a refused apply leaves the display offline with no UUID,
  // and noUUID leaves it online without one.
  const Case cases[] = {
      {"descriptor", {.refuseDescriptor = true}, false, true, true, true, true},
      {"create", {.refuseCreate = true}, true, true, false, false, false},
      {"settings object", {.refuseSettingsObject = true}, true, false, true, true, true},
      {"apply", {.refuseSettings = true}, true, true, true, false, false},
      {"UUID", {.noUUID = true}, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    sim::setVirtualDisplayFaults(c.faults);
    EXPECT_EQ(VirtualDisplayDescriptor::create().has_value(), c.descriptor);
    EXPECT_EQ(VirtualDisplaySettings::create().has_value(), c.settingsObject);
    auto display = VirtualDisplay::create(descriptor());
    ASSERT_EQ(display != nullptr, c.display);
    // With refuseCreate there is no display, so the later checks are skipped.
    if (!display) continue;
    EXPECT_EQ(display->applySettings(settings(false)), c.applied);
    EXPECT_EQ(displayIsOnline(display->displayID()), c.applied);
    EXPECT_EQ(displayUUID(display->displayID()).has_value(), c.uuid);
  }
  // Clears the faults so the rest of the test runs without them.
  sim::setVirtualDisplayFaults({});

  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display);
  VirtualDisplaySettings tooLarge;
  tooLarge.modes = {{4096, 2160, 60.0}};
  // 4096 is wider than the 3840 maximum, and empty settings have no modes; both are refused and
  // leave the display offline.
  EXPECT_FALSE(display->applySettings(tooLarge));
  EXPECT_FALSE(display->applySettings(VirtualDisplaySettings{}));
  EXPECT_FALSE(displayIsOnline(display->displayID()));
  // A refused apply does not use up the display, because a valid apply afterwards still works.
  EXPECT_TRUE(display->applySettings(settings(false)));
  std::int32_t count = 0;
  ASSERT_EQ(displayModeCount(display->displayID(), count), GraphicsStatus::success);
  EXPECT_EQ(count, 2) << "no 2x modes without HiDPI";
}

TEST_F(VirtualDisplays, TheTerminationHandlerRunsOnTheDescriptorsQueueWithTheDisplay) {
  std::vector<std::string> seen;
  std::shared_ptr<VirtualDisplay> handed;
  auto d = descriptor();
  d.queue = makeSerialQueue("com.example.virtual-display-ends");
  // Records the label of the queue the handler runs on together with the reason, and keeps the
  // display it was given.
  d.terminationHandler = [&](const std::string& reason, const std::shared_ptr<VirtualDisplay>& display) {
    seen.push_back(currentQueueLabel() + ": " + reason);
    handed = display;
  };
  auto display = VirtualDisplay::create(d);
  ASSERT_TRUE(display && display->applySettings(settings(false)));
  ASSERT_TRUE(orvane_test::succeeded(sim::terminateVirtualDisplay(display->displayID())));
  // Termination takes the display offline during the call, but the handler waits for the
  // descriptor's queue.
  EXPECT_FALSE(displayIsOnline(display->displayID()));
  EXPECT_TRUE(seen.empty()) << "on its queue, later";
  advance(0);
  EXPECT_EQ(seen, std::vector<std::string>{"com.example.virtual-display-ends: ended by the system"});
  EXPECT_EQ(handed, display);
  // The handler's copy and the owner's pointer both hold the display, so it still counts as live
  // until both are released.
  EXPECT_EQ(sim::liveVirtualDisplayCount(), 1) << "its owner still holds it";
  handed.reset();
  display.reset();  // releasing it afterwards changes nothing
  advance(0);
  // Releasing a display that has already ended does not call the handler again.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(sim::liveVirtualDisplayCount(), 0);
  // An ID that belongs to no virtual display cannot be terminated.
  EXPECT_FALSE(sim::terminateVirtualDisplay(12345));

  // Without a queue of its own the handler runs on the main queue.
  auto plain = descriptor();
  plain.terminationHandler = [&](const std::string&, const std::shared_ptr<VirtualDisplay>&) {
    seen.push_back(currentQueueLabel());
  };
  display = VirtualDisplay::create(plain);
  ASSERT_TRUE(display && display->applySettings(settings(false)));
  ASSERT_TRUE(orvane_test::succeeded(sim::terminateVirtualDisplay(display->displayID())));
  advance(0);
  // The handler without a queue of its own ran on the main queue.
  EXPECT_EQ(orvane_test::lastRecorded(seen, "the queues the handlers ran on"), mainQueue().label());
}

TEST_F(VirtualDisplays, IDsAreFreshUnlessReuseIsOnAndUUIDsFollowTheIdentity) {
  auto make = [](const std::string& name, std::uint32_t serial) {
    auto d = descriptor();
    d.name = name;
    d.serialNum = serial;
    auto display = VirtualDisplay::create(d);
    EXPECT_TRUE(display && display->applySettings(settings(false)));
    return display;
  };
  auto first = make("First", 42);
  const DisplayID firstID = first->displayID();
  // The first virtual display gets kFirstVirtualDisplayID, and its UUID is uppercase hex in the
  // 8-4-4-4-12 form.
  EXPECT_EQ(firstID, kFirstVirtualDisplayID);
  const auto uuid = displayUUID(firstID);
  ASSERT_TRUE(uuid);
  EXPECT_TRUE(std::regex_match(*uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
      << *uuid;
  first.reset();

  auto again = make("Renamed", 42);
  EXPECT_EQ(again->displayID(), firstID + 1) << "a fresh ID by default";
  // The name differs but vendor, product and serial do not, so the UUID is the same even though
  // the ID is new.
  EXPECT_EQ(displayUUID(again->displayID()), uuid) << "the same vendor, product and serial";
  again.reset();

  sim::reuseVirtualDisplayIDs(true);
  auto reused = make("First", 42);
  // With reuse on, the numbers 42 get back firstID + 1, the last ID they were given.
  EXPECT_EQ(reused->displayID(), firstID + 1) << "the last ID given to these numbers";
  auto other = make("Other", 43);
  EXPECT_EQ(other->displayID(), firstID + 2);
  EXPECT_NE(displayUUID(other->displayID()), uuid);
  auto twin = make("Twin", 42);
  // While reused still holds firstID + 1, a second display with the same numbers gets a fresh ID.
  EXPECT_EQ(twin->displayID(), firstID + 3) << "an ID in use is never given twice";
  twin.reset();
  reused.reset();
  // The twin released last had firstID + 3, so that ID comes back; the temporary is released at
  // the end of the statement.
  EXPECT_EQ(make("Back", 42)->displayID(), firstID + 3) << "the twin had the numbers' ID last";

  sim::reuseVirtualDisplayIDs(false);
  // With reuse off again, the next ID is the next fresh one, firstID + 4.
  EXPECT_EQ(make("Fresh", 43)->displayID(), firstID + 4);
}

TEST_F(VirtualDisplays, TheSystemsRearrangementAtPlacementComesInTheSameAnnouncement) {
  using Change = sim::ConfigurationChange;
  // A mirror change is refused as a placement change, while origin and mode changes are accepted.
  EXPECT_FALSE(sim::setVirtualDisplayPlacementChanges({Change{.kind = Change::Kind::mirror, .display = 2}}));
  ASSERT_TRUE(sim::setVirtualDisplayPlacementChanges({
      Change{.kind = Change::Kind::origin, .display = 2, .x = 0, .y = 900},
      Change{.kind = Change::Kind::mode, .display = 2, .modeNumber = 3},
      Change{.kind = Change::Kind::origin, .display = 99, .x = 5, .y = 5},  // no such display: skipped
      Change{.kind = Change::Kind::mode, .display = 1, .modeNumber = 77},   // no such mode: skipped
  }));
  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display && display->applySettings(settings(false)));
  // Placed right of the square display before the others moved; with the
  // wide display gone below the panel, the two slide up to the panel together.
  EXPECT_EQ(displayBounds(3).origin, (Point{1440, 0}));
  EXPECT_EQ(displayBounds(display->displayID()).origin, (Point{1440 + 1280, 0}));
  EXPECT_EQ(displayBounds(2), makeRect(0, 900, 1280, 720));
  EXPECT_EQ(displayBounds(1), makeRect(0, 0, 1440, 900));
  // These moves are the system's own, so they do not appear in the transaction log.
  EXPECT_TRUE(sim::transactionLog().empty()) << "the system's own doing, not a transaction";
  advance(0);
  // Moving the wide display and changing its mode are announced together as one set of flags, with
  // a single screen-parameters notification for the whole rearrangement.
  EXPECT_EQ(flags_[2], F::moved | F::setMode | F::desktopShapeChanged);
  EXPECT_EQ(screenNotifications_, 1);
}

TEST_F(VirtualDisplays, AReleasedDisplaysIDIsRefusedAndItsStreamsStop) {
  auto display = VirtualDisplay::create(descriptor());
  ASSERT_TRUE(display && display->applySettings(settings(false)));
  const DisplayID id = display->displayID();
  std::vector<DisplayStreamFrameStatus> calls;
  auto stream = DisplayStream::create(id, 1920, 1080, kPixelFormatBGRA, {}, mainQueue(),
                                      [&](DisplayStreamFrameStatus status, std::uint64_t,
                                          const std::shared_ptr<Surface>&, const DisplayStreamUpdate*) {
                                        calls.push_back(status);
                                      });
  ASSERT_TRUE(stream);
  ASSERT_EQ(stream->start(), GraphicsStatus::success);

  // Releasing the display ends its stream: the stream gets the frame it started with, then a
  // stopped call.
  display.reset();
  advance(0);
  // The frame it started with, then the stopped call.
  EXPECT_EQ(calls, (std::vector<DisplayStreamFrameStatus>{DisplayStreamFrameStatus::frameComplete,
                                                          DisplayStreamFrameStatus::stopped}));
  // The stream still counts as running, because only its owner can stop it.
  EXPECT_EQ(sim::runningStreamCount(id), 1) << "running until its owner stops it";

  ConfigurationRef c;
  beginConfiguration(c);
  // The released ID is refused inside the transaction, yet completing the transaction still
  // succeeds and the log records the refused change.
  EXPECT_EQ(configureDisplayOrigin(c, id, 0, 0), GraphicsStatus::illegalArgument);
  EXPECT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  const auto log = sim::transactionLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].changes.size(), 1u);
  EXPECT_EQ(log[0].changes[0].status, GraphicsStatus::illegalArgument);
  EXPECT_EQ(sim::describeTransaction(log[0]),
            "origin " + std::to_string(id) + " (0, 0) refused (illegalArgument); complete permanently");
}

TEST_F(VirtualDisplays, TheLongestLadderAppliesWithinATestsTime) {
  // A square display in one-pixel steps from 720 to 16384 pixels: 15,665 sizes.
  auto d = descriptor();
  // 16384 - 720 + 1 = 15665 square sizes; at 2x only sides up to 8192 fit, which gives 8192 - 720
  // + 1 = 7473 more modes.
  d.maxPixelsWide = d.maxPixelsHigh = 16384;
  auto display = VirtualDisplay::create(d);
  ASSERT_TRUE(display);
  VirtualDisplaySettings ladder;
  ladder.hiDPI = true;
  for (std::uint32_t side = 720; side <= 16384; ++side) ladder.modes.push_back({side, side, 60.0});
  ASSERT_EQ(ladder.modes.size(), 15665u);
  ASSERT_TRUE(display->applySettings(ladder));
  std::int32_t count = 0;
  ASSERT_EQ(displayModeCount(display->displayID(), count), GraphicsStatus::success);
  // Every size at 1x, and at 2x the 7473 sizes up to 8192 whose doubled pixels fit.
  EXPECT_EQ(count, 15665 + 7473);
  EXPECT_EQ(orvane_test::firstRecorded(sim::virtualDisplays(), "the virtual displays").modes.size(), 15665u);
  // Bounds take the first mode in the list, 720x720.
  EXPECT_EQ(displayBounds(display->displayID()).size, (Size{720, 720}));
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
  // Software mirroring: the display is in a mirror set but not a hardware one, and it is its own
  // primary display.
  EXPECT_EQ(displayPrimaryDisplay(display->displayID()), display->displayID()) << "software mirroring";
  display.reset();
  // Releasing the mirroring display leaves display 1 outside any mirror set.
  EXPECT_FALSE(displayIsInMirrorSet(1));
}

TEST_F(VirtualDisplays, AppKitsNotificationsComeFromTheApplicationObject) {
  int profiles = 0, fromOthers = 0;
  NotificationCenter::defaultCenter().addObserver(
      kDisplayProfilesChangedNotification, [&](const Notification&) { ++profiles; }, applicationObject());
  // Has no sender filter, so it counts any profiles notification posted by something other than
  // the application object.
  NotificationCenter::defaultCenter().addObserver(kDisplayProfilesChangedNotification, [&](const Notification& n) {
    if (n.object != applicationObject()) ++fromOthers;
  });
  sim::displayProfilesChanged();
  // The profiles notification is posted on the main queue, so it only arrives after advance(0).
  EXPECT_EQ(profiles, 0) << "on the main queue";
  advance(0);
  EXPECT_EQ(profiles, 1);
  EXPECT_EQ(fromOthers, 0);

  ASSERT_TRUE(sim::setExtendedDynamicRange(2, 1.0, 2.0, 1.0));
  advance(0);
  // The extended-dynamic-range change posts a screen-parameters notification, which the fixture's
  // observer counts only because the application object is the sender.
  EXPECT_EQ(screenNotifications_, 1) << "observed with the application object as the sender";
}

}  // namespace
