// Whatever is plugged, unplugged, moved, mirrored, resized, turned, switched
// off or put to sleep, the window server leaves an arrangement a Mac would:
// no two displays that show a picture of their own overlap, and each shares a
// stretch of edge with another. A settled arrangement is not settled again,
// a display that leaves a mirror set goes back where it stood (or, its place
// taken, to the nearest free place beside the others), and the pointer stays
// on a screen.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/core/dispatch.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/display_stream.h"
#include "platform/graphics/displays.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "support/arrangement_check.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"
#include "support/results.h"
#include "support/row_names.h"

using namespace platform;

namespace {

class GraphicsArrangement : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
};

// One configuration of one change, as the system's settings make it; the
// window server may refuse it (a mode the display does not have).
template <class Configure>
GraphicsStatus configureOne(Configure configure) {
  ConfigurationRef c;
  beginConfiguration(c);
  if (configure(c) != GraphicsStatus::success) return cancelConfiguration(c), GraphicsStatus::illegalArgument;
  return completeConfiguration(c, ConfigureOption::permanently);
}

TEST_F(GraphicsArrangement, EveryStepOfASeededRandomLoopLeavesADisplaysArrangementAMacWouldLeave) {
  std::mt19937 random(20261214);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Every display the machine has, plugged in or not.
  std::vector<machine::DisplayDescription> all = sim::bootedMachine().displays;
  for (const auto& spare : sim::bootedMachine().spares) all.push_back(spare);
  std::size_t completed = 0;
  for (int step = 0; step < 400; ++step) {
    const auto attached = onlineDisplayList(64).displays;
    const DisplayID some = attached.empty() ? kNoDisplay : attached[static_cast<std::size_t>(pick(static_cast<int>(attached.size())))];
    const DisplayID other = attached.empty() ? kNoDisplay : attached[static_cast<std::size_t>(pick(static_cast<int>(attached.size())))];
    std::string what;
    GraphicsStatus status = GraphicsStatus::failure;
    switch (pick(10)) {
      case 0: {  // plug a display in (where it was, or where its description puts it)
        const auto& d = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        what = "plug " + d.name;
        if (sim::plugDisplayAgain(d)) status = GraphicsStatus::success;
        break;
      }
      case 1:
        what = "unplug " + std::to_string(some);
        if (attached.size() > 1 && sim::unplugDisplay(some)) status = GraphicsStatus::success;
        break;
      case 2: {
        const int x = pick(9000) - 4500, y = pick(6000) - 3000;
        what = "origin " + std::to_string(some) + " " + std::to_string(x) + "," + std::to_string(y);
        status = configureOne([&](ConfigurationRef c) { return configureDisplayOrigin(c, some, x, y); });
        break;
      }
      case 3: {
        const DisplayID source = pick(3) == 0 ? kNoDisplay : other;
        what = "mirror " + std::to_string(some) + " of " + std::to_string(source);
        status = configureOne([&](ConfigurationRef c) { return configureDisplayMirrorOfDisplay(c, some, source); });
        break;
      }
      case 4: {
        const auto mode = static_cast<std::uint32_t>(1 + pick(4));
        what = "mode " + std::to_string(some) + " #" + std::to_string(mode);
        status = configureOne([&](ConfigurationRef c) { return configureDisplayMode(c, some, mode); });
        break;
      }
      case 5: {
        const bool on = pick(3) != 0;
        what = std::string(on ? "enable " : "disable ") + std::to_string(some);
        if (on || some != mainDisplayID())
          status = configureOne([&](ConfigurationRef c) { return configureDisplayEnabled(c, some, on); });
        break;
      }
      case 6: {
        const auto degrees = static_cast<std::uint32_t>(90 * pick(4));
        what = "rotate " + std::to_string(some) + " " + std::to_string(degrees);
        status = setDisplayRotation(some, degrees);
        break;
      }
      case 7: {  // make `some` the main display: every origin moves by its own
        what = "main " + std::to_string(some);
        const Point origin = displayBounds(some).origin;
        if (!displayIsActive(some)) break;
        ConfigurationRef c;
        beginConfiguration(c);
        for (DisplayID id : attached)
          configureDisplayOrigin(c, id, static_cast<std::int32_t>(displayBounds(id).minX() - origin.x),
                                 static_cast<std::int32_t>(displayBounds(id).minY() - origin.y));
        status = completeConfiguration(c, ConfigureOption::permanently);
        break;
      }
      case 8: {
        const bool asleep = pick(2) == 0;
        what = std::string(asleep ? "sleep " : "wake ") + std::to_string(some);
        if (sim::setDisplayAsleep(some, asleep)) status = GraphicsStatus::success;
        break;
      }
      case 9: {  // ask for a display where it is: a settled arrangement stays as it is
        if (some == kNoDisplay) break;
        what = "origin " + std::to_string(some) + " where it is";
        std::vector<Rect> before;
        for (DisplayID id : attached) before.push_back(displayBounds(id));
        const Point at = displayBounds(some).origin;
        status = configureOne([&](ConfigurationRef c) {
          return configureDisplayOrigin(c, some, static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y));
        });
        for (std::size_t k = 0; k < attached.size(); ++k)
          EXPECT_EQ(displayBounds(attached[k]), before[k]) << "after step " << step << ": display " << attached[k];
        break;
      }
    }
    if (status == GraphicsStatus::success) ++completed;
    advance(0.5);
    ASSERT_EQ(orvane_test::arrangementFault(), "") << "after step " << step << ": " << what;
  }
  // The loop changed the machine, not just asked: most of its steps went through.
  EXPECT_GT(completed, 200u);
}

