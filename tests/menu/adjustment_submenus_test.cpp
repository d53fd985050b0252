// A display's "Image Adjustments" and "DDC Control" submenus: the sliders the
// entry does not show already, the HDR warning, the power and backlight
// commands, and the quick configuration of the DDC scales and neutral values.
#include <gtest/gtest.h>

#include "menu/adjustment_submenus.h"
#include "menu_fixture.h"
#include "platform/graphics/display_settings.h"
#include "platform/sim/graphics.h"
#include "support/recorded.h"

namespace orvane_test {
namespace {

using orvane::Control;
using orvane::PrefKey;
using Strings = std::vector<std::string>;

class AdjustmentSubmenus : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    launchApp();
  }
  // The display's image-adjustment submenu for the shown controls, as read; empty without one.
  static Strings imageAdjustments(std::uint32_t id, const std::vector<Control>& shown = {}) {
    auto item = orvane::makeImageAdjustmentsSubmenu(display(id), shown);
    if (!item) return {};
    EXPECT_EQ(item->title, "Image Adjustments");
    return shape(*submenuOf(item), display(id));
  }
  // The display's DDC submenu for the shown controls; null without one.
  static std::shared_ptr<platform::Menu> findDDCMenu(std::uint32_t id, const std::vector<Control>& shown = {}) {
    auto item = orvane::makeDDCSubmenu(display(id), shown);
    if (!item) return nullptr;
    EXPECT_EQ(item->title, "DDC Control");
    EXPECT_FALSE(item->action);
    return item->submenu();
  }
  static std::shared_ptr<platform::Menu> ddcMenu(std::uint32_t id, const std::vector<Control>& shown = {},
                                                 const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return required(findDDCMenu(id, shown), "DDC submenu of display " + std::to_string(id), {}, file, line);
  }
  static Strings ddcShape(std::uint32_t id, const std::vector<Control>& shown = {}) {
    auto menu = findDDCMenu(id, shown);
    return menu ? shape(*menu, display(id)) : Strings{};
  }
  // The items of the DDC submenu's quick-configuration menu.
  static std::vector<std::shared_ptr<platform::MenuItem>> quickConfig(std::uint32_t id) {
    return submenuOf(itemTitled(ddcMenu(id), "DDC Sliders Quick Config"))->items();
  }
  // The quick-configuration choices that are on, as "section > title".
  static Strings choicesOn(std::uint32_t id) {
    Strings out;
    std::string section;
    for (auto& item : quickConfig(id)) {
      if (item->attributedTitle && item->attributedTitle->font && item->attributedTitle->font->pointSize == 13)
        section = item->displayedTitle();
      if (item->action && item->state == platform::ControlState::on) out.push_back(section + " > " + item->title);
    }
    return out;
  }
};

// The sliders before the first separator of each submenu: the entry's shown
// controls take their twins away.
TEST_F(AdjustmentSubmenus, ControlsTheEntryShowsLeaveOnlyTheirOwnTwins) {
  struct Case {
    std::vector<Control> shown;
    Strings software;  // the image-adjustment sliders before the first separator
    Strings hardware;  // the DDC sliders before the first separator
  };
  const Strings allSoftware = {"softwareBrightness", "contrast", "gamma", "gain", "temperature"};
  const Strings allHardware = {"hardwareBrightness", "volume", "hardwareContrast"};
  const Case cases[] = {
      {{}, allSoftware, allHardware},
      {{Control::combinedBrightness}, {"contrast", "gamma", "gain", "temperature"}, {"volume", "hardwareContrast"}},
      {{Control::hardwareBrightness}, allSoftware, {"volume", "hardwareContrast"}},
      {{Control::softwareBrightness}, {"contrast", "gamma", "gain", "temperature"}, allHardware},
      {{Control::contrast}, {"softwareBrightness", "gamma", "gain", "temperature"}, allHardware},
      {{Control::hardwareContrast}, allSoftware, {"hardwareBrightness", "volume"}},
      {{Control::volume}, allSoftware, {"hardwareBrightness", "hardwareContrast"}},
  };
  // The monitor's hardware brightness gets a slider of its own when the
  // combined brightness is off.
  orvane::prefs().set(orvane::prefsKey(PrefKey::disableCombinedBrightness), true);
  display(2)->setupControllers();
  auto firstSection = [](const Strings& menu) {
    return Strings(menu.begin(), std::find(menu.begin(), menu.end(), "---"));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.empty() ? "nothing shown" : std::string(orvane::rawValue(c.shown.front())));
    EXPECT_EQ(firstSection(imageAdjustments(2, c.shown)), c.software);
    EXPECT_EQ(firstSection(ddcShape(2, c.shown)), c.hardware);
  }
}

