#include <gtest/gtest.h>

#include "base/prefs.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_symbol_image.h"
#include "ui_fixture.h"

using namespace orvane;
using platform::SymbolRenderingMode;

namespace {

class SymbolImages : public orvane_test::UiTest {};

struct ModeCase {
  GUI::SymbolMode mode;
  std::optional<PrefKey> setting;  // set to true first
  SymbolRenderingMode expected;
};

TEST_F(SymbolImages, FromMacOS13TheModeChoosesTheConfiguration) {
  setSystem(13);
  const std::vector<ModeCase> cases = {
      {GUI::SymbolMode::pane, std::nullopt, SymbolRenderingMode::monochrome},
      {GUI::SymbolMode::menuItem, std::nullopt, SymbolRenderingMode::monochrome},
      {GUI::SymbolMode::menuItem, PrefKey::isHierarchicalRendering, SymbolRenderingMode::hierarchical},
      {GUI::SymbolMode::menuHeader, std::nullopt, SymbolRenderingMode::hierarchical},
      {GUI::SymbolMode::menuHeader, PrefKey::disableHeaderHierarchicalRendering, SymbolRenderingMode::monochrome},
      {GUI::SymbolMode::monochrome, PrefKey::isHierarchicalRendering, SymbolRenderingMode::monochrome},
      {GUI::SymbolMode::hierarchical, std::nullopt, SymbolRenderingMode::hierarchical},
  };
  for (const auto& c : cases) {
    prefs().remove("isHierarchicalRendering");
    prefs().remove("disableHeaderHierarchicalRendering");
    if (c.setting) prefs().set(prefsKey(*c.setting), true);
    auto image = GUI::symbolImage("sun.max", "Brightness", c.mode);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isSymbol);
    EXPECT_EQ(image->accessibilityDescription, "Brightness");
    ASSERT_TRUE(image->symbolConfiguration);
    EXPECT_EQ(image->symbolConfiguration->mode, c.expected) << static_cast<int>(c.mode);
  }
  // Mode 5: multicolour, then the palette.
  const std::vector<platform::Color> palette = {platform::Color::white(), platform::Color{1, 0, 0, 1}};
  auto colored = GUI::symbolImage("power", "", GUI::SymbolMode::multicolor, palette);
  ASSERT_TRUE(colored && colored->symbolConfiguration);
  EXPECT_EQ(colored->symbolConfiguration->paletteColors, palette);
  // A symbol the system lacks gives none, in every mode.
  EXPECT_FALSE(GUI::symbolImage("no.such.symbol"));
  EXPECT_FALSE(GUI::symbolImage("no.such.symbol", "", GUI::SymbolMode::multicolor, palette));
}

TEST_F(SymbolImages, OnMacOS11And12ThePlainSymbolIsUsed) {
  setSystem(12);
  prefs().set("isHierarchicalRendering", true);
  auto image = GUI::symbolImage("sun.max", "", GUI::SymbolMode::menuItem);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->isSymbol);
  EXPECT_FALSE(image->symbolConfiguration);
  EXPECT_FALSE(GUI::symbolImage("no.such.symbol"));
}

TEST_F(SymbolImages, BeforeMacOS11TheAppsImageIsScaledIntoASquare) {
  setSystem(10, 15);
  // A 20 x 20 image at size 13: scale min(15/20, 12/20) = 0.6, centred in a square of 15.
  markLog();
  auto image = GUI::symbolImage("power.circle");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->name, "power_circle");
  EXPECT_FALSE(image->isSymbol);
  EXPECT_EQ(image->size, (platform::Size{12, 12}));
  EXPECT_EQ(image->alignmentRect, platform::makeRect(-1.5, -1.5, 15, 15));
  EXPECT_TRUE(loggedContains("Image found power.circle with calculated size of (12.0, 12.0)"));
  // The catalogue keeps its own size: the image is a copy.
  EXPECT_EQ(platform::imageNamed("power_circle")->size, (platform::Size{20, 20}));

  // A wide image is bounded by its long side; padding widens the square.
  auto wide = GUI::symbolImage("display.2", "", GUI::SymbolMode::pane, {}, 16, 4);
  ASSERT_TRUE(wide);
  EXPECT_DOUBLE_EQ(wide->size.width, 18);  // min(18/26, 15/20) = 18/26
  EXPECT_EQ(wide->alignmentRect->size, (platform::Size{20, 20}));
  // Menu items take the legacy menu size.
  EXPECT_EQ(GUI::symbolImage("power.circle", "", GUI::SymbolMode::menuItem)->size, (platform::Size{15, 15}));

  // A missing image is logged and stands in as the dashed circle one point under the system font.
  markLog();
  auto missing = GUI::symbolImage("no.such.symbol");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->name, "circle_dashed");
  EXPECT_EQ(missing->size, (platform::Size{12, 12}));
  EXPECT_TRUE(loggedContains("Missing image no.such.symbol"));
  EXPECT_FALSE(GUI::symbolImage(""));
  // Without the placeholder either, there is no image.
  platform::loadAssetCatalog("");
  EXPECT_FALSE(GUI::symbolImage("power.circle"));
}

struct PowerCase {
  int major;
  bool on;
  GUI::PowerIconStyle style;
  const char* expected;
};

TEST_F(SymbolImages, ThePowerImageFollowsTheSystemStateAndStyle) {
  using enum GUI::PowerIconStyle;
  const std::vector<PowerCase> cases = {
      {12, true, circle, "power.circle.fill"}, {12, false, circle, "power.circle"},
      {14, true, plain, "power"},              {12, false, plain, "power.dotted"},
      {11, true, circle, "i.circle.fill"},     {11, false, circle, "i.circle"},
      {10, true, plain, "togglepower"},        {11, false, plain, "togglepower"},
  };
  for (const auto& c : cases) {
    setSystem(c.major);
    EXPECT_EQ(GUI::powerIconName(c.on, c.style), c.expected) << c.major << " " << c.on;
    // Every name resolves to an image on that system.
    EXPECT_TRUE(GUI::symbolImage(c.expected) || platform::imageNamed(c.expected)) << c.expected;
  }
}

}  // namespace
