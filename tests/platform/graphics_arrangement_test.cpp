// Whatever is plugged, unplugged, moved, mirrored, resized, turned, switched
// off or put to sleep, the window server leaves an arrangement a Mac would:
// no two displays that show a picture of their own overlap, and each touches
// the others.
#include <gtest/gtest.h>

#include <random>

#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/arrangement_check.h"
#include "support/fresh_machine.h"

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
    std::string what, error;
    GraphicsStatus status = GraphicsStatus::failure;
    switch (pick(10)) {
      case 0: {  // plug a display in (where it was, or where its description puts it)
        const auto& d = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        what = "plug " + d.name;
        if (sim::plugDisplayAgain(d, error)) status = GraphicsStatus::success;
        break;
      }
      case 1:
        what = "unplug " + std::to_string(some);
        if (attached.size() > 1 && sim::unplugDisplay(some, error)) status = GraphicsStatus::success;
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
        if (sim::setDisplayAsleep(some, asleep, error)) status = GraphicsStatus::success;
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

}  // namespace
