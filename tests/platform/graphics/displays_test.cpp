// Display lists, bounds against screen frames, the main display, mirror sets
// and cursor moves.
#include <gtest/gtest.h>

#include "platform/graphics/cursor.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/input/events.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"
#include "support/results.h"

using namespace platform;

namespace {

class GraphicsGeometry : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    // Every test starts from the three-display layout; tests that need a fresh or different
    // machine call startMachine and boot again, as the arrangement loop and the hardware mirror
    // test do.
    boot("three_displays.json");
  }
  void boot(const std::string& fixture) { bootMachineFile(fixture); }
  // Applies one permanent transaction of origins.
  void place(const std::vector<std::tuple<DisplayID, int, int>>& origins) {
    ConfigurationRef c;
    ASSERT_EQ(beginConfiguration(c), GraphicsStatus::success);
    for (auto [id, x, y] : origins) ASSERT_EQ(configureDisplayOrigin(c, id, x, y), GraphicsStatus::success);
    ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  }
  // Passing kNoDisplay as the source ends that display's mirroring, as the mirror test does when
  // it dissolves its set.
  void mirror(DisplayID display, DisplayID source) {
    ConfigurationRef c;
    ASSERT_EQ(beginConfiguration(c), GraphicsStatus::success);
    ASSERT_EQ(configureDisplayMirrorOfDisplay(c, display, source), GraphicsStatus::success);
    ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  }
  // Searches screens() by displayID and returns a copy, so tests must look again after a change.
  // It gives nullopt for a display with no screen, such as a hardware mirror target.
  static std::optional<Screen> screenOf(DisplayID id) {
    for (auto& s : screens())
      if (s.displayID == id) return s;
    return std::nullopt;
  }
};

// These are the IDs the three-display fixture boots: a 1440x900 built-in panel, a 1920x1080
// display and a 1280x1024 display.
constexpr DisplayID kPanel = 1, kWide = 2, kSquare = 3;

TEST_F(GraphicsGeometry, BoundsAndScreenFramesAgreeInEveryArrangement) {
  struct Case {
    const char* name;
    std::vector<std::tuple<DisplayID, int, int>> origins;  // configured in one transaction
    std::uint32_t rotateSquare;
    DisplayID main;
    std::vector<std::pair<DisplayID, Rect>> bounds;  // global, y down
    // Each frame's y is the main height minus the bounds' bottom edge. Side by side, the wide
    // display's frame y is 900 - (0 + 1080) = -180. In the rotated case it is 900 - (900 + 1280) =
    // -1280.
    std::vector<std::pair<DisplayID, Rect>> frames;  // AppKit, y up from the main screen's bottom
  };
  const std::vector<Case> cases = {
      {"side by side", {}, 0, kPanel,
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kWide, makeRect(1440, 0, 1920, 1080)}, {kSquare, makeRect(3360, 0, 1280, 1024)}},
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kWide, makeRect(1440, -180, 1920, 1080)}, {kSquare, makeRect(3360, -124, 1280, 1024)}}},
      {"left of and above the main display", {{kWide, -1920, -90}, {kSquare, 80, -1024}}, 0, kPanel,
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kWide, makeRect(-1920, -90, 1920, 1080)}, {kSquare, makeRect(80, -1024, 1280, 1024)}},
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kWide, makeRect(-1920, -90, 1920, 1080)}, {kSquare, makeRect(80, 900, 1280, 1024)}}},
      // The panel, put where it meets the wide display only at a corner, slides up to share two points of edge.
      {"another display takes the origin", {{kWide, 0, 0}, {kPanel, -1440, 1080}, {kSquare, 1920, 0}}, 0, kWide,
       {{kWide, makeRect(0, 0, 1920, 1080)}, {kPanel, makeRect(-1440, 1078, 1440, 900)}, {kSquare, makeRect(1920, 0, 1280, 1024)}},
       {{kWide, makeRect(0, 0, 1920, 1080)}, {kPanel, makeRect(-1440, -898, 1440, 900)}, {kSquare, makeRect(1920, 56, 1280, 1024)}}},
      {"nobody at the origin: the shape moves back", {{kPanel, 100, 50}, {kWide, 1540, 50}, {kSquare, 3460, -950}}, 0, kPanel,
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kWide, makeRect(1440, 0, 1920, 1080)}, {kSquare, makeRect(3360, -1000, 1280, 1024)}},
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kWide, makeRect(1440, -180, 1920, 1080)}, {kSquare, makeRect(3360, 876, 1280, 1024)}}},
      {"a rotated display below the main one", {{kSquare, 0, 900}}, 90, kPanel,
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kSquare, makeRect(0, 900, 1024, 1280)}},
       {{kPanel, makeRect(0, 0, 1440, 900)}, {kSquare, makeRect(0, -1280, 1024, 1280)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The machine is restarted for each case, so arrangements from earlier cases do not build up.
    startMachine();
    boot("three_displays.json");
    if (!c.origins.empty()) place(c.origins);
    // Zero means no rotation. A 90-degree turn swaps the square's bounds to 1024 wide and 1280
    // high.
    if (c.rotateSquare) {
      ASSERT_EQ(setDisplayRotation(kSquare, c.rotateSquare), GraphicsStatus::success);
    }
    EXPECT_EQ(mainDisplayID(), c.main);
    // Whichever display is main, its bounds start at the global origin.
    EXPECT_EQ(displayBounds(c.main).origin, (Point{0, 0}));
    ASSERT_TRUE(mainScreen());
    EXPECT_EQ(mainScreen()->displayID, c.main);
    // The main display is expected first in the online list.
    EXPECT_EQ(onlineDisplayList(32).displays.front(), c.main);
    for (auto& [id, rect] : c.bounds) EXPECT_EQ(displayBounds(id), rect) << "display " << id;
    for (auto& [id, rect] : c.frames) {
      auto s = screenOf(id);
      ASSERT_TRUE(s) << "display " << id;
      EXPECT_EQ(s->frame, rect) << "display " << id;
      // Every screen, not just the main one, keeps its frame's origin and width in the visible
      // frame and loses kMenuBarHeight from the height.
      EXPECT_EQ(s->visibleFrame, makeRect(rect.minX(), rect.minY(), rect.size.width, rect.size.height - kMenuBarHeight));
      EXPECT_EQ(s->deviceDescription.at("NSScreenNumber").asInteger(), static_cast<std::int64_t>(id));
    }
  }
}