TEST_F(GraphicsArrangement, StoppingAMirrorPutsTheDisplayBackWhereItStoodWhenThatPlaceIsFree) {
  const Rect before = displayBounds(4);  // the television, above the laptop
  ASSERT_EQ(configureOne([](ConfigurationRef c) { return configureDisplayMirrorOfDisplay(c, 4, 1); }),
            GraphicsStatus::success);
  ASSERT_EQ(displayMirrorsDisplay(4), 1u);
  ASSERT_EQ(configureOne([](ConfigurationRef c) { return configureDisplayMirrorOfDisplay(c, 4, kNoDisplay); }),
            GraphicsStatus::success);
  EXPECT_EQ(displayMirrorsDisplay(4), kNoDisplay);
  EXPECT_EQ(displayBounds(4), before);

  // Its place taken meanwhile (the 27" monitor moved above the laptop), it
  // goes elsewhere, and the arrangement stays sound.
  ASSERT_EQ(configureOne([](ConfigurationRef c) { return configureDisplayMirrorOfDisplay(c, 4, 1); }),
            GraphicsStatus::success);
  ASSERT_EQ(configureOne([](ConfigurationRef c) { return configureDisplayOrigin(c, 2, 0, -1080); }),
            GraphicsStatus::success);
  ASSERT_EQ(configureOne([](ConfigurationRef c) { return configureDisplayMirrorOfDisplay(c, 4, kNoDisplay); }),
            GraphicsStatus::success);
  EXPECT_EQ(displayBounds(2), makeRect(0, -1080, 1920, 1080));
  EXPECT_FALSE(displayBounds(4).intersects(displayBounds(2)));
  EXPECT_EQ(orvane_test::arrangementFault(), "");
}

// Three displays in a row (panel 1 at 0,0 1440x900; wide 2 at 1440,0
// 1920x1080; square 3 at 3360,0 1280x1024), a change, and whether the window
// server settled the arrangement anew for it. It does unless the displays
// stand where the last settling left them, with at most four new ones that
// overlap nothing and share an edge with the others; each row differs from
// another in one of those conditions. What the change left is checked too.
struct ShortcutRow {
  const char* name;
  std::function<void()> setUp;   // before the settlings are counted
  std::function<void()> change;  // the change whose settling is counted
  bool settledAgain;
  std::vector<std::pair<DisplayID, Rect>> expected;
};

void PrintTo(const ShortcutRow& row, std::ostream* out) { *out << row.name; }

class SettledArrangement : public orvane_test::FreshMachine, public ::testing::WithParamInterface<ShortcutRow> {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
    // A configuration that leaves every display where it is settles the arrangement once.
    ConfigurationRef c;
    beginConfiguration(c);
    configureDisplayOrigin(c, 3, 3360, 0);
    ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
  }
};

// A display like the square one, `id`, plugged in at (x, y).
void plugAt(DisplayID id, std::int32_t x, std::int32_t y) {
  machine::DisplayDescription d = sim::bootedMachine().displays[2];
  d.name = "extra" + std::to_string(id);
  d.displayID = id;
  d.serial = id;
  d.unit = id;
  d.originX = x;
  d.originY = y;
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(d)));
}

