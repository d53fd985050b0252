// The contrast, gamma and night-shift keys: which contrast moves, displays
// without the control, and night shift that is off.
#include <gtest/gtest.h>

#include "keyboard/keyboard_steps_fixture.h"
#include "keyboard/shortcut_name.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

// One row of the contrast key table: two settings, the step size, and the expected outcome on the
// colour tables and on the monitor's bus.
struct ContrastCase {
  const char* what;
  bool preferSoftware;
  bool colorTables;  // the display may use its gamma tables (it has the colour-table contrast)
  bool fine;
  // True when the app's colour-table contrast value changes; it can only change when that
  // controller exists.
  bool tablesMove;
  std::vector<int> monitorContrast;  // Set VCP 0x12 on the bus, each value twice (the write cycles)
};

class ContrastKeyTest : public KeyboardStepsTest, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(ContrastKeyTest, PicksTheColourTablesOnlyWhenPreferredAndPresent) {
  const ContrastCase& c = GetParam();
  launch();
  setDisplayBool(kNorth, PrefKey::preferSoftwareContrastControl, c.preferSoftware);
  setDisplayBool(kNorth, PrefKey::disableColorManipulation, !c.colorTables);
  // Controllers are rebuilt after the two settings change. The ASSERT then confirms that the
  // colour-table contrast controller exists exactly when colorTables is set.
  display(kNorth)->setupControllers();
  advance(1.0);
  ASSERT_EQ(findController(kNorth, Control::contrast) != nullptr, c.colorTables);
  pointAt(kNorth);
  const auto tables = value(kNorth, Control::contrast);
  // Bus length before the press, so setsOnBus returns only the contrast writes made by this step.
  const auto bus = platform::sim::i2cTraceOf(kNorth).size();
  keyboard().changeContrast(StepDirection::up, c.fine ? StepSize::fine : StepSize::normal);
  advance(1.0);
  EXPECT_EQ(value(kNorth, Control::contrast) != tables, c.tablesMove);
  EXPECT_EQ(setsOnBus(kNorth, 0x12, bus), c.monitorContrast);
}

// The monitor's contrast starts at 0.75: a fine step up is 0.765625, a normal one 0.8125.
const ContrastCase kContrastCases[] = {
    {"preferred and present: the colour tables", true, true, false, true, {}},
    {"not preferred: the monitor's own, finely", false, true, true, false, {77, 77}},
    {"preferred but absent: the monitor's own", true, false, false, false, {81, 81}},
};
// Names the instances case0, case1 and case2 from their index in kContrastCases.
INSTANTIATE_TEST_SUITE_P(Choices, ContrastKeyTest, ::testing::ValuesIn(kContrastCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(KeyboardStepsTest, GammaKeySkipsATargetWithoutGammaAndStepsTheOthers) {
  launch();
  targetAll();
  // Three displays opt out of keyboard control, and the panel loses its gamma controller. The
  // gamma step must skip the panel without stopping before the north display.
  for (std::uint32_t id : {kSouth, kPlain, kTwinA}) setDisplayBool(id, PrefKey::disableKeyboardControl, true);
  setDisplayBool(kPanel, PrefKey::disableColorManipulation, true);  // an overlay: no gamma
  display(kPanel)->setupControllers();
  advance(1.0);
  ASSERT_FALSE(findController(kPanel, Control::gamma));
  const auto before = systemDisplay(kNorth).gamma;
  keyboard().changeGamma(StepDirection::up);
  advance(1.0);
  // The north display's gamma value goes above 0, and its system gamma red channel changes from
  // the value read before the press.
  EXPECT_GT(valueOf(kNorth, Control::gamma), 0.0f);
  EXPECT_NE(systemDisplay(kNorth).gamma.red, before.red);
}

TEST_F(KeyboardStepsTest, NightShiftKeyEndsTheHoldWhileNightShiftIsOff) {
  launch();
  // Binds keycode 122 to blueLightUp. Holding it while night shift is off starts no hold, sets no
  // current command and leaves strength at 0.5.
  platform::GlobalShortcuts::setShortcut("blueLightUp", platform::Shortcut{122, 0});  // F1
  platform::sim::keyDown(122);
  advance(0.5);
  EXPECT_FALSE(keyboard().isHold);
  EXPECT_EQ(keyboard().currentCommand, orvane::ShortcutName::none);
  EXPECT_FALSE(platform::sim::nightShiftState().enabled);
  EXPECT_DOUBLE_EQ(platform::sim::nightShiftState().strength, 0.5);
  platform::sim::keyUp(122);

  // Once night shift is turned on outside the app, a single press of the same key raises the
  // strength above 0.5.
  platform::sim::setNightShiftFromOutside(true);
  advance(2.0);
  platform::sim::pressKey(122);
  advance(0.1);
  EXPECT_GT(platform::sim::nightShiftState().strength, 0.5);
}

TEST_F(KeyboardStepsTest, AsleepThePictureKeysLeaveTheHoldToTheRepeatLoopWhileBrightnessEndsIt) {
  launch();
  pointAt(kNorth);
  // While asleep, contrast, gamma and temperature steps leave isHold as it is. changeVolume
  // returns false and clears it, and changeBrightness also clears it.
  orvane::app->isSleep = true;
  auto& k = keyboard();
  k.isHold = true;
  k.changeContrast(StepDirection::up, StepSize::normal);
  k.changeGamma(StepDirection::up);
  k.changeTemperature(StepDirection::up);
  EXPECT_TRUE(k.isHold);
  EXPECT_FALSE(k.changeVolume(StepDirection::up, StepSize::normal, FeedbackSound::now));
  EXPECT_FALSE(k.isHold);
  k.isHold = true;
  k.changeBrightness(StepDirection::up, StepSize::normal, BuiltInOnly::no, AllDisplays::no);
  EXPECT_FALSE(k.isHold);
  advance(1.0);
  // None of the asleep steps moved a value: hardware contrast stays 0.75, gamma stays 0 and
  // combined brightness stays 1.
  EXPECT_EQ(value(kNorth, Control::hardwareContrast), 0.75f);
  EXPECT_EQ(value(kNorth, Control::gamma), 0.0f);
  EXPECT_EQ(value(kNorth, Control::combinedBrightness), 1.0f);
}

}  // namespace
}  // namespace orvane_test
