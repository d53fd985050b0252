// The Displays pane's information and general section: the kind of each
// display, its identifiers, the EDID tools only where a service port is, the
// additional settings with their fields, the resolution limits and their
// warnings, and the on/off switch behaviour.
#include <gtest/gtest.h>

#include "displays_fixture.h"
#include "platform/widgets/grid_view.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

using DisplaysInformation = DisplaysPaneTest;

// A text row's text as the dump shows it: "\"Type:\" | text \"...\"".
std::string textRow(const std::string& label, const std::string& text) {
  return "\"" + label + "\" | text \"" + text + "\"";
}

TEST_F(DisplaysInformation, TheKindOfEachDisplay) {
  openWith("[" + monitor(1, "Panel", "", R"(, "kind": "builtIn")") + "," +
           monitor(2, "Studio", "", R"(, "kind": "appleExternal", "vendor": "0x610", "nativeBrightness": {"value": 0.8})") +
           "," + monitor(3, "Plain", "") + "," + monitor(4, "Older", "", R"(, "kind": "appleExternal", "vendor": "0x610")") +
           "]");
  struct Case {
    const char* name;
    bool forced;
    const char* type;
  };
  const Case cases[] = {
      {"Panel", false, "Built-in display"},
      {"Studio", false, "Apple external display"},
      {"Older", false, "Obsoleted Apple external display"},
      {"Plain", false, "Third-party external display"},
      {"Plain", true, "Third-party external display - forced"},
  };
  for (const auto& c : cases) {
    setDeviceValue(*displayNamed(c.name), PrefKey::forceAsThirdParty, c.forced);
    clickEntry(c.name);
    const auto shown = rows();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], textRow("Name:", c.name));
    EXPECT_EQ(shown[1], textRow("Type:", c.type));
  }
  // A custom name shows with the system name after it.
  setDeviceValue(*displayNamed("Plain"), PrefKey::customDisplayedName, std::string("Desk"));
  orvane::refreshSettingsPanes();
  EXPECT_EQ(firstRecorded(rows(), "the rows"), textRow("Name:", "Desk (Plain)"));
}

TEST_F(DisplaysInformation, IdentifiersAndCapabilities) {
  openWith("[" + monitor(5, "Plain", "") + "]");
  auto display = displayNamed("Plain");
  ASSERT_TRUE(clickIn("Show display information"));
  const auto identifiers = linesWith(rows(), "\"Identifiers:\"");
  ASSERT_EQ(identifiers.size(), 1u);
  // Serial 5, vendor 22962 and model 1005 in upper-case hexadecimal of at least two digits.
  const std::string start = textRow("Identifiers:", "Serial: 05, vendor: 59B2, model: 3ED\\nCGDirectDisplayID: 5, tag: " +
                                                        std::to_string(display->tagNumber) + ", configuration ID: ");
  EXPECT_EQ(identifiers[0].substr(0, start.size() - 1), start.substr(0, start.size() - 1));
  EXPECT_TRUE(identifiers[0].ends_with(" \\nUUID: n/a\"")) << identifiers[0];
  const auto capabilities = linesWith(rows(), "\"Capabilities:\"");
  ASSERT_EQ(capabilities.size(), 1u);
  EXPECT_EQ(capabilities[0].find("text \"Software control capable"), capabilities[0].find("text \""));
  // The section's box covers its rows.
  EXPECT_EQ(linesWith(lines(), "box rows").size(), 1u);
}

TEST_F(DisplaysInformation, TheEDIDToolsNeedAServicePort) {
  open();
  EXPECT_FALSE(has("showDisplayEDIDInfo"));  // the built-in display has none
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("showDisplayEDIDInfo"));
  ASSERT_TRUE(clickIn("Show display information"));
  EXPECT_EQ(linesWith(rows(), "\"Service port data:\"").size(), 1u);
  EXPECT_EQ(linesWith(rows(), "EDID retrieval not attempted yet.").size(), 1u);
  EXPECT_FALSE(has("displayEDIDLength"));
  // The I2C method reveals the read length, empty until a length is stored.
  ASSERT_TRUE(clickIn("I2C communication (for debugging only)"));
  auto field = control<platform::TextField>(pane(), "displayEDIDLength");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->stringValue, "");
  EXPECT_EQ(linesWith(rows(), "radio \"I2C communication (for debugging only)\" on").size(), 1u);
}

// The rows of the open additional settings of the built-in display: the
// grid's height sums the rows, each field row counting 4 points less.
class DisplaysAdditionalSettings : public DisplaysPaneTest {
 protected:
  void check(int system, bool iconField, double gridHeight) {
    open("status_menu.json", system);
    ASSERT_TRUE(clickIn("Show additional settings"));
    EXPECT_EQ(has("customDisplayedImage"), iconField);
    EXPECT_TRUE(has("customDisplayedName"));
    EXPECT_TRUE(has("orderingString"));
    EXPECT_EQ(pane().gridView->frame().size.height, gridHeight);
  }
};