TEST_F(GraphicsGeometry, ScreensCarryScaleNameAndExtendedDynamicRange) {
  auto panel = screenOf(kPanel), square = screenOf(kSquare);
  ASSERT_TRUE(panel && square);
  EXPECT_EQ(panel->backingScaleFactor, 2.0);
  EXPECT_EQ(square->backingScaleFactor, 1.0);
  EXPECT_EQ(panel->localizedName, "Color LCD");
  // Either name is accepted for the square display.
  EXPECT_TRUE(square->localizedName == "Quadrat" || square->localizedName == "Carre");
  // The arguments map, in order, to maximumEDR, maximumPotentialEDR and maximumReferenceEDR.
  // screenOf is called again because the earlier Screen is a copy taken before the change.
  ASSERT_TRUE(sim::setExtendedDynamicRange(kPanel, 0.8, 2.5, 1.5));
  panel = screenOf(kPanel);
  EXPECT_EQ(panel->maximumEDR, 0.8);
  EXPECT_EQ(panel->maximumPotentialEDR, 2.5);
  EXPECT_EQ(panel->maximumReferenceEDR, 1.5);
}

TEST_F(GraphicsGeometry, MirrorSetsAnswerAlikeThroughEveryQuery) {
  // "wide" mirrors in software, "square" in hardware.
  mirror(kWide, kPanel);
  mirror(kSquare, kPanel);
  // A hardware target and a software target both report the panel as their source, while the
  // source itself reports kNoDisplay.
  EXPECT_EQ(displayMirrorsDisplay(kWide), kPanel);
  EXPECT_EQ(displayMirrorsDisplay(kSquare), kPanel);
  EXPECT_EQ(displayMirrorsDisplay(kPanel), kNoDisplay);
  for (DisplayID id : {kPanel, kWide, kSquare}) EXPECT_TRUE(displayIsInMirrorSet(id)) << id;
  // The source counts as part of the hardware set.
  EXPECT_TRUE(displayIsInHardwareMirrorSet(kPanel));
  EXPECT_TRUE(displayIsInHardwareMirrorSet(kSquare));
  EXPECT_FALSE(displayIsInHardwareMirrorSet(kWide));
  // The hardware target's primary display is the panel, but the software target stays its own
  // primary.
  EXPECT_EQ(displayPrimaryDisplay(kSquare), kPanel);
  EXPECT_EQ(displayPrimaryDisplay(kWide), kWide);
  // Both targets take the source's place at the origin.
  EXPECT_EQ(displayBounds(kWide).origin, (Point{0, 0}));
  EXPECT_EQ(displayBounds(kSquare).origin, (Point{0, 0}));
  // One screen for the set; the hardware target is not drawable, the software one is.
  ASSERT_EQ(screens().size(), 1u);
  EXPECT_EQ(screens()[0].displayID, kPanel);
  // The hardware target is left out of the active list but stays online, so the online list keeps
  // all three.
  EXPECT_EQ(activeDisplayList(32).displays, (std::vector<DisplayID>{kPanel, kWide}));
  EXPECT_EQ(onlineDisplayList(32).displays.size(), 3u);
  auto state = orvane_test::required(sim::displayState(kPanel), "display state", orvane_test::describeSystemDisplays);
  // mirroredBy lists targets in the order they were mirrored.
  EXPECT_EQ(state->mirroredBy, (std::vector<DisplayID>{kWide, kSquare}));

  // Ending the source's mirroring dissolves the set; the targets get places of
  // their own, beside the desktop rather than on top of it.
  mirror(kPanel, kNoDisplay);
  for (DisplayID id : {kPanel, kWide, kSquare}) {
    EXPECT_FALSE(displayIsInMirrorSet(id)) << id;
    EXPECT_EQ(displayMirrorsDisplay(id), kNoDisplay) << id;
  }
  EXPECT_EQ(screens().size(), 3u);
  const Rect panel = displayBounds(kPanel), wide = displayBounds(kWide), square = displayBounds(kSquare);
  // Empty pairwise intersections show that no two displays overlap after the set dissolves.
  EXPECT_EQ(rectIntersection(panel, wide), Rect{});
  EXPECT_EQ(rectIntersection(panel, square), Rect{});
  EXPECT_EQ(rectIntersection(wide, square), Rect{});
}

