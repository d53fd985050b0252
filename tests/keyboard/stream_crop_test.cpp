/*
 * Tests how the keyboard's crop steps change display 2's stored partial-stream fractions and
 * restart its capture. The fixture boots the default machine and launches the app. It then looks
 * up display 2, checks its width and points at the built-in display. The value and set helpers
 * address the same per-display prefs the keyboard writes: a field name followed by display 2's
 * prefsId. step sets keyRepeatCount before calling changeStreamPartial, so each call acts as one
 * step of a held key. Captures are read back from the simulator's display-stream records, where
 * the newest comes last.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/graphics/screens.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/system.h"
#include "platform/widgets/window.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

namespace sim = platform::sim;
using orvane::PrefKey;

// machines/default.json: display 2 is 1920x1080 points, display 1 the main built-in one.
constexpr std::uint32_t kBuiltIn = 1;
constexpr std::uint32_t kNorvik = 2;
// The display the full-screen stream window is started on.
constexpr std::uint32_t kHelmar = 3;

class StreamCropTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp(2.0);
    norvik = required(orvane::displayWithID(kNorvik), "display 2", describeDevices);
    // Every expected delta below divides by 1920, so the test stops here if the mode width is
    // different.
    ASSERT_EQ(norvik->currentMode.width, 1920u);
    // The pointer is on the built-in display, which streams nothing: the keys find the 27" monitor.
    pointAt(kBuiltIn);
  }
  orvane::Keyboard& keyboard() { return *orvane::app->keyboard; }
  // The pref key is the field name with display 2's prefsId appended, for example
  // "fullScreenWindowPartialWidth" + prefsId.
  float value(const std::string& key) const { return orvane::prefs().floatForKey(key + norvik->prefsId()); }
  void set(const std::string& key, platform::Value v) { orvane::prefs().set(key + norvik->prefsId(), std::move(v)); }
  // The 27" monitor streams full screen onto the 24" one (not the main display) and crops.
  void fullScreenCropping() {
    set("isFullScreenWindowPartial", platform::Value(true));
    // The stream can start only after the partial flag is stored, so the keys find cropping on.
    streamWindows(*norvik).startFullScreenStream(kHelmar);
    // Without a full-screen window the later steps would have no stream to crop, so the test stops
    // here.
    ASSERT_TRUE(streamWindows(*norvik).fullScreenWindow);
  }
  // The source rectangle of the newest capture of the 27" monitor.
  static std::optional<platform::Rect> capturedRect() {
    // sourceRect is optional; the toggle test expects it to be empty for a capture made without a
    // crop.
    return lastRecorded(sim::displayStreams(), "the display streams").sourceRect;
  }
  // One step of a hold that has made `count` steps.
  void step(const std::string& kind, const std::string& field, double direction, std::int64_t count) {
    // The count is written first because it sets the size of the step: count n moves n points of
    // the 1920-point source. With count 1 the fraction changes by 1/1920, with count 5 by 5/1920,
    // and with count 0 not at all.
    keyboard().keyRepeatCount = count;
    keyboard().changeStreamPartial(kind, field, direction);
  }
  std::shared_ptr<orvane::Display> norvik;
};

TEST_F(StreamCropTest, TheNthStepOfAHoldMovesByNPointsOfTheSource) {
  fullScreenCropping();
  set("fullScreenWindowPartialWidth", platform::Value(0.5f));
  step("fullScreen", "Width", -1.0, 1);
  // Worked: 0.5 - 1/1920 ≈ 0.499479.
  EXPECT_FLOAT_EQ(value("fullScreenWindowPartialWidth"), 0.5f - 1.0f / 1920);
  const float before = value("fullScreenWindowPartialWidth");
  step("fullScreen", "Width", -1.0, 5);
  EXPECT_FLOAT_EQ(value("fullScreenWindowPartialWidth"), before - 5.0f / 1920);
  // The menu-open matcher's step (count 0) writes the value back unchanged.
  const float now = value("fullScreenWindowPartialWidth");
  step("fullScreen", "Width", -1.0, 0);
  EXPECT_FLOAT_EQ(value("fullScreenWindowPartialWidth"), now);
  // Each step re-creates the stream's capture with the new crop.
  EXPECT_FLOAT_EQ(required(capturedRect(), "crop of the newest capture", {})->size.width, 1920 * now);
  // The old capture has stopped, so only the re-created one is running.
  EXPECT_EQ(sim::runningStreamCount(kNorvik), 1);
}

TEST_F(StreamCropTest, EdgesStayWithinTheSourceAndSizesAboveTheirFloor) {
  fullScreenCropping();
  struct Case {
    const char* field;
    double direction;
    std::int64_t count;
    float width, originX;
    float expectedWidth, expectedOriginX;
  };
  // The width after one point of growth from 0.25.
  const float wider = 0.25f + 1.0f / 1920;
  const Case cases[] = {
      {"Width", +1.0, 1, 0.25f, 0.75f, wider, 1.0f - wider},  // the origin moves back
      {"Width", -1.0, 100, 0.015f, 0.0f, 0.01f, 0.0f},        // the floor
      {"Width", +1.0, 100, 0.999f, 0.5f, 1.0f, 0.0f},         // never beyond 1
      {"OriginX", -1.0, 100, 0.5f, 0.01f, 0.5f, 0.0f},        // never below 0
  };
  for (const auto& c : cases) {
    set("fullScreenWindowPartialWidth", platform::Value(c.width));
    set("fullScreenWindowPartialOriginX", platform::Value(c.originX));
    // Both prefs are set afresh for each case, so no case inherits the previous case's result.
    step("fullScreen", c.field, c.direction, c.count);
    // Case 1: width 0.25 at origin 0.75 ends at the right edge, so growth moves the origin back to
    // 1 - wider. Case 2: 0.015 - 100/1920 falls below the 0.01 floor. Case 3: 0.999 + 100/1920 is
    // capped at 1, and the origin goes to 0 so the crop still fits. Case 4: 0.01 - 100/1920 is
    // held at 0.
    EXPECT_FLOAT_EQ(value("fullScreenWindowPartialWidth"), c.expectedWidth) << c.field << " " << c.width;
    EXPECT_FLOAT_EQ(value("fullScreenWindowPartialOriginX"), c.expectedOriginX) << c.field << " " << c.width;
  }
}

TEST_F(StreamCropTest, CroppingOffOrNoSizeLeavesTheCropAlone) {
  // isFullScreenWindowPartial is never set here, so cropping stays off for the first step.
  streamWindows(*norvik).startFullScreenStream(kHelmar);
  set("fullScreenWindowPartialHeight", platform::Value(0.5f));
  // The capture count is taken before the step to show that the step starts no new capture.
  const auto captures = sim::displayStreams().size();
  step("fullScreen", "Height", +1.0, 1);
  EXPECT_FLOAT_EQ(value("fullScreenWindowPartialHeight"), 0.5f);
  EXPECT_EQ(sim::displayStreams().size(), captures) << "cropping is off: no display qualifies";

  // A display that reports a height of 0 is refused before the division.
  set("isFullScreenWindowPartial", platform::Value(true));
  norvik->currentMode.height = 0;
  // The log is marked so that loggedContains sees only messages written after this point.
  markLog();
  step("fullScreen", "Height", +1.0, 1);
  EXPECT_FLOAT_EQ(value("fullScreenWindowPartialHeight"), 0.5f);
  EXPECT_TRUE(loggedContains("reports a size of 0"));
}

// Each step re-creates the capture with the new crop and re-fits the window at
// once, keeping the side the step did not change (turned, the other one).
TEST_F(StreamCropTest, PictureInPictureStepsRestartTheCaptureAndRefitTheWindowTurnedOrNot) {
  set("isPipWindowPartial", platform::Value(true));
  set("pipWindowPartialWidth", platform::Value(0.5f));
  set("pipWindowPartialHeight", platform::Value(0.5f));
  streamWindows(*norvik).showPipWindow();
  auto& window = *streamWindows(*norvik).pipWindow;
  struct Case {
    const char* field;
    bool keepsWidth;
  };
  // Each check makes one +1 step of a field. It expects one new capture with exactly one running,
  // a crop of 1920·width by 1080·height, one window side kept and the other changed, the same top
  // edge, and no animation.
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.field);
    const auto before = window.frame();
    const auto streamsBefore = sim::displayStreams().size();
    step("pip", c.field, +1.0, 1);
    const auto all = sim::displayStreams();
    ASSERT_EQ(all.size(), streamsBefore + 1) << "a new capture";
    EXPECT_EQ(sim::runningStreamCount(kNorvik), 1) << "the old one stopped";
    const float width = value("pipWindowPartialWidth"), height = value("pipWindowPartialHeight");
    ASSERT_TRUE(all.back().sourceRect);
    EXPECT_FLOAT_EQ(all.back().sourceRect->size.width, 1920 * width);
    EXPECT_FLOAT_EQ(all.back().sourceRect->size.height, 1080 * height);
    const auto after = window.frame();
    // Unturned, a height step keeps the window's width. After the -90° turn the sides swap, so a
    // width step is the one that keeps the frame's width.
    if (c.keepsWidth) {
      EXPECT_EQ(after.size.width, before.size.width);
      EXPECT_NE(after.size.height, before.size.height);
    } else {
      EXPECT_EQ(after.size.height, before.size.height);
      EXPECT_NE(after.size.width, before.size.width);
    }
    EXPECT_EQ(after.maxY(), before.maxY()) << "the top edge stays";
    EXPECT_FALSE(window.lastFrameChangeAnimated());
  };
  check({"Height", true});
  check({"Width", false});
  set("pipRotateBy", platform::Value(-90.0f));
  // The window is shown again so that the stored turn takes effect before the next checks.
  streamWindows(*norvik).showPipWindow();
  check({"Width", true});
  check({"Height", false});
}

TEST_F(StreamCropTest, TheToggleFlipsCroppingAndASecondRestoresIt) {
  streamWindows(*norvik).showPipWindow();
  // Toggling through perform with the repeat-loop source turns cropping on. No crop values are
  // stored, so the capture covers the whole 1920x1080 display.
  keyboard().perform(orvane::ShortcutName::pipPartialToggle, orvane::StepSource::repeatLoop);
  EXPECT_TRUE(orvane::prefs().boolForKey("isPipWindowPartial" + norvik->prefsId()));
  auto last = lastRecorded(sim::displayStreams(), "the display streams");
  EXPECT_EQ(last.state, sim::DisplayStreamRecord::State::running);
  EXPECT_EQ(last.sourceRect, platform::makeRect(0, 0, 1920, 1080)) << "no crop stored: the whole display";
  EXPECT_TRUE(streamWindows(*norvik).pipWindow->lastFrameChangeAnimated()) << "re-fitted as a refresh is";
  // A direct toggle turns cropping off again. The newest capture then has no crop, and still only
  // one stream is running.
  keyboard().togglePartial("pip");
  EXPECT_FALSE(orvane::prefs().boolForKey("isPipWindowPartial" + norvik->prefsId()));
  last = lastRecorded(sim::displayStreams(), "the display streams");
  EXPECT_FALSE(last.sourceRect);
  EXPECT_EQ(sim::runningStreamCount(kNorvik), 1);
}

}  // namespace
}  // namespace orvane_test