// Below the information and general section, the built-in display's
// configuration override checkbox with its help adds 56 (16 + 28 and two
// spacings), and its control settings add 248: its Apple brightness,
// software and combined brightness checkboxes with their help (44 + 56 + 56),
// the screensaver row with its help (44) and two closed disclosures (24 each).
TEST_F(DisplaysAdditionalSettings, NameIconAndOrderingFields) { check(14, true, 492 + 56 + 248); }

TEST_F(DisplaysAdditionalSettings, WithoutTheIconFieldOnMacOS10_15) { check(10, false, 436 + 56 + 248); }

TEST_F(DisplaysInformation, LimitFieldsAndTheirWarnings) {
  open();
  auto display = displayNamed("Color LCD");
  ASSERT_TRUE(clickIn("Show additional settings"));
  ASSERT_TRUE(clickIn("Limit resolution slider and keyboard shortcut range"));
  const std::string leeway = "It is recommended to have some more leeway in the range.";
  const std::string order = "Minimum width/height value should be lower than the maximum!";
  struct Case {
    std::int64_t minWidth, minHeight, maxWidth, maxHeight;
    std::string warning;  // empty: none
  };
  const Case cases[] = {
      {1000, 600, 1050, 1000, leeway},
      {1000, 600, 1200, 650, leeway},
      {1000, 600, 1099, 800, leeway},  // 99 of leeway across
      {1000, 600, 1200, 699, leeway},  // 99 of leeway down
      {1000, 600, 1100, 700, ""},      // 100 of leeway each way
      {1000, 600, 1001, 601, leeway},  // a minimum one point below its maximum is in order
      {2000, 0, 1920, 0, order},
      {1000, 600, 1000, 700, order},  // a minimum equal to its maximum
      {0, 900, 0, 900, order},
      {1000, 600, 0, 0, ""},  // minimums alone: no maximum counts as unlimited
      {0, 0, 0, 0, ""},
      // A hand-edited negative minimum under an unlimited maximum.
      {-9223372036854775807 - 1, -5, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.minWidth);
    setDeviceValue(*display, PrefKey::resolutionScaleMinWidth, c.minWidth);
    setDeviceValue(*display, PrefKey::resolutionScaleMinHeight, c.minHeight);
    setDeviceValue(*display, PrefKey::resolutionScaleMaxWidth, c.maxWidth);
    setDeviceValue(*display, PrefKey::resolutionScaleMaxHeight, c.maxHeight);
    orvane::refreshSettingsPanes();
    const auto warnings = linesWith(rows(), "⚠️");
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_EQ(warnings[0], textRow("", "⚠️ " + c.warning));
    }
  }
  // Fields show a limit of 1 or more, and are empty otherwise.
  setDeviceValue(*display, PrefKey::resolutionScaleMinWidth, std::int64_t{800});
  setDeviceValue(*display, PrefKey::resolutionScaleMinHeight, std::int64_t{1});
  setDeviceValue(*display, PrefKey::resolutionScaleMaxWidth, std::int64_t{0});
  orvane::refreshSettingsPanes();
  const auto fields = linesWith(rows(), "field \"800\" id=resolutionScaleMinWidth");
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_NE(fields[0].find("field \"1\" id=resolutionScaleMinHeight"), std::string::npos) << fields[0];
  EXPECT_NE(fields[0].find("field \"\" id=resolutionScaleMaxWidth tag=1 action=displaySaveIntWithMenuUpdate:"),
            std::string::npos);
}

TEST_F(DisplaysInformation, TheOnOffSwitchBehaviourSelectsTheStoredOneOrNone) {
  open();
  auto display = displayNamed("Norvik 27Q");
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("Show additional settings"));
  auto popUp = [&] { return popUpSending("displayOnOffFunction:"); };
  ASSERT_TRUE(popUp());
  EXPECT_EQ(popUp()->titleOfSelectedItem(), "Default");
  EXPECT_EQ(popUp()->itemTitles(), (std::vector<std::string>{"Default", "Connect/Disconnect", "DDC Power Off",
                                                            "DDC Backlight Control", "Disabled"}));
  setDeviceValue(*display, PrefKey::displayOnOffFunction, std::int64_t{55});
  orvane::refreshSettingsPanes();
  EXPECT_EQ(popUp()->indexOfSelectedItem(), -1);
  EXPECT_EQ(orvane::prefs().integerForKey(display->prefsKey(PrefKey::displayOnOffFunction)), 55);
}

}  // namespace
}  // namespace orvane_test
