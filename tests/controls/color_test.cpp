// The gamma-table colour controller on the controls fixture Mac: the table
// pipeline, the integrity check and the interference alert, the neutral
// release, the table length, the upscale peak, foreign original tables and the
// enforcer window.
#include <gtest/gtest.h>

#include "controls/controls_fixture.h"
#include "platform/graphics/color_space.h"
#include "platform/graphics/display_settings.h"
#include "platform/sim/color_spaces.h"
#include "platform/widgets/layer.h"
#include "support/lookups.h"
#include "support/recorded.h"

using namespace orvane;
namespace sim = platform::sim;

namespace orvane_test {
namespace {

// A ramp whose entries 64 and 192 are exactly 0.25 and 0.75, peaking at 1.
std::vector<float> quarterRamp() {
  std::vector<float> t(256);
  // Dividing by 256 rather than 255 makes entry 64 exactly 0.25 and entry 192 exactly 0.75.
  for (std::size_t i = 0; i < 255; ++i) t[i] = static_cast<float>(i) / 256.0f;
  // Otherwise the last entry would be 255/256; forcing it to 1 keeps the ramp's peak at 1.
  t[255] = 1.0f;
  return t;
}

class ColorTest : public ControlsTest {
 protected:
  // Sets every control in the controller's list to its neutral value at once, so each case starts
  // from the original tables.
  void setNeutral(Color& c) {
    for (Control control : Color::controlList())
      c.setValue(control, ControlInput(c.recordOf(control).neutralValue.value()), Controller::Transition::instant);
  }
};

TEST_F(ColorTest, PipelineMapsTheOriginalTables) {
  launch();
  auto c = color(kPlain);
  ASSERT_TRUE(c);
  // The display's profile brings these tables; the controller takes them as its originals.
  const auto ramp = quarterRamp();
  // Written as another program would, then read as the originals; every table checked below is
  // derived from this ramp.
  ASSERT_TRUE(sim::writeForeignGammaTables(kPlain, {ramp, ramp, ramp}));
  c->readOriginalTables();
  struct Case {
    const char* name;
    std::vector<std::pair<Control, float>> set;  // in this order
    std::size_t index;
    float r, g, b;
  };
  // At entry 64 (0.25), temperature +0.5 keeps red, scales green by 0.75 to 0.1875 and blue by 0.5
  // to 0.125, and -0.5 swaps red and blue. Contrast 0.9 pushes away from the middle by 1.9 times:
  // 0.5 + (0.25 - 0.5) × 1.9 = 0.025, and 0.75 gives 0.975.
  const Case cases[] = {
      {"temperature +0.5", {{Control::temperature, 0.5f}}, 64, 0.25f, 0.1875f, 0.125f},
      {"temperature +0.5", {{Control::temperature, 0.5f}}, 192, 0.75f, 0.5625f, 0.375f},
      {"temperature -0.5", {{Control::temperature, -0.5f}}, 64, 0.125f, 0.1875f, 0.25f},
      {"contrast 0.9", {{Control::contrast, 0.9f}}, 64, 0.025f, 0.025f, 0.025f},
      {"contrast 0.9", {{Control::contrast, 0.9f}}, 192, 0.975f, 0.975f, 0.975f},
      {"gain -1, brightness 0.5", {{Control::softwareBrightness, 0.5f}, {Control::gain, -1.0f}}, 192, 0, 0, 0},
      {"gamma 0.8", {{Control::gamma, 0.8f}}, 64, 0.4629f, 0.4629f, 0.4629f},
      {"red gamma 0.8", {{Control::rGamma, 0.8f}}, 64, 0.4629f, 0.25f, 0.25f},
      // Gamma over a channel dimmed to black: finite zeros.
      {"gamma 0.5, brightness 0", {{Control::gamma, 0.5f}, {Control::softwareBrightness, 0.0f}}, 192, 0, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " at " + std::to_string(k.index));
    // The peak check confirms the neutral values gave back the ramp before this case's settings
    // are applied.
    setNeutral(*c);
    ASSERT_NEAR(tablesPeak(tables(kPlain)), 1.0f, 1e-6f);
    for (auto& [control, v] : k.set) c->setValue(control, ControlInput(v), Controller::Transition::instant);
    const auto t = tables(kPlain);
    ASSERT_TRUE(tablesFinite(t));
    EXPECT_NEAR(t.red[k.index], k.r, 1e-4f);
    EXPECT_NEAR(t.green[k.index], k.g, 1e-4f);
    EXPECT_NEAR(t.blue[k.index], k.b, 1e-4f);
    // An all-black case must be zero across the whole table, not just at the sampled index.
    if (k.r == 0 && k.g == 0 && k.b == 0) {
      EXPECT_EQ(tablesPeak(t), 0.0f) << "black everywhere";
    }
    // The controller's own red table must stay finite too, not only what reached the display.
    for (float v : c->red.current) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST_F(ColorTest, IntegrityFailsOnlyWhenAllThreeChannelsMovedAtOneIndex) {
  launch();
  auto c = color(kPlain);
  // A brightness of 0.5 gives the controller tables of its own to start from.
  c->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
  struct Case {
    const char* name;
    std::vector<int> channels;  // moved channels
    std::size_t from, to;       // moved indices
    float by;
    bool intact;
  };
  // The check fails only when red, green and blue all moved at the same index beyond its
  // tolerance: 0.015 everywhere passes, 0.03 at one index fails.
  const Case cases[] = {
      {"one channel everywhere", {0}, 0, 256, 0.1f, true},
      {"two channels everywhere", {0, 1}, 0, 256, 0.1f, true},
      {"three channels at one index", {0, 1, 2}, 100, 101, 0.03f, false},
      {"three channels within tolerance", {0, 1, 2}, 0, 256, 0.015f, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case copies the controller's current tables, moves the chosen channels over the chosen
    // indices and writes the result from outside.
    std::vector<float> live[3] = {c->red.current, c->green.current, c->blue.current};
    for (int ch : k.channels)
      for (std::size_t i = k.from; i < k.to; ++i) live[ch][i] += k.by;
    ASSERT_TRUE(sim::writeForeignGammaTables(kPlain, {live[0], live[1], live[2]}));
    EXPECT_EQ(c->checkIntegrity(), k.intact);
  }
}

TEST_F(ColorTest, RepeatedInterferenceIsRepairedAndAlertedOnceBetweenPasses) {
  launch();
  auto c = color(kPlain);
  // A flat 0.9 table, unlike anything the controller writes at these levels.
  const std::vector<float> foreign(256, 0.9f);
  float level = 0.5f;
  // Each round overwrites the tables from outside and then sets a new level; that set finds the
  // foreign tables and writes the controller's own over them.
  auto interfere = [&] {
    ASSERT_TRUE(sim::writeForeignGammaTables(kPlain, {foreign, foreign, foreign}));
    level += 0.01f;
    c->setValue(Control::softwareBrightness, ControlInput(level), Controller::Transition::instant);
    // Repaired: the tables are this controller's again.
    EXPECT_NEAR(tablesPeak(tables(kPlain)), level, 1e-5f);
    EXPECT_EQ(systemDisplay(kPlain).gammaWriter, sim::GammaWriter::system);
  };
  c->setValue(Control::softwareBrightness, ControlInput(level), Controller::Transition::instant);
  // The alert's answer is queued before the alert can appear, pressing its first and only button.
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(0));
  for (int i = 1; i <= 4; ++i) {
    interfere();
    // Detections one and two pass silently; the third raises the alert and the fourth adds none.
    EXPECT_EQ(sim::alertsShown().size(), i < 3 ? 0u : 1u) << "detection " << i;
  }
  const auto alert = firstRecorded(sim::alertsShown(), "the alerts shown");
  EXPECT_EQ(alert.style, platform::AlertStyle::critical);
  EXPECT_EQ(alert.messageText, "Detected some interference...");
  EXPECT_EQ(alert.informativeText,
            "An other app repeatedly altered screen colors or brightness - this clashes with what Orvane is doing.\n\n"
            "You should exit the other app or enable `Colortable compatibiltiy mode` under Settings(⚙)/Advanced to "
            "fix this!");
  EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
  EXPECT_TRUE(loggedContains("Something is wrong with the color table, probably a third party interference "));

  // A reconfiguration pass starts the count again.
  forcedPass();
  // The controller is fetched again after the pass, which may have set up a new one.
  c = color(kPlain);
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(0));
  for (int i = 1; i <= 3; ++i) interfere();
  // Three more detections raise a second alert, so the count restarted with the pass.
  EXPECT_EQ(sim::alertsShown().size(), 2u);
}

TEST_F(ColorTest, NeutralValuesGiveTheTablesBackAsTheDisplayNeedsThem) {
  launch();
  EXPECT_EQ(systemDisplay(kPlain).systemGammaWrites, 0) << "neutral tables never written are left alone";
  struct Case {
    const char* name;
    bool hdrMode;
    sim::GammaWriter writerAfter;
  };
  for (const Case& k : {Case{"plain monitor: the originals written back", false, sim::GammaWriter::system},
                        Case{"HDR mode: the system's tables back", true, sim::GammaWriter::colorSync}}) {
    SCOPED_TRACE(k.name);
    // HDR mode is switched on the same monitor before each case fetches the controller.
    ASSERT_EQ(platform::setDisplayHDREnabled(kPlain, k.hdrMode), platform::GraphicsStatus::success);
    auto c = color(kPlain);
    c->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
    ASSERT_NEAR(tablesPeak(tables(kPlain)), 0.5f, 1e-5f);
    // Back at neutral: without HDR the system writer puts the originals back and untouched stays
    // false; in HDR the tables go back to the colorSync writer and untouched becomes true.
    c->setValue(Control::softwareBrightness, ControlInput(1.0f), Controller::Transition::instant);
    EXPECT_NEAR(tablesPeak(tables(kPlain)), 1.0f, 1e-5f);
    EXPECT_EQ(systemDisplay(kPlain).gammaWriter, k.writerAfter);
    EXPECT_EQ(c->untouched, k.hdrMode);
  }
}

TEST_F(ColorTest, TablesAreWrittenWithTheLengthOfTheLatestRead) {
  launch();
  auto c = color(kPlain);
  ASSERT_EQ(c->colorTableSampleCount, 256u);
  // The system now reports another count: the integrity check gives up and passes.
  ASSERT_TRUE(sim::forceGammaSampleCount(kPlain, 128));
  markLog();
  c->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
  EXPECT_TRUE(loggedContains("Colortable integrity check aborted due to erroneous sample count "));
  // A re-read takes the new length: the first 128 entries span the display's whole ramp.
  c->resetColorTable(true);
  EXPECT_EQ(c->colorTableSampleCount, 128u);
  c->setValue(Control::softwareBrightness, ControlInput(0.6f), Controller::Transition::instant);
  auto t = tables(kPlain);
  // With 128 entries read from the 256-long ramp, the last entry read is 127/255; at 0.6 it
  // becomes about 0.2988, and that is what reaches the display's entry 255.
  EXPECT_NEAR(t.red[255], 0.6f * 127.0f / 255.0f, 1e-5f);
  EXPECT_NEAR(t.red[0], 0.0f, 1e-6f);

  // A read that reports no entries: nothing is written, and the write says so.
  ASSERT_TRUE(sim::forceGammaSampleCount(kPlain, 0));
  c->resetColorTable(true);
  const auto writes = systemDisplay(kPlain).systemGammaWrites;
  const auto before = tables(kPlain);
  markLog();
  c->setValue(Control::softwareBrightness, ControlInput(0.4f), Controller::Transition::instant);
  // With no entries writeTables reports false, and the write count and red table stay as they
  // were.
  EXPECT_FALSE(c->writeTables());
  EXPECT_EQ(systemDisplay(kPlain).systemGammaWrites, writes);
  EXPECT_EQ(tables(kPlain).red, before.red);
  EXPECT_TRUE(loggedContains("Color table of display 3 not written: the last read of the display's tables "
                             "reported no entries"));

  // The next read with the full length is used again.
  ASSERT_TRUE(sim::forceGammaSampleCount(kPlain, std::nullopt));
  c->resetColorTable(true);
  EXPECT_EQ(c->colorTableSampleCount, 256u);
  c->setValue(Control::softwareBrightness, ControlInput(0.7f), Controller::Transition::instant);
  EXPECT_TRUE(c->writeTables());
  t = tables(kPlain);
  // Back at 256 entries, entry 255 is the full 0.7 and entry 128 is 0.7 × 128/255, about 0.3514.
  EXPECT_NEAR(t.red[255], 0.7f, 1e-5f);
  EXPECT_NEAR(t.red[128], 0.7f * 128.0f / 255.0f, 1e-5f);
}

TEST_F(ColorTest, UpscalePeakFollowsTheHeadroomWithItsFallbacks) {
  launch();
  ASSERT_TRUE(sim::setExtendedDynamicRange(kStudio, 2.0, 16.0, 1.0));
  ASSERT_TRUE(sim::setExtendedDynamicRange(kPlain, 2.0, 2.0, 1.0));
  advance(1.0);
  struct Case {
    const char* name;
    std::uint32_t display;
    std::optional<float> override;
    bool failConversion, floorSetting, ignoreOverride;
    float expected;
  };
  // The expected peak for a headroom of 2.0, put through the platform's transfer encoding.
  const float encoded = static_cast<float>(platform::encodeTransfer(2.0));
  // The Studio display's potential of 16 is XDR-class, yet its 1.05 override comes back as is
  // under the floor rule. An override of exactly 1, or one asked to be ignored, falls back to the
  // converted headroom, and a failed conversion falls back to the formulas.
  const Case cases[] = {
      {"converted headroom", kPlain, std::nullopt, false, false, false, encoded},
      {"override 1.05 as is", kStudio, 1.05f, false, true, false, 1.05f},
      {"override of exactly 1 ignored", kPlain, 1.0f, false, false, false, encoded},
      {"override ignored on request", kPlain, 1.5f, false, false, true, encoded},
      {"fallback formula", kPlain, std::nullopt, true, false, false, -0.04f + 0.8f + 0.61f},
      {"Apple fallback formula", kStudio, std::nullopt, true, false, false, -0.026f + 0.5f + 0.7171199f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.override)
      setDisplayPref(k.display, PrefKey::upscalePeakOverride, platform::Value(*k.override));
    else
      prefs().remove(display(k.display)->prefsKey(PrefKey::upscalePeakOverride));
    setAppPref(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded, platform::Value(k.floorSetting));
    sim::ColorSpaceFaults faults;
    faults.failConversion = k.failConversion;
    // The fault setting is replaced for every case and cleared after the loop.
    sim::setColorSpaceFaults(faults);
    EXPECT_NEAR(color(k.display)->upscalePeak(k.ignoreOverride), k.expected, 1e-4f);
  }
  // An XDR-class display (a potential headroom above 7) under the floor rule
  // gets at least 1.1; a headroom of exactly 7 is not XDR-class.
  sim::setColorSpaceFaults({});
  prefs().remove(display(kStudio)->prefsKey(PrefKey::upscalePeakOverride));
  setAppPref(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded, platform::Value(true));
  // Potentials of 16 and 7.5 lift the peak to the 1.1 floor; 7.0 leaves it at 1.
  for (auto [potential, peak] : {std::pair{16.0, 1.1f}, {7.5, 1.1f}, {7.0, 1.0f}}) {
    ASSERT_TRUE(sim::setExtendedDynamicRange(kStudio, 1.0, potential, 1.0));
    // As after the first settings, virtual time runs a second before the peak is read.
    advance(1.0);
    EXPECT_FLOAT_EQ(color(kStudio)->upscalePeak(false), peak) << potential;
  }
}

// Original tables peaking above 1.01 are another program's: a new controller
// puts the system's own tables back first. At 1.01 itself they are taken as
// they are.
TEST_F(ColorTest, OriginalTablesPeakingAbove1_01AreReplacedByTheSystemsOwn) {
  launch();
  struct Case {
    float peak;
    bool restored;
  };
  for (const Case& k : {Case{1.01f, false}, Case{1.02f, true}}) {
    SCOPED_TRACE(k.peak);
    std::vector<float> ramp(256);
    // Scaled so the ramp peaks at k.peak: 1.01 sits at the limit and 1.02 lies above it.
    for (std::size_t i = 0; i < 255; ++i) ramp[i] = k.peak * static_cast<float>(i) / 255.0f;
    ramp[255] = k.peak;
    ASSERT_TRUE(sim::writeForeignGammaTables(kPlain, {ramp, ramp, ramp}));
    markLog();
    // A new controller is made directly, so it reads these tables as its originals.
    auto made = Color::make(display(kPlain));
    EXPECT_EQ(loggedContains("Inappropriate color table peak found for original color table - restoring default settings"),
              k.restored);
    // When replaced, the display peaks at the system's 1; otherwise the foreign peak stays.
    EXPECT_FLOAT_EQ(tablesPeak(tables(kPlain)), k.restored ? 1.0f : k.peak);
  }
}

TEST_F(ColorTest, KeyboardStepInUpscaleModeStopsAtOne) {
  launch();
  auto c = color(kPlain);
  setDisplayPref(kPlain, PrefKey::upscalePeakOverride, platform::Value(1.6f));
  // isHDRUpscale is set by hand and refresh makes the record follow it: the maximum becomes the
  // 1.6 override and the slider snaps at 1, labelled Neutral.
  c->isHDRUpscale = true;
  c->refresh();
  ASSERT_FLOAT_EQ(c->recordOf(Control::softwareBrightness).maxValue.value(), 1.6f);
  EXPECT_EQ(c->recordOf(Control::softwareBrightness).slider->snapTo, (std::map<std::string, float>{{"Neutral", 1.0f}}));
  c->setValue(Control::softwareBrightness, ControlInput(1.02f), Controller::Transition::instant);
  // From 1.02 the first down step stops at the neutral 1.0; the next goes a full step to 0.9.
  EXPECT_TRUE(c->stepValue(Control::softwareBrightness, Controller::StepDirection::down, Controller::StepSize::normal, Controller::StepFeedback::silent));
  EXPECT_FLOAT_EQ(*c->floatValue(Control::softwareBrightness), 1.0f);
  EXPECT_TRUE(c->stepValue(Control::softwareBrightness, Controller::StepDirection::down, Controller::StepSize::normal, Controller::StepFeedback::silent));
  EXPECT_NEAR(*c->floatValue(Control::softwareBrightness), 0.9f, 1e-6f);
  // Without upscaling the ordinary step runs.
  c->isHDRUpscale = false;
  c->refresh();
  c->setValue(Control::softwareBrightness, ControlInput(0.5f), Controller::Transition::instant);
  // Without upscaling, a normal step up from 0.5 adds 0.0625 and gives 0.5625.
  c->stepValue(Control::softwareBrightness, Controller::StepDirection::up, Controller::StepSize::normal, Controller::StepFeedback::silent);
  EXPECT_FLOAT_EQ(*c->floatValue(Control::softwareBrightness), 0.5625f);
}

TEST_F(ColorTest, EnforcerWindowIsPlacedAndNudgedAndCarriesTheLayerInHDR) {
  launch();
  auto windows = sim::windowsTitled("Color Enforcer Window");
  std::shared_ptr<platform::Window> w;
  // Closed windows with the same title are skipped; the last open one is kept.
  for (auto& candidate : windows)
    if (!candidate->isClosed()) w = candidate;
  ASSERT_TRUE(w);
  EXPECT_EQ(w->level, 1000);
  EXPECT_TRUE(w->ignoresMouseEvents);
  EXPECT_EQ(w->collectionBehavior, 17u);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->contentView()->layer()) << "no display needs the EDR layer";
  auto c = color(kPlain);
  std::vector<double> alphas;
  // The window's alpha alternates between 0.006 and 0.003 with each table write at 0.5, 0.6 and
  // 0.7.
  for (float v : {0.5f, 0.6f, 0.7f}) {
    c->setValue(Control::softwareBrightness, ControlInput(v), Controller::Transition::instant);
    alphas.push_back(w->alphaValue());
  }
  EXPECT_EQ(alphas, (std::vector<double>{0.006, 0.003, 0.006}));
  // On the plain monitor, left of the desktop: flipped within the desktop's height of 1440.
  EXPECT_EQ(w->frame().origin.x, -1920);
  EXPECT_EQ(w->frame().origin.y, 360);

  // A non-Apple display in HDR mode: the window made for the new display set carries the layer.
  ASSERT_EQ(platform::setDisplayHDREnabled(kPlain, true), platform::GraphicsStatus::success);
  // The pass builds a new enforcer window for the new display set and closes the old one.
  forcedPass();
  auto fresh = colorEnforcerWindow();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, w);
  EXPECT_TRUE(w->isClosed());
  // The cast is null when the content view's layer is not a Metal layer, which fails the assert
  // below.
  auto layer = std::dynamic_pointer_cast<platform::MetalLayer>(fresh->contentView()->layer());
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->wantsExtendedDynamicRangeContent);
  EXPECT_EQ(layer->pixelFormat, "rgba16Float");
  EXPECT_EQ(layer->colorspace, "kCGColorSpaceExtendedLinearSRGB");
  EXPECT_EQ(layer->backgroundColor, platform::Color::black());
  EXPECT_EQ(layer->backgroundColorspace, "kCGColorSpaceExtendedSRGB");
}

}  // namespace
}  // namespace orvane_test
