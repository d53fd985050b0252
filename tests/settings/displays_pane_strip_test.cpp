// The Displays pane's device strip: its size and centring, its chevrons and
// their scrolling, the order of its entries, dummies and their virtual
// displays, the selection and its fallback, and a rebuild asked for while
// one runs.
#include <gtest/gtest.h>

#include "displays_fixture.h"
#include "platform/sim/machine.h"
#include "platform/widgets/grid_view.h"
#include "support/recorded.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

using DisplaysStrip = DisplaysPaneTest;

TEST_F(DisplaysStrip, ItsWidthFollowsTheEntriesAndIsCentredUntilChevronsTakeOver) {
  open("laptop_alone.json");
  struct Case {
    int entries;
    const char* strip;
    bool chevrons;
  };
  const Case cases[] = {
      {1, "strip content=310,0,208,78 document=828 scrolled=0", false},
      {6, "strip content=0,0,828,78 document=828 scrolled=0", false},
      {7, "strip content=0,0,952,78 document=952 scrolled=0", true},
  };
  std::uint32_t serial = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    while (entries().size() < static_cast<std::size_t>(c.entries)) {
      addDummy(serial++);
      orvane::refreshSettingsPanes();
    }
    const auto lines = strip();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), c.strip);
    const auto chevrons = linesWith(lines, "over |");
    EXPECT_EQ(chevrons.size(), 2u);
    for (auto& chevron : chevrons) EXPECT_EQ(chevron.find(" hidden") == std::string::npos, c.chevrons) << chevron;
    // The first entry's stack starts 44 points into the content (centred on
    // x 414, the strip's middle, when it is the only one).
    EXPECT_EQ(linesWith(lines, "entry 0 x=44 ").size(), 1u);
  }
}

TEST_F(DisplaysStrip, AChevronScrollsByItsStepOverAQuarterSecondAndStopsAtEitherEnd) {
  open("laptop_alone.json");
  for (int i = 0; i < 6; ++i) addDummy(200 + i);
  orvane::refreshSettingsPanes();
  auto scrolled = [&] {
    const auto top = firstRecorded(strip(), "the strip");
    return top.substr(top.find("scrolled="));
  };
  auto press = [&](std::int64_t tag) {
    auto button = tag > 0 ? pane().scrollRightButton : pane().scrollLeftButton;
    ASSERT_FALSE(button->isHidden());
    button->performClick();
  };
  const auto groupsBefore = platform::sim::animationGroups().size();
  press(1);
  EXPECT_EQ(scrolled(), "scrolled=120");
  const auto groups = platform::sim::animationGroups();
  ASSERT_EQ(groups.size(), groupsBefore + 1);
  EXPECT_EQ(groups.back().duration, 0.25);
  press(1);
  EXPECT_EQ(scrolled(), "scrolled=124");  // the document is 952 wide, the strip 828
  press(1);
  EXPECT_EQ(scrolled(), "scrolled=124");
  press(-1);
  EXPECT_EQ(scrolled(), "scrolled=4");
  press(-1);
  EXPECT_EQ(scrolled(), "scrolled=0");
  press(-1);
  EXPECT_EQ(scrolled(), "scrolled=0");
}

TEST_F(DisplaysStrip, AStripWithoutEntriesIsCentredAndAMementoStaysShownWithoutAButton) {
  open("laptop_alone.json");
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(1)));
  advance(2);
  EXPECT_EQ(firstRecorded(strip(), "the strip"), "strip content=372,0,84,78 document=828 scrolled=0");
  EXPECT_TRUE(entries().empty());
  // The remembered display is still the one shown, as disconnected, without
  // the EDID tools or the sections below the separators.
  const auto shown = rows();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[1], "\"Type:\" | text \"Built-in display (disconnected)\"");
  EXPECT_TRUE(linesWith(shown, "| line").empty());
}

TEST_F(DisplaysStrip, EntriesComeInTheMenusOrderWithDummiesLast) {
  openWith("[" + monitor(1, "Alpha", "00000000-0000-0000-0000-00000000000A") + "," +
           monitor(2, "Zeta", "00000000-0000-0000-0000-00000000000B") + "," +
           monitor(3, "Twin", "00000000-0000-0000-0000-0000000000F2") + "," +
           monitor(4, "TWIN", "00000000-0000-0000-0000-0000000000F1") + "," + monitor(5, "twin", "") + "," +
           monitor(6, "Aardvark", "00000000-0000-0000-0000-00000000000C", R"(, "vendor": "0xF0F0")") + "]");
  setDeviceValue(*displayNamed("Zeta"), PrefKey::orderingString, std::string("1"));
  // Dummies: by name, equal names by tag number.
  auto beta = addDummy(31, "Beta");
  addDummy(32, "Same");
  addDummy(33, "Same");
  setDeviceValue(*beta, PrefKey::orderingString, std::string("0"));
  orvane::refreshSettingsPanes();
  // "1ZETA" first; the three twins share a key and go by uuid, "-" (none)
  // first; the dummy-flagged display after every other display. Alpha, first
  // when the pane was built, stays selected.
  EXPECT_EQ(entries(), (std::vector<std::string>{"Zeta", "*Alpha", "twin", "TWIN", "Twin", "Aardvark", "Beta",
                                                 "Same", "Same"}));
  const auto lines = linesWith(strip(), "text \"Same\"");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_LT(lines[0].find("tag="), lines[0].size());
  auto tagOf = [](const std::string& line) { return std::stoll(line.substr(line.find("tag=") + 4)); };
  EXPECT_LT(tagOf(lines[0]), tagOf(lines[1]));
}

