// The Keyboard pane's five display-input shortcut rows: the display and input
// pop-ups as the settings and the displays make them, what choosing stores,
// and the choices kept for a display that cannot be targeted now.
#include <gtest/gtest.h>

#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/machine.h"
#include "settings_fixture.h"
#include "support/lookups.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using namespace orvane;

// ddc_machine.json: a laptop panel without DDC (1), DDC monitors "Orbis Studio
// 27" (2) and "Orbis Desk 24" (3), a television (4) and two more monitors (5,
// 6); the app gives every display but the panel a DDC controller.
class InputShortcuts : public SettingsTest {
 protected:
  // Each test starts on the Keyboard pane of a running app. A fatal assertion in SetUp skips the
  // test body, so no test runs without the pane.
  void SetUp() override {
    SettingsTest::SetUp();
    bootMachineFile("ddc_machine.json");
    launchApp(2.0);
    pressSettingsButton();
    ASSERT_TRUE(settingsWindowController()->selectPane("Keyboard"));
  }
  // Dereferences keyboardPane() without a check. It relies on SetUp having selected the Keyboard
  // pane.
  KeyboardViewController& pane() { return *keyboardPane(); }
  // Row N's pop-up that sends `action`.
  std::shared_ptr<platform::PopUpButton> popUp(int n, const std::string& action, const char* file = __builtin_FILE(),
                                               int line = __builtin_LINE()) {
    // A pop-up matches only if its identifier is the row number as text and its action is the
    // given selector. The default file and line arguments are filled in at the call site, so a
    // failed lookup names the calling test line rather than this helper.
    return viewWhere<platform::PopUpButton>(
        pane().view(), "pop-up " + std::to_string(n) + " sending " + action,
        [&](const platform::PopUpButton& p) { return p.identifier == std::to_string(n) && p.action == action; }, file,
        line);
  }
  std::shared_ptr<platform::PopUpButton> displays(int n, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    // The display pop-up is the one whose action is ddcInputSetDisplay:, and the input pop-up is
    // the one whose action is ddcInputSetValue:.
    return popUp(n, "ddcInputSetDisplay:", file, line);
  }
  std::shared_ptr<platform::PopUpButton> inputs(int n, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return popUp(n, "ddcInputSetValue:", file, line);
  }
  // For example, key(3, "KeyboardValue") gives "ddcInput3KeyboardValue", the same literal keys the
  // tests read directly.
  static std::string key(int n, const std::string& suffix) { return "ddcInput" + std::to_string(n) + suffix; }
  // Yields an empty optional when the key is not stored, so EXPECT_FALSE(value(...)) checks that a
  // key was removed, not merely emptied.
  static std::optional<platform::Value> value(int n, const std::string& suffix) {
    return prefs().object(key(n, suffix));
  }
  // The placeholder, then the 31 default input sources.
  static std::vector<std::string> defaultTitles() {
    // The placeholder sits at index 0, so in this list each source's index equals its tag. HDMI 1
    // is at index 17 with tag 17, DisplayPort 1 at 15, and Other 1 at 20.
    return {"Select input", "VGA 1", "VGA 2", "DVI 1", "DVI 2", "Composite 1", "Composite 2", "S-Video 1",
            "S-Video 2", "Tuner 1", "Tuner 2", "Tuner 3", "Component 1", "Component 2", "Component 3",
            "DisplayPort 1", "DisplayPort 2", "HDMI 1", "HDMI 2", "HDMI 3", "Other 1", "Other 2", "Other 3",
            "Other 4", "Other 5", "USB-C / TB 1", "USB-C / TB 2", "USB-C / TB 3", "Other 6", "Other 7", "Other 8",
            "Other 9"};
  }
  // Yields an empty string for an item without an image, so a missing icon and an empty icon name
  // compare the same.
  static std::string imageOf(const platform::PopUpButton& p, int index, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
    auto image = entryAt(p.itemArray(), index, "pop-up item", file, line)->image;
    return image ? image->name : "";
  }
  // Writes a row's two display keys straight into the preferences. Tests can then store a display
  // the pop-up would never offer.
  static void storeChoice(int n, const std::string& prefsId, const std::string& name) {
    prefs().set(key(n, "KeyboardDisplayPrefsId"), prefsId);
    prefs().set(key(n, "KeyboardDisplayName"), name);
  }
};