// Switches displays on or off in one configuration, each taking an origin first when given.
void enable(const std::vector<DisplayID>& ids, bool on, std::optional<Point> firstOrigin = std::nullopt) {
  ConfigurationRef c;
  beginConfiguration(c);
  if (firstOrigin)
    configureDisplayOrigin(c, ids.front(), static_cast<std::int32_t>(firstOrigin->x),
                           static_cast<std::int32_t>(firstOrigin->y));
  for (DisplayID id : ids) configureDisplayEnabled(c, id, on);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
}

void origins(const std::vector<std::tuple<DisplayID, std::int32_t, std::int32_t>>& places) {
  ConfigurationRef c;
  beginConfiguration(c);
  for (auto [id, x, y] : places) configureDisplayOrigin(c, id, x, y);
  ASSERT_EQ(completeConfiguration(c, ConfigureOption::permanently), GraphicsStatus::success);
}

// Two (or five) new displays in a row right of the square one, switched off
// so that switching them on brings them back together, as new displays.
std::function<void()> offInARow(int count) {
  return [count] {
    std::vector<DisplayID> ids;
    for (int k = 0; k < count; ++k) {
      const auto id = static_cast<DisplayID>(10 + k);
      plugAt(id, 4640 + 1280 * k, 0);
      ids.push_back(id);
    }
    enable(ids, false);
  };
}

const ShortcutRow kShortcutRows[] = {
    {"nothing changed", [] {}, [] { origins({{3, 3360, 0}}); }, false, {{3, makeRect(3360, 0, 1280, 1024)}}},
    {"a settled display moved", [] {}, [] { origins({{3, 3360, 10}}); }, true, {{3, makeRect(3360, 10, 1280, 1024)}}},
    {"a settled display went", [] {}, [] { ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(3))); }, true,
     {{2, makeRect(1440, 0, 1920, 1080)}}},
    {"the main display changed", [] {}, [] { origins({{1, -1440, 0}, {2, 0, 0}, {3, 1920, 0}}); }, true,
     {{1, makeRect(-1440, 0, 1440, 900)}, {2, makeRect(0, 0, 1920, 1080)}, {3, makeRect(1920, 0, 1280, 1024)}}},
    {"a new display sharing an edge", [] {}, [] { plugAt(10, 4640, 0); }, false,
     {{10, makeRect(4640, 0, 1280, 1024)}}},
    {"a new display meeting one only at a corner", [] {}, [] { plugAt(10, 4640, 1024); }, true,
     {{10, makeRect(4640, 1022, 1280, 1024)}}},
    // Beside one along a single row of its edge, or below it along a single
    // column: no more contact than a corner, so it slides to share two.
    {"a new display beside one along a single row", [] {}, [] { plugAt(10, 4640, 1023); }, true,
     {{10, makeRect(4640, 1022, 1280, 1024)}}},
    {"a new display below one along a single column", [] {}, [] { plugAt(10, 4639, 1024); }, true,
     {{10, makeRect(4638, 1024, 1280, 1024)}}},
    {"a new display one point apart", [] {}, [] { plugAt(10, 4641, 0); }, true, {{10, makeRect(4640, 0, 1280, 1024)}}},
    {"a new display overlapping one", [] {}, [] { plugAt(10, 4000, 0); }, true,
     {{10, makeRect(4000, 0, 1280, 1024)}, {3, makeRect(3360, 1024, 1280, 1024)}}},
    {"two new displays, one sharing an edge only with the other", offInARow(2), [] { enable({10, 11}, true); }, false,
     {{10, makeRect(4640, 0, 1280, 1024)}, {11, makeRect(5920, 0, 1280, 1024)}}},
    {"two new displays overlapping each other", offInARow(2), [] { enable({11, 10}, true, Point{5000, 0}); }, true,
     {}},
    {"five new displays sharing edges", offInARow(5), [] { enable({10, 11, 12, 13, 14}, true); }, true,
     {{10, makeRect(4640, 0, 1280, 1024)}, {14, makeRect(9760, 0, 1280, 1024)}}},
};

