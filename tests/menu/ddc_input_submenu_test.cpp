// The input icons, and a display's "DDC Input Source" submenu: its inputs by
// priority, folded and unfolded by the row at its bottom, and the input
// selection that an item sends to the monitor.
#include <gtest/gtest.h>

#include <set>

#include "menu/ddc_input_submenu.h"
#include "menu/input_icon.h"
#include "menu_fixture.h"
#include "platform/sim/monitor.h"
#include "platform/widgets/image_catalog.h"
#include "ui/menu_view_more_options.h"

namespace orvane_test {
namespace {

using orvane::Control;
using orvane::InputIcon;
using orvane::PrefKey;
using Strings = std::vector<std::string>;

// The table follows allCases' order. Each raw value maps to its case and back, with an exact,
// case-sensitive match and no trimming.
TEST(InputIcon, RawValuesAreTheConnectorImagesMatchedExactly) {
  const std::pair<InputIcon, const char*> table[] = {
      {InputIcon::DisplayPort, "input_displayport"}, {InputIcon::HDMI, "input_hdmi"},
      {InputIcon::USBC, "input_usbc"},               {InputIcon::VGA, "input_vga"},
      {InputIcon::DVI, "input_dvi"},                 {InputIcon::RCA, "input_component"},
      {InputIcon::SVideo, "input_svideo"},           {InputIcon::Tuner, "input_tuner"},
      {InputIcon::none, ""},
  };
  const auto all = orvane::allCases<InputIcon>();
  ASSERT_EQ(all.size(), std::size(table));
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], table[i].first);
    EXPECT_EQ(orvane::rawValue(all[i]), table[i].second);
    EXPECT_EQ(orvane::initRawValue<InputIcon>(table[i].second), table[i].first);
  }
  for (const char* text : {"input_rca", "INPUT_HDMI", "input_Hdmi", "HDMI", " input_hdmi"})
    EXPECT_FALSE(orvane::initRawValue<InputIcon>(text)) << text;
  // RCA and the component image name are the same icon.
  EXPECT_TRUE(orvane::inputIconsEqual(InputIcon::RCA, *required(orvane::initRawValue<InputIcon>("input_component"), "input icon \"input_component\"")));
  // An icon's hash is the hash of its raw value string.
  EXPECT_EQ(std::hash<InputIcon>()(InputIcon::HDMI), std::hash<std::string_view>()("input_hdmi"));
}

// Gives display 2 a custom input list and turns that list on. The helpers read the submenu as text
// and find its more-options row.
class DDCInputSubmenu : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    launchApp();
    // The monitor's own list: two inputs listed twice over the priorities, and
    // two that are never listed.
    auto ddc = orvane::ddcController(*display(2));
    ASSERT_TRUE(ddc);
    // Each entry is code, title, priority and icon. The entries with priority 0 and 5 never appear
    // in the expected lists.
    ddc->saveCustomInputSources({{15, "Laptop", 1, "input_displayport"},
                                 {17, "Console", 2, "input_hdmi"},
                                 {6, "Parked", 0, ""},
                                 {3, "Old PC", 3, "input_vga"},
                                 {-1, "Switchbox", 1, ""},
                                 {9, "Tuner", 4, "input_tuner"},
                                 {7, "Spare", 5, ""}});
    // Without this setting the submenu would not use the custom list.
    orvane::prefs().set(orvane::prefsKey(PrefKey::ddcUseCustomInputSources, ddc->prefsKey(Control::hardwareInputSource)),
                        true);
  }
  // An empty value removes the key, for the unset case.
  void setShown(std::optional<std::int64_t> priority) {
    const auto key = display(2)->prefsKey(PrefKey::ddcInputSourcePriorityShown);
    if (priority)
      orvane::prefs().set(key, *priority);
    else
      orvane::prefs().remove(key);
  }
  static std::int64_t shown() {
    return orvane::prefs().integerForKey(display(2)->prefsKey(PrefKey::ddcInputSourcePriorityShown));
  }
  // The inputs as "title id" with " hidden" for the ones folded away.
  static Strings inputs(const platform::Menu& menu) {
    Strings out;
    for (auto& item : menu.items())
      if (!item->view()) out.push_back(item->title + " " + item->identifier.value_or("-") + (item->isHidden ? " hidden" : ""));
    return out;
  }
  // The more-options row that ends the menu.
  static std::shared_ptr<orvane::MenuViewMoreOptions> row(const platform::Menu& menu, const char* file = __builtin_FILE(),
                                                          int line = __builtin_LINE()) {
    // The caller's file and line are passed on, so a failure points to the test rather than this
    // helper.
    return viewAs<orvane::MenuViewMoreOptions>(viewOf(lastRecorded(menu.items(), "the menu", file, line), file, line),
                                               "more-options row at the end of the menu", file, line);
  }
};