// All five rows start on the default display, with the full default list and the placeholder
// selected. The input pop-up stays enabled.
TEST_F(InputShortcuts, WithoutADisplayTheDefaultListIsOfferedAndAChoiceStoresValueTextAndIcon) {
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(inputs(n)->itemTitles(), defaultTitles()) << n;
    EXPECT_EQ(inputs(n)->titleOfSelectedItem(), "Select input") << n;
    EXPECT_TRUE(inputs(n)->isEnabled) << n;
    EXPECT_EQ(displays(n)->titleOfSelectedItem(), "Default affected display") << n;
  }
  // Only the first of the five rows carries the group title.
  EXPECT_EQ(linesWith(dump(pane()), "\"DDC display input:\" | popUp").size(), 1u);

  // Choosing HDMI 1 stores three things: its tag 17 as an integer, its title as the text, and its
  // icon name.
  ASSERT_TRUE(platform::sim::choose(*inputs(3), "HDMI 1"));
  EXPECT_EQ(value(3, "KeyboardValue"), platform::Value(std::int64_t{17}));
  EXPECT_EQ(prefs().stringForKey("ddcInput3KeyboardValueText"), "HDMI 1");
  EXPECT_EQ(prefs().stringForKey("ddcInput3KeyboardValueIcon"), "input_hdmi");
  EXPECT_EQ(inputs(3)->titleOfSelectedItem(), "HDMI 1");
  EXPECT_EQ(selectedItemOf(*inputs(3))->tag, 17);
  // Index 17 is HDMI 1 itself, because the placeholder shifts every source up by one.
  EXPECT_EQ(imageOf(*inputs(3), 17), "input_hdmi");

  // An input without an icon: an empty icon name stored, the dashed circle shown.
  ASSERT_TRUE(platform::sim::choose(*inputs(3), "Other 1"));
  EXPECT_EQ(prefs().stringForKey("ddcInput3KeyboardValueIcon"), "");
  // Other 1 is looked up by the selected index (20), since its tag equals that index.
  EXPECT_EQ(imageOf(*inputs(3), inputs(3)->indexOfSelectedItem()), "circle.dashed");

  // Going back to the placeholder removes all three value keys rather than storing empty ones.
  ASSERT_TRUE(platform::sim::choose(*inputs(3), "Select input"));
  for (auto suffix : {"KeyboardValue", "KeyboardValueText", "KeyboardValueIcon"}) EXPECT_FALSE(value(3, suffix));
}

TEST_F(InputShortcuts, ChoosingADisplayStoresItAndTheDefaultChoiceKeepsTheInput) {
  // The laptop panel, which has no DDC controller, is not in the list. The five DDC displays
  // follow the default entry in the machine file's order.
  EXPECT_EQ(displays(1)->itemTitles(),
            (std::vector<std::string>{"Default affected display", "Orbis Studio 27", "Orbis Desk 24", "Living Room TV",
                                      "Quiet Panel", "Silent Panel"}));
  auto studio = display(2);
  ASSERT_TRUE(platform::sim::choose(*displays(2), "Orbis Studio 27"));
  EXPECT_EQ(prefs().stringForKey("ddcInput2KeyboardDisplayPrefsId"), studio->prefsId());
  EXPECT_EQ(prefs().stringForKey("ddcInput2KeyboardDisplayName"), "Orbis Studio 27");
  EXPECT_EQ(displays(2)->titleOfSelectedItem(), "Orbis Studio 27");
  // A chosen display's item carries the display's tagNumber as its tag.
  EXPECT_EQ(selectedItemOf(*displays(2))->tag, studio->tagNumber);

  ASSERT_TRUE(platform::sim::choose(*inputs(2), "DisplayPort 1"));
  EXPECT_EQ(value(2, "KeyboardValue"), platform::Value(std::int64_t{15}));
  EXPECT_EQ(prefs().stringForKey("ddcInput2KeyboardValueText"), "DisplayPort 1");

  // Returning to the default display removes both display keys but leaves the input value alone.
  // The input pop-up falls back to the default list and still selects DisplayPort 1 by its stored
  // tag 15.
  ASSERT_TRUE(platform::sim::choose(*displays(2), "Default affected display"));
  EXPECT_FALSE(value(2, "KeyboardDisplayPrefsId"));
  EXPECT_FALSE(value(2, "KeyboardDisplayName"));
  EXPECT_EQ(value(2, "KeyboardValue"), platform::Value(std::int64_t{15}));
  EXPECT_EQ(inputs(2)->itemTitles(), defaultTitles());
  EXPECT_EQ(inputs(2)->titleOfSelectedItem(), "DisplayPort 1");
}

