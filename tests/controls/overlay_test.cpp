// The dimming overlay on the controls fixture Mac: the window and its alpha,
// mirror targets, reconfiguration requests and the hand-over with the colour
// controller.
#include <gtest/gtest.h>

#include "controls/controls_fixture.h"
#include "controls/pass_services.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/window_levels.h"
#include "platform/sim/machine.h"
#include "support/lookups.h"
#include "support/results.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

// Fixture for the overlay tests: the base set-up runs, then launch(), before each test, and its
// helpers find a display's overlay window by its title or hand the display over to its overlay
// controller.
class OverlayTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    launch();
  }
  // Colour manipulation is turned off for the display and its controllers set up again.
  std::shared_ptr<Overlay> handOver(std::uint32_t id, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    // Setting the pref alone swaps nothing: the hand-over happens when setupControllers rebuilds
    // the display's controller table, as the tests below check through the softwareBrightness
    // entry.
    setDisplayPref(id, PrefKey::disableColorManipulation, platform::Value(true));
    display(id)->setupControllers();
    // The caller's file and line, taken by the __builtin_FILE and __builtin_LINE defaults, are
    // passed on so that a missing controller is reported at the call to handOver, not here.
    return required(overlayController(*display(id)), "overlay controller of display " + std::to_string(id), {}, file,
                    line);
  }
  // The display's open overlay window; the find variant answers null without one.
  std::shared_ptr<platform::Window> window(std::uint32_t id, const char* file = __builtin_FILE(),
                                           int line = __builtin_LINE()) const {
    return required(findWindow(id), "open overlay window of display " + std::to_string(id), {}, file, line);
  }
  std::shared_ptr<platform::Window> findWindow(std::uint32_t id) const {
    // Closed windows with the same title are passed over, so the answer is the first open one;
    // null means the display has no open overlay window.
    for (auto& w : sim::windowsTitled("Dimmer Overlay for Display " + std::to_string(id)))
      if (!w->isClosed()) return w;
    return nullptr;
  }
};

TEST_F(OverlayTest, TheColourTablesAreGivenBackBeforeTheOverlayTakesOver) {
  // Dimming by the colour tables first, so their peak reads 0.5, gives the hand-over a change it
  // has to undo.
  color(kPlain)->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
  ASSERT_NEAR(tablesPeak(tables(kPlain)), 0.5f, 1e-5f);
  auto overlay = handOver(kPlain);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(entryAt(display(kPlain)->controller, Control::softwareBrightness, "controller"), overlay);
  EXPECT_FALSE(findColor(kPlain));
  // The gamma control is dropped outright, not moved to the overlay.
  EXPECT_EQ(display(kPlain)->controller.count(Control::gamma), 0u);
  // A peak back at 1.0 shows the tables were reset when the colour controller left.
  EXPECT_NEAR(tablesPeak(tables(kPlain)), 1.0f, 1e-6f);
  EXPECT_EQ(systemDisplay(kPlain).gammaWriter, sim::GammaWriter::colorSync);
  // The combined controller's refresh brings the window: fully transparent until dimmed.
  ASSERT_TRUE(findWindow(kPlain));
  EXPECT_EQ(window(kPlain)->contentView()->alphaValue(), 0.0);
}

TEST_F(OverlayTest, TheWindowDimsTheWholeScreenAndLetsClicksThrough) {
  auto overlay = handOver(kPlain);
  struct Case {
    float brightness;
    double alpha;
  };
  // Alpha is one minus brightness, so 1.0 gives 0.0, 0.25 gives 0.75 and 0.0 gives 1.0.
  for (const Case& k : {Case{1.0f, 0.0}, Case{0.25f, 0.75}, Case{0.0f, 1.0}}) {
    overlay->setValue(Control::softwareBrightness, ControlInput(k.brightness), Controller::Transition::instant);
    auto w = window(kPlain);
    ASSERT_TRUE(w);
    EXPECT_DOUBLE_EQ(w->contentView()->alphaValue(), k.alpha) << "brightness " << k.brightness;
  }
  auto w = window(kPlain);
  EXPECT_TRUE(w->ignoresMouseEvents);
  EXPECT_EQ(w->level, platform::shieldingWindowLevel());
  EXPECT_EQ(w->styleMask(), platform::WindowStyle::borderless);
  EXPECT_TRUE(w->isVisible());
  // The frame equals the screen's frame, so the dimming covers the whole screen.
  EXPECT_EQ(w->frame(), required(screenForDisplayID(kPlain), "screen of display 3", {})->frame);
  ASSERT_TRUE(w->contentView()->layer());
  EXPECT_EQ(w->contentView()->layer()->backgroundColor, platform::Color::black());
  // After three brightness changes the title still matches a single window, so each change reuses
  // the window.
  EXPECT_EQ(sim::windowsTitled("Dimmer Overlay for Display 3").size(), 1u) << "one window per display";
}