TEST_F(AdjustmentSubmenus, ImageAdjustmentsEndWithTheResetAndTheHDRWarningWhenColoursClipHDR) {
  const Strings plain = {"softwareBrightness", "contrast", "gamma", "gain", "temperature", "---", "rGamma",
                         "gGamma", "bGamma", "---", "---", "Reset Color Adjustments"};
  Strings warned = plain;
  warned.insert(warned.end(), {"---", "⚠ Color adjustments clip HDR content!"});

  // The monitor (HDR switchable, another maker than Apple): in HDR mode only.
  EXPECT_EQ(imageAdjustments(2), plain);
  ASSERT_TRUE(platform::sim::setExtendedDynamicRange(2, 1.0, 2.0, 1.0));
  EXPECT_EQ(imageAdjustments(2), plain) << "extended dynamic range without HDR mode";
  ASSERT_EQ(platform::setDisplayHDREnabled(2, true), platform::GraphicsStatus::success);
  EXPECT_EQ(imageAdjustments(2), warned);
  auto reset = itemTitled(orvane::makeImageAdjustmentsSubmenu(display(2), {}), "Reset Color Adjustments");
  EXPECT_EQ(reset->action, "resetColorTableAdjustments:");
  EXPECT_EQ(reset->tag, display(2)->tagNumber);
  EXPECT_EQ(imageOf(*reset), "arrow.counterclockwise");

  // The laptop panel (no HDR switch): when its screen has headroom, from macOS 10.15.4 on.
  EXPECT_EQ(lastRecorded(imageAdjustments(1), "the image-adjustment titles"), "Reset Color Adjustments");
  ASSERT_TRUE(platform::sim::setExtendedDynamicRange(1, 1.0, 1.6, 1.0));
  EXPECT_EQ(lastRecorded(imageAdjustments(1), "the image-adjustment titles"), "⚠ Color adjustments clip HDR content!");
  setSystem(10, 15);
  EXPECT_EQ(lastRecorded(imageAdjustments(1), "the image-adjustment titles"), "Reset Color Adjustments");

}

TEST_F(AdjustmentSubmenus, WithoutColourTablesOnlyUnderscanIsLeftOrNothing) {
  for (std::uint32_t id : {2u, 4u}) {
    orvane::prefs().set(display(id)->prefsKey(PrefKey::disableSoftwareAdjustments), true);
    display(id)->setupControllers();
  }
  // The television keeps its underscan: the two separators and the slider, no reset, no warning.
  EXPECT_EQ(imageAdjustments(4), (Strings{"---", "---", "underscan"}));
  // The monitor has no underscan: no submenu at all.
  EXPECT_FALSE(orvane::makeImageAdjustmentsSubmenu(display(2), {}));
}