// Three displays that cannot be targeted now: the studio, with its input control marked
// unavailable; the panel, which has no DDC controller; and the desk, unplugged.
TEST_F(InputShortcuts, ADisplayThatCannotBeTargetedIsNeverOfferedAndKeepsItsStoredChoice) {
  auto studio = display(2);
  auto ddc = ddcController(*studio);
  ASSERT_TRUE(ddc);
  const std::string panelId = display(1)->prefsId(), deskId = display(3)->prefsId();
  ASSERT_FALSE(ddcController(*display(1)));
  // The studio's input control marked unavailable; the desk unplugged (kept as a memento).
  prefs().set(prefsKey(PrefKey::ddcControlIsUnavailable, ddc->prefsKey(Control::hardwareInputSource)), true);
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(3)));
  // Time must pass after the unplug before the desk turns up among the mementos.
  advance(2.0);
  ASSERT_TRUE(required(displayWithPrefsId(deskId, IncludeMementos::yes), "the desk among the mementos", describeDevices)
                  ->isMemento);

  struct Case {
    int n;
    std::string prefsId, name;
  };
  // Each case row stores a name that need not match the display's own, together with tag 17 and a
  // text unique to the row.
  const std::vector<Case> cases = {
      {1, studio->prefsId(), "Studio (unavailable input)"}, {2, panelId, "Color LCD"}, {3, deskId, "Orbis Desk 24"}};
  for (auto& c : cases) {
    storeChoice(c.n, c.prefsId, c.name);
    prefs().set(key(c.n, "KeyboardValue"), std::int64_t{17});
    prefs().set(key(c.n, "KeyboardValueText"), "Blu-ray " + std::to_string(c.n));
  }
  // The rows are stored behind the pane's back, so the panes are rebuilt to read them.
  refreshSettingsPanes();
  for (auto& c : cases) {
    auto shown = displays(c.n);
    // Only the three displays that can still be targeted are offered. The stored name is appended
    // last and selected with tag -1, so the choice survives without the display being offered.
    EXPECT_EQ(shown->itemTitles(),
              (std::vector<std::string>{"Default affected display", "Living Room TV", "Quiet Panel", "Silent Panel",
                                        c.name}))
        << c.n;
    EXPECT_EQ(shown->titleOfSelectedItem(), c.name) << c.n;
    EXPECT_EQ(selectedItemOf(*shown)->tag, -1) << c.n;
    auto input = inputs(c.n);
    // The disabled input pop-up holds one item, the stored text. Its icon comes from the default
    // list's entry for tag 17, since no icon was stored.
    EXPECT_FALSE(input->isEnabled) << c.n;
    EXPECT_EQ(input->itemTitles(), (std::vector<std::string>{"Blu-ray " + std::to_string(c.n)})) << c.n;
    EXPECT_EQ(imageOf(*input, 0), "input_hdmi") << c.n << ": the icon of the default list's entry";

    // Choosing the stored item again does nothing, not even a rebuild.
    const auto grid = pane().gridView;
    const auto keys = prefs().dictionaryRepresentation();
    ASSERT_TRUE(platform::sim::choose(*shown, c.name));
    EXPECT_EQ(pane().gridView, grid) << c.n;
    EXPECT_EQ(prefs().dictionaryRepresentation(), keys) << c.n;
  }
}