// The stored value is the highest priority shown. Unset and 0 both show only priority 1, and once
// every priority is shown the row's image changes from the chevron to "minus".
TEST_F(DDCInputSubmenu, InputsAreListedByPriorityAndFoldedAboveTheUnfoldedOne) {
  struct Case {
    std::optional<std::int64_t> stored;
    Strings inputs;
    std::string rowImage;
  };
  const Case cases[] = {
      {std::nullopt,
       {"Laptop 1", "Switchbox 1", "Console 2 hidden", "Old PC 3 hidden", "Tuner 4 hidden"},
       "chevron.compact.down"},
      {0, {"Laptop 1", "Switchbox 1", "Console 2 hidden", "Old PC 3 hidden", "Tuner 4 hidden"}, "chevron.compact.down"},
      {2, {"Laptop 1", "Switchbox 1", "Console 2", "Old PC 3 hidden", "Tuner 4 hidden"}, "chevron.compact.down"},
      {4, {"Laptop 1", "Switchbox 1", "Console 2", "Old PC 3", "Tuner 4"}, "minus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "unset");
    setShown(c.stored);
    auto parent = orvane::makeDDCInputSubmenu(display(2));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->title, "DDC Input Source");
    EXPECT_EQ(imageOf(*parent), "list.bullet.below.rectangle");
    // The parent item only opens its submenu and sends nothing itself.
    EXPECT_FALSE(parent->action);
    EXPECT_EQ(inputs(*submenuOf(parent)), c.inputs);
    auto more = row(*submenuOf(parent));
    ASSERT_TRUE(more);
    // The last item has no identifier, which marks it as the row and not an input.
    EXPECT_FALSE(lastRecorded(submenuOf(parent)->items(), "the input menu")->identifier);
    EXPECT_EQ(more->clickableButton->imageName(), c.rowImage);
    EXPECT_EQ(more->clickableButton->alternateImage->name, c.rowImage);
    EXPECT_EQ(more->clickableButton->action, "ddcInputMoreClicked:");
    EXPECT_EQ(more->clickableButton->tag, display(2)->tagNumber);
  }
  auto menu = submenuOf(orvane::makeDDCInputSubmenu(display(2)));
  EXPECT_EQ(imageOf(*itemTitled(menu, "Laptop")), "input_displayport");
  // Switchbox was set up without a connector image and gets "circle.dashed".
  EXPECT_EQ(imageOf(*itemTitled(menu, "Switchbox")), "circle.dashed");
  EXPECT_EQ(itemTitled(menu, "Laptop")->action, "ddcInput:");
  EXPECT_EQ(itemTitled(menu, "Laptop")->state, platform::ControlState::off);
}

// The submenu needs a DDC controller whose input source control is available.
TEST_F(DDCInputSubmenu, NoSubmenuWithoutInputSelection) {
  // The laptop panel has no DDC controller.
  EXPECT_FALSE(orvane::makeDDCInputSubmenu(display(1)));
  markUnavailable(2, Control::hardwareInputSource);
  EXPECT_FALSE(orvane::makeDDCInputSubmenu(display(2)));
}

TEST_F(DDCInputSubmenu, AnInputCodeIsSentAsItsSixteenBitPattern) {
  auto menu = submenuOf(orvane::makeDDCInputSubmenu(display(2)));
  const std::int64_t tag = display(2)->tagNumber;
  // The input code is added to the display's tag at bit 24.
  EXPECT_EQ(itemTitled(menu, "Laptop")->tag, tag + 15 * (1ll << 24));
  // The code -1 is packed as its sixteen-bit pattern, 0xFFFF.
  EXPECT_EQ(itemTitled(menu, "Switchbox")->tag, tag + 0xFFFF * (1ll << 24));
  struct Case {
    std::string title;
    std::uint16_t wire;
  };
  // Laptop is sent last, so the monitor ends on 15.
  for (const Case& c : {Case{"Switchbox", 0xFFFF}, Case{"Laptop", 15}}) {
    platform::sim::clearI2CTrace();
    ASSERT_TRUE(orvane::app->perform("ddcInput:", itemTitled(menu, c.title).get()));
    advance(0.1);
    // Every write cycle carries the same value.
    const auto sent = setsOnBus(2, 0x60);
    EXPECT_FALSE(sent.empty());
    EXPECT_EQ(std::set<int>(sent.begin(), sent.end()), std::set<int>{c.wire}) << c.title;
  }
  EXPECT_EQ(platform::sim::monitorValue(2, 0x60), 15);
}

// A click on the row shows one priority more and stores it. Past the last priority (4), it starts
// again at 1.
TEST_F(DDCInputSubmenu, TheRowUnfoldsOnePriorityMoreAndStartsAgainAfterTheLast) {
  struct Case {
    std::optional<std::int64_t> stored;
    std::int64_t next;
    Strings inputs;
    std::string rowImage;
  };
  // Unset behaves as 1, so the first click stores 2; from 4 or more the next click goes back to 1.
  const Case cases[] = {
      {std::nullopt, 2, {"Laptop 1", "Switchbox 1", "Console 2", "Old PC 3 hidden", "Tuner 4 hidden"}, "chevron.compact.down"},
      {3, 4, {"Laptop 1", "Switchbox 1", "Console 2", "Old PC 3", "Tuner 4"}, "minus"},
      {4, 1, {"Laptop 1", "Switchbox 1", "Console 2 hidden", "Old PC 3 hidden", "Tuner 4 hidden"}, "chevron.compact.down"},
      // A value stored by hand above the last priority starts again too.
      {9, 1, {"Laptop 1", "Switchbox 1", "Console 2 hidden", "Old PC 3 hidden", "Tuner 4 hidden"}, "chevron.compact.down"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "unset");
    setShown(c.stored);
    auto menu = submenuOf(orvane::makeDDCInputSubmenu(display(2)));
    auto more = row(*menu);
    // The click updates the stored value and the open menu in place, with no new menu built.
    more->clickableButton->performClick();
    EXPECT_EQ(shown(), c.next);
    EXPECT_EQ(inputs(*menu), c.inputs);
    EXPECT_FALSE(lastRecorded(menu->items(), "the input menu")->isHidden) << "the row stays for the next click";
    EXPECT_EQ(more->clickableButton->imageName(), c.rowImage);
    EXPECT_EQ(more->clickableButton->alternateImage->name, c.rowImage);
  }
}

}  // namespace
}  // namespace orvane_test