TEST_F(OverlayTest, AMirrorTargetGetsNoWindow) {
  auto overlay = handOver(kCopy);
  ASSERT_TRUE(overlay);
  // A mirror target reports itself unavailable, and setting a value on it still opens no window.
  EXPECT_FALSE(overlay->isAvailable());
  overlay->setValue(Control::softwareBrightness, ControlInput(0.3f), Controller::Transition::instant);
  EXPECT_FALSE(findWindow(kCopy));
  EXPECT_FALSE(overlayWindow(kCopy));
  // The plain display is the contrast: the same hand-over there gives an available overlay.
  EXPECT_TRUE(handOver(kPlain)->isAvailable());
}

TEST_F(OverlayTest, RequestsRefitWindowsAndCloseThoseWithoutAScreen) {
  auto panel = handOver(kPanel);
  auto plain = handOver(kPlain);
  panel->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
  plain->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
  auto plainWindow = window(kPlain);
  ASSERT_TRUE(plainWindow);

  // The panel moves: its window follows at the request, before the pass.
  platform::ConfigurationRef config;
  ASSERT_EQ(platform::beginConfiguration(config), platform::GraphicsStatus::success);
  // The studio display is moved to the origin and the panel to x 2560, so the panel's screen frame
  // changes and its window must follow.
  platform::configureDisplayOrigin(config, kStudio, 0, 0);
  platform::configureDisplayOrigin(config, kPanel, 2560, 0);
  ASSERT_EQ(platform::completeConfiguration(config, platform::ConfigureOption::permanently),
            platform::GraphicsStatus::success);
  // The virtual clock is advanced so that the reconfiguration is delivered before the frames are
  // compared.
  advance(0.1);
  EXPECT_EQ(window(kPanel)->frame(), required(screenForDisplayID(kPanel), "screen of display 1", {})->frame);
  EXPECT_EQ(window(kPanel)->frame().origin.x, 2560);

  markLog();
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kPlain)));
  advance(0.1);
  EXPECT_TRUE(plainWindow->isClosed());
  EXPECT_TRUE(loggedContains("Destroying overlay for display 3 "));
  // Unplugging removes the display's entry from the overlay registry as well as closing its
  // window.
  EXPECT_EQ(overlayWindows().count(kPlain), 0u);
  const auto& closed = app->closedWindows;
  EXPECT_NE(std::find(closed.begin(), closed.end(), plainWindow), closed.end());
  // The panel's window, whose screen still exists, stays open.
  EXPECT_TRUE(findWindow(kPanel));
}

TEST_F(OverlayTest, FullPassDestroysEveryOverlayAndAllowingColoursAgainClearsTheDimming) {
  markLog();
  // With no overlay yet, destroyAllOverlays answers false and logs that none were found.
  EXPECT_FALSE(destroyAllOverlays());
  EXPECT_TRUE(loggedContains("No overlays were found to be destroyed "));

  auto plain = handOver(kPlain);
  plain->setValue(Control::softwareBrightness, ControlInput(0.4f), Controller::Transition::instant);
  auto w = window(kPlain);
  ASSERT_TRUE(w);
  setDisplayPref(kPlain, PrefKey::disableColorManipulation, platform::Value(false));
  display(kPlain)->setupControllers();
  // The alpha is zeroed before the window closes, so the closed window is not left dark.
  EXPECT_DOUBLE_EQ(w->contentView()->alphaValue(), 0.0) << "the dimming is cleared before the window goes";
  EXPECT_TRUE(w->isClosed());
  EXPECT_FALSE(overlayController(*display(kPlain)));
  EXPECT_TRUE(findColor(kPlain));

  // Handing over again opens a new window, which the full pass below must find and destroy.
  handOver(kPlain)->setValue(Control::softwareBrightness, ControlInput(0.4f), Controller::Transition::instant);
  ASSERT_TRUE(findWindow(kPlain));
  markLog();
  // With an overlay present the full pass answers true, logging each display it tries and then the
  // end of the pass.
  EXPECT_TRUE(destroyAllOverlays());
  EXPECT_TRUE(loggedContains("Attempting to destory overlay for display 3 "));
  EXPECT_TRUE(loggedContains("Destroyed all overlays "));
  EXPECT_FALSE(findWindow(kPlain));
}

}  // namespace
}  // namespace orvane_test