TEST_F(GraphicsGeometry, MirroringATargetMirrorsItsSourceAndRolesCanTurn) {
  mirror(kWide, kPanel);
  mirror(kSquare, kWide);  // "wide" only shows the panel's picture
  // Mirroring a target resolves to that target's own source, so the chain is flattened to the
  // panel.
  EXPECT_EQ(displayMirrorsDisplay(kSquare), kPanel);
  // The source asks to mirror its own target: the target becomes the source.
  mirror(kPanel, kWide);
  EXPECT_EQ(displayMirrorsDisplay(kPanel), kWide);
  EXPECT_EQ(displayMirrorsDisplay(kWide), kNoDisplay);
  // The square follows the new source rather than keeping the panel.
  EXPECT_EQ(displayMirrorsDisplay(kSquare), kWide);
  // The set keeps the main display's place.
  EXPECT_EQ(mainDisplayID(), kWide);
  EXPECT_EQ(displayBounds(kWide).origin, (Point{0, 0}));
  ASSERT_EQ(screens().size(), 1u);
  EXPECT_EQ(screens()[0].displayID, kWide);
}

TEST_F(GraphicsGeometry, AHardwareMirrorSetFromBootIsConsistent) {
  startMachine();
  boot("hardware_mirror.json");
  // In this fixture, display 11 mirrors display 10 in hardware from boot. So only 10 is active,
  // while both are online.
  EXPECT_EQ(displayMirrorsDisplay(11), 10u);
  EXPECT_TRUE(displayIsInHardwareMirrorSet(10));
  EXPECT_EQ(displayPrimaryDisplay(11), 10u);
  EXPECT_EQ(activeDisplayList(32).displays, (std::vector<DisplayID>{10}));
  EXPECT_EQ(onlineDisplayList(32).displays, (std::vector<DisplayID>{10, 11}));
  // The hardware target takes its source's origin with its own 1024x768 size.
  EXPECT_EQ(displayBounds(11), makeRect(0, 0, 1024, 768));
}