TEST_P(SettledArrangement, IsSettledAgainUnlessNothingWouldMove) {
  const ShortcutRow& row = GetParam();
  row.setUp();
  const std::size_t before = sim::arrangementSettlings();
  row.change();
  EXPECT_EQ(sim::arrangementSettlings() > before, row.settledAgain);
  for (const auto& [id, bounds] : row.expected) EXPECT_EQ(displayBounds(id), bounds) << "display " << id;
  EXPECT_EQ(orvane_test::arrangementFault(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, SettledArrangement, ::testing::ValuesIn(kShortcutRows), orvane_test::RowName());

// A display that a configuration drops a point away from the main display
// meets it across the gap, even where the arrangement would hold together
// without: here the square display, placed below the panel in the same
// configuration, shares an edge with both the panel and the wide display, so
// nothing is apart and no group would slide to close the gap.
class DroppedApart : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
  }
};

TEST_F(DroppedApart, ADisplayDroppedAPointFromTheMainDisplayMeetsIt) {
  origins({{2, 1441, -180}, {3, 200, 900}});
  EXPECT_EQ(displayBounds(2), makeRect(1440, -180, 1920, 1080));
  EXPECT_EQ(displayBounds(3), makeRect(200, 900, 1280, 1024));
  EXPECT_EQ(orvane_test::arrangementFault(), "");
}

// Where the window server leaves the displays of the default machine (laptop
// 1 at 0,0 1536x960, main; 27" monitor 2 at 1536,0 1920x1080; Helmar 3 at
// -1920,0 1920x1200; television 4 at 0,-1080 1920x1080) after a change. A
// display that makes way goes to the nearest free place that shares an edge
// with another: it keeps as near its old place as the shortest shared
// stretch (two points: one is no contact) allows, and so its alignment with
// its neighbour.
constexpr DisplayID kLaptop = 1, kMonitor = 2, kHelmar = 3, kTelevision = 4;

struct MakingWayRow {
  const char* name;
  std::function<void()> change;
  std::vector<std::pair<DisplayID, Rect>> expected;
};

void PrintTo(const MakingWayRow& row, std::ostream* out) { *out << row.name; }

void mirror(DisplayID display, DisplayID source) {
  ASSERT_EQ(configureOne([&](ConfigurationRef c) { return configureDisplayMirrorOfDisplay(c, display, source); }),
            GraphicsStatus::success);
}

// The monitor put left of the laptop, tops aligned, in the one configuration
// the app makes: Helmar and the television, which touch the new place, moved
// 20000 points further left first.
void monitorLeftOfLaptop() {
  origins({{kHelmar, -21920, 0}, {kTelevision, -20000, -1080}, {kMonitor, -1920, 0}});
}

class MakingWay : public GraphicsArrangement, public ::testing::WithParamInterface<MakingWayRow> {};

const MakingWayRow kMakingWayRows[] = {
    // The television meets the monitor along a two-point strip (its bottom
    // two rows against the monitor's top two), as near its old height as that
    // allows; Helmar the television in the same way.
    {"the monitor moved left of the laptop, the displays in its way sent off", monitorLeftOfLaptop,
     {{kMonitor, makeRect(-1920, 0, 1920, 1080)},
      {kTelevision, makeRect(-3840, -1078, 1920, 1080)},
      {kHelmar, makeRect(-5760, 0, 1920, 1200)}}},
    // The two slide together to the laptop, keeping their two-point strip.
    {"then the monitor, a stream's source, unplugged",
     [] {
       monitorLeftOfLaptop();
       auto stream = DisplayStream::create(kMonitor, 1920, 1080, kPixelFormatBGRA, {}, mainQueue(), {});
       ASSERT_TRUE(stream && stream->start() == GraphicsStatus::success);
       ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kMonitor)));
       EXPECT_TRUE(orvane_test::required(sim::displayStream(stream->streamID()), "display stream", {})->sourceGone);
     },
     {{kTelevision, makeRect(-1920, -1078, 1920, 1080)}, {kHelmar, makeRect(-3840, 0, 1920, 1200)}}},
    // The laptop joined the television's set, which took its place; back on
    // its own it goes above the television (the nearest free place beside
    // another display), not beyond the monitor.
    {"the laptop left the television's mirror set, its place taken",
     [] {
       mirror(kLaptop, kTelevision);
       mirror(kTelevision, kNoDisplay);
     },
     {{kTelevision, makeRect(0, 0, 1920, 1080)},
      {kLaptop, makeRect(0, -960, 1536, 960)},
      {kMonitor, makeRect(1920, 0, 1920, 1080)}}},
    {"the television left the laptop's mirror set, its place free",
     [] {
       mirror(kTelevision, kLaptop);
       mirror(kTelevision, kNoDisplay);
     },
     {{kLaptop, makeRect(0, 0, 1536, 960)}, {kTelevision, makeRect(0, -1080, 1920, 1080)}}},
};