TEST_F(AdjustmentSubmenus, DDCControlListsItsSectionsAndFollowsTheUnavailableMarks) {
  const std::vector<Control> shown = {Control::combinedBrightness, Control::volume};
  const Strings sliders = {"hardwareContrast", "---", "redHardwareGain", "greenHardwareGain", "blueHardwareGain",
                           "---", "redHardwareBlackLevel", "greenHardwareBlackLevel", "blueHardwareBlackLevel"};
  auto with = [&](const Strings& tail) {
    Strings all = sliders;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  EXPECT_EQ(ddcShape(2, shown), with({"---", "Turn Display Off", "Turn Display Backlight On",
                                      "Turn Display Backlight Off", "---", "DDC Sliders Quick Config",
                                      "Display Factory Reset", "Reset All Stored Values"}));
  markUnavailable(2, Control::hardwarePower);
  EXPECT_EQ(ddcShape(2, shown), with({"---", "Turn Display Backlight On", "Turn Display Backlight Off", "---",
                                      "DDC Sliders Quick Config", "Display Factory Reset", "Reset All Stored Values"}));
  markUnavailable(2, Control::hardwareBacklight);
  markUnavailable(2, Control::hardwareFactoryReset);
  EXPECT_EQ(ddcShape(2, shown), with({"---", "DDC Sliders Quick Config", "Reset All Stored Values"}));

  auto menu = ddcMenu(2, shown);
  auto reset = itemTitled(menu, "Reset All Stored Values");
  EXPECT_EQ(reset->action, "ddcValuesReset:");
  EXPECT_EQ(reset->tag, display(2)->tagNumber);
  // The laptop panel has no DDC controller: no submenu.
  EXPECT_FALSE(orvane::makeDDCSubmenu(display(1), {}));
  EXPECT_EQ(imageOf(*required(orvane::makeDDCSubmenu(display(2), {}), "DDC submenu")), "dial.max");
}

TEST_F(AdjustmentSubmenus, PowerAndBacklightItemsSendTheirActionsWithTheirImages) {
  auto menu = ddcMenu(2);
  struct Case {
    std::string title, action, image;
  };
  for (const Case& c : {Case{"Turn Display Off", "ddcPowerOff:", "power.dotted"},
                        Case{"Turn Display Backlight On", "ddcBacklightOn:", "lightbulb"},
                        Case{"Turn Display Backlight Off", "ddcBacklightOff:", "lightbulb.slash"},
                        Case{"Display Factory Reset", "ddcFactoryReset:", "exclamationmark.arrow.triangle.2.circlepath"}}) {
    auto item = itemTitled(menu, c.title);
    ASSERT_TRUE(item) << c.title;
    EXPECT_EQ(item->action, c.action);
    EXPECT_EQ(item->tag, display(2)->tagNumber);
    ASSERT_TRUE(item->image) << c.title;
    EXPECT_EQ(imageOf(*item), c.image);
  }
  setSystem(11);
  EXPECT_EQ(imageOf(*itemTitled(ddcMenu(2), "Turn Display Off")), "togglepower");
  orvane::prefs().set(orvane::prefsKey(PrefKey::hideMenuIcons), true);
  EXPECT_FALSE(itemTitled(ddcMenu(2), "Turn Display Off")->image);
  EXPECT_FALSE(required(orvane::makeDDCSubmenu(display(2), {}), "DDC submenu")->image);
}

TEST_F(AdjustmentSubmenus, QuickConfigSectionsCarryTheirTags) {
  display(2)->tagNumber = 5;
  auto items = quickConfig(2);
  auto tagOf = [&](std::size_t index) { return entryAt(items, index, "quick-config item")->tag; };
  Strings titles;
  for (auto& item : items) titles.push_back(item->isSeparatorItem() ? "---" : item->displayedTitle());
  EXPECT_EQ(titles, (Strings{"Brightness Control", "  ", "DDC Scale: 0-100", "DDC Scale: 0-200", "DDC Scale: 0-255",
                             "  ", "Contrast Control", "  ", "Default: 50%", "Default: 70%", "Default: 75%",
                             "Default: 100%", "  ", "DDC Scale: 0-100", "DDC Scale: 0-200", "DDC Scale: 0-255", "  ",
                             "R/G/B Gain", "  ", "Default: 50%", "Default: 100%", "  ", "DDC Scale: 0-100",
                             "DDC Scale: 0-200", "DDC Scale: 0-255", "  ", "R/G/B Black Level", "  ", "Default: 50%",
                             "Default: 100%", "  ", "DDC Scale: 0-100", "DDC Scale: 0-200", "DDC Scale: 0-255", "---",
                             "Go to \U001008CB/Displays for more!"}));
  EXPECT_EQ(tagOf(9), 19703248906616837);   // Default: 70% of the contrast
  EXPECT_EQ(tagOf(24), 71776119883300869);  // 0-255 of the gains
  EXPECT_EQ(tagOf(2), 5 + (1ll << 24) + (1ll << 28) + (100ll << 48));
  for (auto& item : items)
    if (item->action) {
      EXPECT_EQ(item->action, "ddcQuickConfig:");
    }
  // A section with an unavailable control is left out.
  markUnavailable(2, Control::greenHardwareBlackLevel);
  items = quickConfig(2);
  EXPECT_FALSE(std::any_of(items.begin(), items.end(),
                           [](auto& item) { return item->displayedTitle() == "R/G/B Black Level"; }));
}

TEST_F(AdjustmentSubmenus, QuickConfigChoicesAreOnOnlyForValuesTheThreeControlsShare) {
  auto ddc = ddcOf(2);
  EXPECT_EQ(choicesOn(2), (Strings{"Brightness Control > DDC Scale: 0-100", "Contrast Control > Default: 75%",
                                   "Contrast Control > DDC Scale: 0-100", "R/G/B Gain > Default: 50%",
                                   "R/G/B Gain > DDC Scale: 0-100", "R/G/B Black Level > Default: 50%",
                                   "R/G/B Black Level > DDC Scale: 0-100"}));
  // The red gain's scale differs from the green one's: no gain scale is on.
  ddc->setPrefsInteger(255, PrefKey::ddcControlHighValue, Control::redHardwareGain);
  auto on = choicesOn(2);
  EXPECT_EQ(std::count_if(on.begin(), on.end(), [](auto& s) { return s.starts_with("R/G/B Gain > DDC"); }), 0);
  for (Control gain : {Control::greenHardwareGain, Control::blueHardwareGain})
    ddc->setPrefsInteger(255, PrefKey::ddcControlHighValue, gain);
  on = choicesOn(2);
  EXPECT_NE(std::find(on.begin(), on.end(), "R/G/B Gain > DDC Scale: 0-255"), on.end());
  // A neutral value missing for one of the three turns no default on.
  ddc->record(Control::blueHardwareBlackLevel).neutralValue.reset();
  on = choicesOn(2);
  EXPECT_EQ(std::count_if(on.begin(), on.end(), [](auto& s) { return s.starts_with("R/G/B Black Level > Default"); }),
            0);
}

}  // namespace
}  // namespace orvane_test