TEST_F(GraphicsGeometry, ListsHoldAtMostTheRequestedNumberAndCanFail) {
  machine::MachineDescription m;
  // This builds 33 automatically placed 640x480 displays with IDs 101 to 133, one more than the
  // list capacity of 32.
  for (std::uint32_t i = 1; i <= 33; ++i) {
    machine::DisplayDescription d;
    d.name = "d" + std::to_string(i);
    d.displayID = 100 + i;
    d.placeAutomatically = true;
    machine::ModeDescription mode;
    mode.width = 640;
    mode.height = 480;
    d.modes.push_back(mode);
    m.displays.push_back(d);
  }
  ASSERT_TRUE(orvane_test::succeeded(sim::bootMachine(m)));
  auto list = onlineDisplayList(32);
  ASSERT_EQ(list.status, GraphicsStatus::success);
  ASSERT_EQ(list.displays.size(), 32u);
  EXPECT_EQ(list.displays.front(), 101u);
  // The 33rd display, 133, is cut from the list yet still online. Automatic placement lines the
  // displays up left to right, so 133 sits at x = 32 * 640 = 20480.
  EXPECT_EQ(std::count(list.displays.begin(), list.displays.end(), 133u), 0);
  EXPECT_TRUE(displayIsOnline(133));
  EXPECT_EQ(displayBounds(133), makeRect(32 * 640, 0, 640, 480));

  // Once list failure is forced, both lists report failure, and the online list comes back empty.
  sim::failDisplayList(true);
  EXPECT_EQ(onlineDisplayList(32).status, GraphicsStatus::failure);
  EXPECT_TRUE(onlineDisplayList(32).displays.empty());
  EXPECT_EQ(activeDisplayList(32).status, GraphicsStatus::failure);
}

TEST_F(GraphicsGeometry, IdentityNumbersAndUnknownDisplays) {
  EXPECT_TRUE(displayIsBuiltin(kPanel));
  EXPECT_FALSE(displayIsBuiltin(kWide));
  EXPECT_EQ(displayVendorNumber(kPanel), 0x610u);
  EXPECT_EQ(displayModelNumber(kWide), 1001u);
  EXPECT_EQ(displaySerialNumber(kSquare), 78u);
  EXPECT_EQ(displaySerialNumber(kPanel), 0u);
  EXPECT_EQ(displayUUID(kWide), "00000000-0000-0000-0000-000000000002");
  // The square display has no UUID, so the lookup gives an empty result.
  EXPECT_FALSE(displayUUID(kSquare));
  const DisplayID unknown = 99;
  EXPECT_FALSE(displayIsOnline(unknown));
  // An unknown display gives 0xFFFFFFFF for vendor and model, 0 for serial, empty bounds and no
  // mirror source.
  EXPECT_EQ(displayVendorNumber(unknown), 0xFFFFFFFFu);
  EXPECT_EQ(displayModelNumber(unknown), 0xFFFFFFFFu);
  EXPECT_EQ(displaySerialNumber(unknown), 0u);
  EXPECT_EQ(displayBounds(unknown), Rect{});
  EXPECT_EQ(displayMirrorsDisplay(unknown), kNoDisplay);
}

TEST_F(GraphicsGeometry, MovingTheCursorToAPointOfADisplayMovesTheMouseAndIsRecorded) {
  // The wide display sits right of the 900-point-high panel; AppKit counts y up from the panel's bottom.
  place({{kWide, 1440, -100}});
  // Display-local (20, 20) on the wide display at (1440, -100) is global (1460, -80). In AppKit
  // terms y is 900 - (-80) = 980, giving (1460, 980).
  EXPECT_EQ(moveCursorToPoint(kWide, {20, 20}), GraphicsStatus::success);
  EXPECT_EQ(mouseLocation(), (Point{1460, 980}));
  // A move to an unknown display is refused and leaves the mouse where it was.
  EXPECT_EQ(moveCursorToPoint(99, {20, 20}), GraphicsStatus::illegalArgument);
  EXPECT_EQ(mouseLocation(), (Point{1460, 980})) << "the cursor stays";
  const auto moves = sim::cursorMoves();
  // The refused move is still recorded, with its status, so there are two entries.
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].display, kWide);
  EXPECT_EQ(moves[0].point, (Point{20, 20}));
  EXPECT_EQ(moves[0].location, (Point{1460, 980}));
  EXPECT_EQ(moves[1].status, GraphicsStatus::illegalArgument);
}

}  // namespace
