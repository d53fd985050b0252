// The colour spaces of the simulated Mac: the extended transfer curve, colour
// creation and conversion, and the faults that make them fail.
#include <gtest/gtest.h>

#include "platform/graphics/color_space.h"
#include "platform/sim/color_spaces.h"
#include "support/fresh_machine.h"

namespace orvane_test {
namespace {

using platform::ColorSpaceName;
namespace sim = platform::sim;

// The fixture adds nothing to FreshMachine, so each test runs on the machine FreshMachine sets up.
class ColorSpaceTest : public FreshMachine {};

// Builds an opaque grey from two components, the level and then alpha 1.0, which is the count
// colorCreate accepts for a grey space. The result is whatever colorCreate returns, and it can be
// empty.
std::shared_ptr<const platform::GraphicsColor> gray(ColorSpaceName space, double level) {
  const double components[] = {level, 1.0};
  return platform::colorCreate(platform::colorSpaceCreateWithName(space), components);
}

TEST_F(ColorSpaceTest, LinearLevelsConvertAlongTheExtendedCurve) {
  struct Case {
    double linear, encoded;
  };
  // Each case pairs a linear level with its expected encoded level. The curve keeps 0 and 1 fixed,
  // rises steeply near zero (0.002 gives 0.02584) and continues past 1 (2.0 gives 1.353256). Below
  // zero it mirrors the positive side, so -0.5 keeps its sign.
  for (const Case& k : {Case{0.0, 0.0}, Case{0.002, 0.02584}, Case{0.5, 0.735357}, Case{1.0, 1.0},
                        Case{2.0, 1.353256}, Case{-0.5, -0.735357}}) {
    auto converted = platform::colorCreateCopyByMatchingToColorSpace(
        platform::colorSpaceCreateWithName(ColorSpaceName::extendedGray), gray(ColorSpaceName::extendedLinearGray, k.linear));
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->components().size(), 2u);
    EXPECT_NEAR(converted->components()[0], k.encoded, 1e-5) << k.linear;
    EXPECT_EQ(converted->components()[1], 1.0) << "alpha is kept";
    // Apart from any colour object, encodeTransfer followed by decodeTransfer must give back the
    // input to within 1e-12, negative and above-one levels included.
    EXPECT_NEAR(platform::decodeTransfer(platform::encodeTransfer(k.linear)), k.linear, 1e-12);
  }
  // Gray to RGB spreads the level over the three components.
  auto rgb = platform::colorCreateCopyByMatchingToColorSpace(
      platform::colorSpaceCreateWithName(ColorSpaceName::extendedLinearSRGB), gray(ColorSpaceName::extendedGray, 1.0));
  ASSERT_TRUE(rgb);
  // Level 1.0 decodes to exactly 1.0 linear, so all three channels are exactly 1 and alpha is
  // appended, giving four components.
  EXPECT_EQ(rgb->components(), (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
}

TEST_F(ColorSpaceTest, FaultsMakeEachStepFail) {
  const double wrongCount[] = {0.5};
  // A grey colour needs both the level and alpha, so a single component gets an empty result.
  EXPECT_FALSE(platform::colorCreate(platform::colorSpaceCreateWithName(ColorSpaceName::extendedGray), wrongCount));
  sim::ColorSpaceFaults faults;
  faults.unavailable = {ColorSpaceName::extendedSRGB};
  // Setting faults replaces the whole set, which is why faults is reset to {} before each new
  // switch; otherwise the earlier switch would stay on.
  sim::setColorSpaceFaults(faults);
  EXPECT_FALSE(platform::colorSpaceCreateWithName(ColorSpaceName::extendedSRGB));
  // The unavailable list blocks only named lookups of the listed spaces; the device RGB space is
  // still created.
  EXPECT_TRUE(platform::colorSpaceCreateDeviceRGB());
  faults = {};
  faults.failConversion = true;
  sim::setColorSpaceFaults(faults);
  // The target space is created while failConversion is on, which shows that the switch leaves
  // space creation alone and fails only the matching.
  auto target = platform::colorSpaceCreateWithName(ColorSpaceName::extendedGray);
  EXPECT_FALSE(platform::colorCreateCopyByMatchingToColorSpace(target, gray(ColorSpaceName::extendedLinearGray, 2)));
  faults = {};
  faults.noComponents = true;
  sim::setColorSpaceFaults(faults);
  auto converted = platform::colorCreateCopyByMatchingToColorSpace(target, gray(ColorSpaceName::extendedLinearGray, 2));
  ASSERT_TRUE(converted);
  // With noComponents, matching still returns a colour, but its component list is empty, so a null
  // check alone does not catch this case.
  EXPECT_TRUE(converted->components().empty());
  // A fresh machine has none of them.
  startMachine();
  EXPECT_TRUE(platform::colorSpaceCreateWithName(ColorSpaceName::extendedSRGB));
}

}  // namespace
}  // namespace orvane_test