// Row 4 names the prefs id "@gone", which matches no display, so its input pop-up is always
// disabled. Each case checks the title and image it shows. A string value, even with text and
// icon, shows "Input not selected". Tag 17 with no text takes the default list's title and icon. A
// stored text and icon win. An unknown tag with an unknown icon falls back to the dashed circle.
// Tag 20 shows its stored text with the dashed circle.
TEST_F(InputShortcuts, TheDisabledInputShowsWhatIsStoredWithItsFallbacks) {
  struct Case {
    std::optional<platform::Value> value;
    std::string text, icon;
    std::string title, image;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "", "", "Input not selected", ""},
      {platform::Value(std::string("HDMI")), "HDMI 1", "input_hdmi", "Input not selected", ""},
      {platform::Value(std::int64_t{17}), "", "", "HDMI 1", "input_hdmi"},
      {platform::Value(std::int64_t{17}), "Game console", "input_usbc", "Game console", "input_usbc"},
      {platform::Value(std::int64_t{99}), "", "no_such_image", "Input not selected", "circle.dashed"},
      {platform::Value(std::int64_t{20}), "Other", "", "Other", "circle.dashed"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto& c = cases[i];
    storeChoice(4, "@gone", "Gone Display");
    // Removed before each case so a previous case's value cannot leak into the case that stores
    // none.
    prefs().remove(key(4, "KeyboardValue"));
    if (c.value) prefs().set(key(4, "KeyboardValue"), *c.value);
    prefs().set(key(4, "KeyboardValueText"), c.text);
    prefs().set(key(4, "KeyboardValueIcon"), c.icon);
    refreshSettingsPanes();
    auto input = inputs(4);
    EXPECT_FALSE(input->isEnabled) << i;
    EXPECT_EQ(input->itemTitles(), (std::vector<std::string>{c.title})) << i;
    EXPECT_EQ(imageOf(*input, 0), c.image) << i;
  }
}

TEST_F(InputShortcuts, ADisplaysOwnListIsOfferedAndANegativeValueMatchesBySign) {
  auto studio = display(2);
  auto ddc = required(ddcController(*studio), "DDC controller of display 2", {});
  // Custom sources are switched on through the preference keyed by the studio's input-source
  // control.
  prefs().set(prefsKey(PrefKey::ddcUseCustomInputSources, ddc->prefsKey(Control::hardwareInputSource)), true);
  ddc->saveCustomInputSources({{-5, "Service port", 1, ""}, {17, "Console", 1, "input_hdmi"}});
  storeChoice(5, studio->prefsId(), "Orbis Studio 27");
  prefs().set(key(5, "KeyboardValue"), std::int64_t{-5});
  refreshSettingsPanes();
  // With custom sources on, the pop-up offers only the placeholder and the saved entries in saved
  // order; none of the 31 defaults appear.
  EXPECT_EQ(inputs(5)->itemTitles(), (std::vector<std::string>{"Select input", "Service port", "Console"}));
  EXPECT_EQ(inputs(5)->titleOfSelectedItem(), "Service port");
  EXPECT_EQ(selectedItemOf(*inputs(5))->tag, -5);
  // 65531 is -5 read unsigned: not the same value.
  prefs().set(key(5, "KeyboardValue"), std::int64_t{65531});
  refreshSettingsPanes();
  // 65531 equals 65536 minus 5 and is compared as stored, so no item matches and the placeholder
  // is selected.
  EXPECT_EQ(inputs(5)->titleOfSelectedItem(), "Select input");

  // Choosing the entry stores the negative tag unchanged, along with its title and icon.
  ASSERT_TRUE(platform::sim::choose(*inputs(5), "Service port"));
  EXPECT_EQ(value(5, "KeyboardValue"), platform::Value(std::int64_t{-5}));
  EXPECT_EQ(prefs().stringForKey("ddcInput5KeyboardValueText"), "Service port");
  ASSERT_TRUE(platform::sim::choose(*inputs(5), "Console"));
  EXPECT_EQ(prefs().stringForKey("ddcInput5KeyboardValueIcon"), "input_hdmi");
}

// "0" is outside rows 1 to 5, "x" is not a number and "" is empty. A pop-up carrying any of them
// changes no preference, whichever pop-up it is.
TEST_F(InputShortcuts, APopUpThatNamesNoShortcutStoresNothing) {
  for (const char* identifier : {"0", "x", ""}) {
    const auto keys = prefs().dictionaryRepresentation();
    auto display = displays(1);
    display->identifier = identifier;
    ASSERT_TRUE(platform::sim::choose(*display, "Orbis Studio 27"));
    auto input = inputs(1);
    input->identifier = identifier;
    ASSERT_TRUE(platform::sim::choose(*input, "HDMI 1"));
    EXPECT_EQ(prefs().dictionaryRepresentation(), keys) << identifier;
    // Rebuilt so that the next pass finds row 1's pop-ups under identifier "1" again.
    refreshSettingsPanes();
  }
}

}  // namespace
}  // namespace orvane_test