TEST_P(MakingWay, LeavesEachDisplayAtTheNearestPlaceBesideTheOthers) {
  const MakingWayRow& row = GetParam();
  row.change();
  for (const auto& [id, bounds] : row.expected) EXPECT_EQ(displayBounds(id), bounds) << "display " << id;
  EXPECT_EQ(orvane_test::arrangementFault(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, MakingWay, ::testing::ValuesIn(kMakingWayRows), orvane_test::RowName());

void switchMode(DisplayID display, std::uint32_t number) {
  ASSERT_EQ(configureOne([&](ConfigurationRef c) { return configureDisplayMode(c, display, number); }),
            GraphicsStatus::success);
}

// A display that changes size keeps the displays beside it on their sides:
// each moves with the edge it stood against and keeps its place along it,
// and the displays beyond it move along. Each row switches one display of the
// default machine through its modes (the laptop's 8 is 3072x1920, its 1 the
// default 1536x960, its 2 1024x640; the monitor's 5 is 3840x2160) and says
// where the displays are after each switch.
struct SideStep {
  std::uint32_t mode;
  std::vector<std::pair<DisplayID, Rect>> expected;
};

struct SideRow {
  const char* name;
  std::function<void()> setUp;
  DisplayID resized;
  std::vector<SideStep> steps;
};

void PrintTo(const SideRow& row, std::ostream* out) { *out << row.name; }

class KeepingSides : public GraphicsArrangement, public ::testing::WithParamInterface<SideRow> {};

// The monitor left of the laptop as monitorLeftOfLaptop leaves it: the
// television beside the monitor along two rows, Helmar beside the television.
const std::vector<std::pair<DisplayID, Rect>> kMonitorLeft = {{kMonitor, makeRect(-1920, 0, 1920, 1080)},
                                                              {kTelevision, makeRect(-3840, -1078, 1920, 1080)},
                                                              {kHelmar, makeRect(-5760, 0, 1920, 1200)}};

const SideRow kSideRows[] = {
    // Not at a point of the television's edge, nor above it: beside the laptop.
    {"the monitor right of the laptop", [] {}, kLaptop,
     {{8, {{kMonitor, makeRect(3072, 0, 1920, 1080)}, {kTelevision, makeRect(0, -1080, 1920, 1080)},
           {kHelmar, makeRect(-1920, 0, 1920, 1200)}}},
      {1, {{kMonitor, makeRect(1536, 0, 1920, 1080)}, {kTelevision, makeRect(0, -1080, 1920, 1080)}}},
      {8, {{kMonitor, makeRect(3072, 0, 1920, 1080)}, {kTelevision, makeRect(0, -1080, 1920, 1080)}}}}},
    {"the monitor left of the laptop", monitorLeftOfLaptop, kLaptop, {{8, kMonitorLeft}, {1, kMonitorLeft}}},
    // Its right edge stays against the laptop; the two beyond its left edge move with it.
    {"the monitor left of the laptop, changing its own size", monitorLeftOfLaptop, kMonitor,
     {{5, {{kMonitor, makeRect(-3840, 0, 3840, 2160)}, {kTelevision, makeRect(-5760, -1078, 1920, 1080)},
           {kHelmar, makeRect(-7680, 0, 1920, 1200)}}},
      {1, kMonitorLeft}}},
    // Lower down the laptop's right edge: where it still meets the laptop 640
    // points high it keeps its height, and so has it back at 960; where it
    // would meet it no more it slides up to share the 60 rows it shared.
    {"the monitor low beside the laptop", [] { origins({{kMonitor, 1536, 600}}); }, kLaptop,
     {{2, {{kMonitor, makeRect(1024, 600, 1920, 1080)}}}, {1, {{kMonitor, makeRect(1536, 600, 1920, 1080)}}}}},
    {"the monitor beside the laptop's lowest rows", [] { origins({{kMonitor, 1536, 900}}); }, kLaptop,
     {{2, {{kMonitor, makeRect(1024, 580, 1920, 1080)}}}}},
    // Below the laptop, not slid up to meet only Helmar.
    {"the monitor below the laptop", [] { origins({{kMonitor, 0, 960}}); }, kLaptop,
     {{8, {{kMonitor, makeRect(0, 1920, 1920, 1080)}}}, {1, {{kMonitor, makeRect(0, 960, 1920, 1080)}}}}},
    // The television stands on the monitor alone, and goes where it goes.
    {"the monitor under the television", [] { origins({{kTelevision, 1536, -1080}}); }, kLaptop,
     {{8, {{kMonitor, makeRect(3072, 0, 1920, 1080)}, {kTelevision, makeRect(3072, -1080, 1920, 1080)}}},
      {1, {{kMonitor, makeRect(1536, 0, 1920, 1080)}, {kTelevision, makeRect(1536, -1080, 1920, 1080)}}}}},
};

TEST_P(KeepingSides, EveryDisplayStaysBesideTheOneItStoodBeside) {
  const SideRow& row = GetParam();
  row.setUp();
  for (const SideStep& step : row.steps) {
    SCOPED_TRACE("display " + std::to_string(row.resized) + " in mode " + std::to_string(step.mode));
    switchMode(row.resized, step.mode);
    for (const auto& [id, bounds] : step.expected) EXPECT_EQ(displayBounds(id), bounds) << "display " << id;
    EXPECT_EQ(orvane_test::arrangementFault(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, KeepingSides, ::testing::ValuesIn(kSideRows), orvane_test::RowName());

// The pointer stays where it is in the displays' coordinates, unless the
// display under it turns, changes mode, moves or goes and leaves it on no
// screen: then it moves to the nearest point of a screen. The default
// machine again; points are in the displays' coordinates.
struct PointerRow {
  const char* name;
  Point from;
  std::function<void()> change;
  Point to;
  DisplayID on;  // kNoDisplay: outside the screens
};

void PrintTo(const PointerRow& row, std::ostream* out) { *out << row.name; }

// The pointer in the displays' coordinates (AppKit's y runs up from the main display's bottom).
Point pointer() {
  const Point p = mouseLocation();
  return {p.x, displayBounds(mainDisplayID()).size.height - p.y};
}

DisplayID displayUnder(Point p) {
  for (DisplayID id : onlineDisplayList(64).displays)
    if (displayMirrorsDisplay(id) == kNoDisplay && displayBounds(id).contains(p)) return id;
  return kNoDisplay;
}

class PointerOnAScreen : public GraphicsArrangement, public ::testing::WithParamInterface<PointerRow> {};

const PointerRow kPointerRows[] = {
    {"the monitor under it turned", {3000, 900},
     [] { ASSERT_EQ(setDisplayRotation(kMonitor, 90), GraphicsStatus::success); }, {2615, 900}, kMonitor},
    {"the monitor under it switched to 1280x720", {3000, 900}, [] { switchMode(kMonitor, 2); }, {2815, 719}, kMonitor},
    {"the monitor under it moved below the laptop", {3000, 900}, [] { origins({{kMonitor, 0, 960}}); }, {1919, 960},
     kMonitor},
    // The television's bottom right corner is nearer than the laptop's right edge.
    {"the monitor under it unplugged", {3000, 900},
     [] {
       ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kMonitor)));
     },
     {1919, -1}, kTelevision},
    {"the monitor turned, the pointer on the laptop", {300, 200},
     [] { ASSERT_EQ(setDisplayRotation(kMonitor, 90), GraphicsStatus::success); }, {300, 200}, kLaptop},
    {"the monitor turned, the pointer off the screens", {-5000, -5000},
     [] { ASSERT_EQ(setDisplayRotation(kMonitor, 90), GraphicsStatus::success); }, {-5000, -5000}, kNoDisplay},
    // The laptop, main, 640 points high now: the monitor slides to meet it and
    // the pointer, still on it, keeps its place.
    {"the main display switched to 1024x640, the pointer on the monitor", {2000, 500}, [] { switchMode(kLaptop, 2); },
     {2000, 500}, kMonitor},
};

TEST_P(PointerOnAScreen, IsWhereAMacLeavesIt) {
  const PointerRow& row = GetParam();
  sim::setMouseLocation({row.from.x, 960 - row.from.y});
  row.change();
  EXPECT_EQ(pointer(), row.to);
  EXPECT_EQ(displayUnder(pointer()), row.on);
}

INSTANTIATE_TEST_SUITE_P(Rows, PointerOnAScreen, ::testing::ValuesIn(kPointerRows), orvane_test::RowName());

}  // namespace