TEST_F(DisplaysStrip, AConnectedDummyShowsOnceWithItsDisplaysSectionsADisconnectedOneItsIdentifiers) {
  open();
  auto linked = addDummy(0x1234ABCD, "Linked");
  auto loose = addDummy(0x00C0FFEE, "Loose");
  setDeviceValue(*loose, PrefKey::customDisplayedName, std::string("Spare"));
  ASSERT_TRUE(linked->connect(orvane::Dummy::ConnectIf::always));
  advance(2);  // the pass that finds the virtual display
  EXPECT_EQ(entries(), (std::vector<std::string>{"*Color LCD", "Norvik 27Q", "Tevra TV", "Linked", "Spare"}));

  clickEntry("Linked");
  auto shown = rows();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], "\"Type:\" | text \"Dummy display\"");
  EXPECT_EQ(linesWith(shown, "Show in the app menu (applies only when dummy is connected)").size(), 1u);
  EXPECT_TRUE(clickIn("showDisplayAdditionalSettings"));
  EXPECT_FALSE(findPopUpSending("displayOnOffFunction:"));
  EXPECT_TRUE(has("customDisplayedName"));

  clickEntry("Spare");
  EXPECT_TRUE(clickIn("showDisplayPrefDetails"));
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "\"Name:\" | text \"Spare (Loose)\"",
                        "\"Type:\" | text \"Dummy display (disconnected)\"",
                        "\"\" | button \"Show detailed dummy information\" id=showDisplayPrefDetails tag=" +
                            std::to_string(loose->tagNumber) +
                            " action=toggleDevicePreference: ; disclosure open id=showDisplayPrefDetails tag=" +
                            std::to_string(loose->tagNumber) + " action=toggleDevicePreference:",
                        "\"Identifiers:\" | text \"Serial: C0FFEE, vendor: F0F0, tag: " +
                            std::to_string(loose->tagNumber) + "\\nUUID: \"",
                        "\"\" |",
                    }));
  EXPECT_TRUE(orvane::prefs().boolForKey(loose->prefsKey(PrefKey::showDisplayPrefDetails)));
}

TEST_F(DisplaysStrip, WhenTheSelectedDeviceLeavesTheFirstEntryIsSelected) {
  open();
  auto dummy = addDummy(77, "Gone");
  orvane::refreshSettingsPanes();
  clickEntry("Gone");
  EXPECT_EQ(lastRecorded(entries(), "the strip entries"), "*Gone");
  orvane::discardDummy(dummy->tagNumber);
  orvane::refreshSettingsPanes();
  EXPECT_EQ(entries(), (std::vector<std::string>{"*Color LCD", "Norvik 27Q", "Tevra TV"}));
  EXPECT_EQ(firstRecorded(rows(), "the rows"), "\"Name:\" | text \"Color LCD\"");
}

TEST_F(DisplaysStrip, AFieldBeingEditedWhenAnEntryIsClickedCommitsOnceAndOneGridRemains) {
  open();
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("showDisplayAdditionalSettings"));
  auto field = control<platform::TextField>(pane(), "customDisplayedName");
  ASSERT_TRUE(field);
  auto* window = pane().view()->window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->makeFirstResponder(field.get()));
  field->editText("Left Monitor");
  markLog();
  clickEntry("Tevra TV");
  // The field's commit stored its text once and rebuilt the status menu once.
  auto norvik = displayNamed("Norvik 27Q");
  EXPECT_EQ(orvane::prefs().stringForKey(norvik->prefsKey(PrefKey::customDisplayedName)), "Left Monitor");
  EXPECT_EQ(field->editingSessions(), 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Color LCD", "Left Monitor", "*Tevra TV"}));
  // One strip content view and one grid.
  EXPECT_EQ(pane().deviceSelectorScrolledView->subviews().size(), 1u);
  int grids = 0;
  for (auto& view : pane().scrolledView->subviews()) grids += view->isKindOf<platform::GridView>() ? 1 : 0;
  EXPECT_EQ(grids, 1);
  EXPECT_EQ(firstRecorded(rows(), "the rows"), "\"Name:\" | text \"Tevra TV\"");
}

TEST_F(DisplaysStrip, ACalibrationOfADisplayThatIsGoneOrNotSelectedEndsAtTheNextRebuild) {
  open();
  auto contentViews = [&] { return pane().deviceSelectorScrolledView->subviews().size(); };
  // The calibrated display is not there any more.
  pane().calibratingDisplayId = 99;
  pane().calibrationValue = 2.0f;
  orvane::refreshSettingsPanes();
  EXPECT_FALSE(pane().calibratingDisplayId);
  EXPECT_FALSE(pane().calibrationValue);
  EXPECT_EQ(contentViews(), 1u);
  // Another device than the calibrated one is selected.
  pane().calibratingDisplayId = displayNamed("Norvik 27Q")->identifier;
  clickEntry("Tevra TV");
  EXPECT_FALSE(pane().calibratingDisplayId);
  EXPECT_EQ(contentViews(), 1u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Color LCD", "Norvik 27Q", "*Tevra TV"}));
}

}  // namespace
}  // namespace orvane_test
