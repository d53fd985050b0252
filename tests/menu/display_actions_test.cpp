// The delegate's actions of the display submenus: placing, mirroring, the
// main display, twins and rotation on an arranged desk; mode switches,
// favourites, protections, HDR, auto brightness and HiDPI on the status
// menu's machine.
#include <gtest/gtest.h>

#include "app/display_registry.h"
#include "display/display_arrangement.h"
#include "menu/arrangement_submenus.h"
#include "menu/display_actions.h"
#include "menu/mode_submenus.h"
#include "platform/sim/graphics.h"
#include "platform/widgets/application.h"
#include "submenu_fixture.h"
#include "support/recorded.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using orvane::Direction;
using orvane::PrefKey;
using Lines = std::vector<std::string>;

// Sends the item's action with the item as sender, as a click on it does.
void send(const std::shared_ptr<platform::MenuItem>& item) {
  ASSERT_TRUE(item);
  ASSERT_TRUE(platform::Application::shared()->sendAction(item->action, nullptr, item.get()));
}
// A menu item carrying `tag` and sending `selector`.
std::shared_ptr<platform::MenuItem> itemWithTag(const std::string& selector, std::int64_t tag) {
  auto item = platform::MenuItem::make("", selector);
  item->tag = tag;
  return item;
}

platform::Point origin(std::uint32_t id) { return systemDisplay(id).bounds.origin; }

// On this machine: 1 a 2560x1440 monitor at (0, 0), the main display; 2 and
// 3 two identical monitors, 2 at 2560x1440 at (-2560, 1440), 3 at 1920x1080
// at (-1920, 2880).
class ArrangementActions : public SubmenuTest {
 protected:
  std::string machineFile() const override { return "arrangement.json"; }
  // The place `title` beside display 1 in display 3's arrangement submenu.
  static std::shared_ptr<platform::MenuItem> placeBesideMain(const std::string& title) {
    return itemTitled(itemTitled(orvane::makeArrangementSubmenu(display(3)), "Main Monitor"), title);
  }
};

TEST_F(ArrangementActions, MoveDisplayPlacesItAgainstTheOtherByTheTagsSideAndAlignment) {
  // Right of or below the other display the app asks for a point of gap,
  // which the window server closes; a corner place meets the other display
  // only at a point, so the window server slides it two points along the edge
  // (a contact of a single point is none).
  struct Case {
    std::string title;
    std::string asked;
    double x, y;
  };
  const Case cases[] = {
      {"Left - Align Bottom", "(-1920, 360)", -1920, 360},    {"Right - Align Top", "(2561, 0)", 2560, 0},
      {"Corner - Top-Left", "(-1920, -1080)", -1920, -1078},  {"Top - Align Right", "(640, -1080)", 640, -1080},
      {"Bottom - Align Center", "(320, 1441)", 320, 1440},    {"Corner - Bottom-Right", "(2561, 1441)", 2560, 1438},
      {"Left - Align Center", "(-1920, 180)", -1920, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    send(placeBesideMain(c.title));
    const auto asked = platform::sim::describeTransaction(lastRecorded(platform::sim::transactionLog(), "the transactions"));
    EXPECT_NE(asked.find("origin 3 " + c.asked), std::string::npos) << asked;
    EXPECT_EQ(origin(3), (platform::Point{c.x, c.y}));
    EXPECT_EQ(origin(1), (platform::Point{0, 0}));
  }
  // A tag that names a display no longer there moves nothing.
  const auto transactions = platform::sim::transactionLog().size();
  send(itemWithTag("moveDisplay:", *required(orvane::arrangementTag(display(3)->tagNumber, 999, 1, 3), "arrangement tag")));
  EXPECT_EQ(platform::sim::transactionLog().size(), transactions);
}

TEST_F(ArrangementActions, SideAndAlignmentCodesDecodeAsDirections) {
  struct Case {
    int side, alignment;
    Direction expectedSide, expectedAlignment;
  };
  const Case cases[] = {
      {1, 3, Direction::left, Direction::bottom},   {2, 1, Direction::right, Direction::top},
      {3, 1, Direction::top, Direction::left},      {4, 3, Direction::bottom, Direction::right},
      {3, 2, Direction::top, Direction::center},    {1, 4, Direction::left, Direction::topLeft},
      {2, 5, Direction::right, Direction::topRight}, {1, 6, Direction::left, Direction::bottomLeft},
      {2, 7, Direction::right, Direction::bottomRight},
      {0, 1, Direction::unknown, Direction::left},  {5, 3, Direction::unknown, Direction::right},
      {1, 0, Direction::left, Direction::unknown},  {1, 8, Direction::left, Direction::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + "/" + std::to_string(c.alignment));
    const std::int64_t tag = *required(orvane::arrangementTag(3, 1, c.side, c.alignment), "arrangement tag");
    const Direction side = orvane::arrangementSide(orvane::tagField(tag, orvane::kArrangementSideShift,
                                                                    orvane::kArrangementSideWidth));
    EXPECT_EQ(side, c.expectedSide);
    EXPECT_EQ(orvane::arrangementAlignment(orvane::tagField(tag, orvane::kArrangementAlignmentShift,
                                                            orvane::kArrangementAlignmentWidth),
                                           side),
              c.expectedAlignment);
  }
}

TEST_F(ArrangementActions, MirrorDisplayStartsAndEndsMirroring) {
  const std::int64_t main = display(1)->tagNumber, twin = display(2)->tagNumber;
  send(itemWithTag("mirrorDisplay:", valueTag(twin, main)));
  EXPECT_EQ(systemDisplay(2).mirrorOf, std::optional<platform::DisplayID>(1));
  EXPECT_TRUE(loggedContains("Configured mirror, primary Display is 1"));
  advance(1.1);
  // No display in the display field: the value-field display leaves mirroring.
  send(itemWithTag("mirrorDisplay:", valueTag(0, twin)));
  EXPECT_FALSE(systemDisplay(2).mirrorOf);
  advance(1.1);
  // No display to show (none in the value field, or one no display has): the
  // display-field display stops mirroring.
  for (const std::int64_t shown : {std::int64_t{0}, std::int64_t{999}}) {
    SCOPED_TRACE(shown);
    send(itemWithTag("mirrorDisplay:", valueTag(twin, main)));
    advance(1.1);
    ASSERT_EQ(systemDisplay(2).mirrorOf, std::optional<platform::DisplayID>(1));
    send(itemWithTag("mirrorDisplay:", valueTag(twin, shown)));
    EXPECT_FALSE(systemDisplay(2).mirrorOf);
    advance(1.1);
  }
  // Neither field names a display: nothing happens.
  const auto transactions = platform::sim::transactionLog().size();
  send(itemWithTag("mirrorDisplay:", valueTag(0, 999)));
  EXPECT_EQ(platform::sim::transactionLog().size(), transactions);
}

TEST_F(ArrangementActions, MainDisplayTwinsAndRotation) {
  markLog();
  send(itemWithTag("setAsMainDisplay:", display(3)->tagNumber));
  EXPECT_TRUE(systemDisplay(3).main);
  EXPECT_EQ(origin(3), (platform::Point{0, 0}));
  // Display 1 meets display 2 only at a corner there: it slides two points along the edge.
  EXPECT_EQ(origin(1), (platform::Point{1920, -2878}));
  EXPECT_TRUE(loggedContains("Received display main change tag " + std::to_string(display(3)->tagNumber)));
  advance(1.1);

  // Only the display that heads its group of twins swaps it.
  ASSERT_EQ(orvane::identicalDisplayGroups().size(), 1u);
  ASSERT_EQ(entryAt(entryAt(orvane::identicalDisplayGroups(), 0, "group of twins"), 0, "twin"), display(2));
  const auto transactions = platform::sim::transactionLog().size();
  send(itemWithTag("swapIdenticalDisplays:", display(3)->tagNumber));
  EXPECT_EQ(platform::sim::transactionLog().size(), transactions);
  send(itemWithTag("swapIdenticalDisplays:", display(2)->tagNumber));
  EXPECT_EQ(origin(2), (platform::Point{0, 0}));
  EXPECT_EQ(systemDisplay(2).width, 1920);
  EXPECT_EQ(origin(3), (platform::Point{-640, -1440}));
  EXPECT_EQ(systemDisplay(3).width, 2560);
  advance(1.1);

  send(itemTitled(orvane::makeRotationSubmenu(display(2)), "Rotate Screen by 90°"));
  EXPECT_EQ(systemDisplay(2).rotation, 90);
}

// On the status menu's machine: 1 the laptop panel (main), 2 a 27-inch
// monitor at 1920x1080 HiDPI, 4 a television.
using DisplayActions = SubmenuTest;

TEST_F(DisplayActions, DisplayResolutionSwitchesLogsAndRebuildsWithAnUndo) {
  markLog();
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Set Resolution", "Native Resolution LoDPI"}));
  EXPECT_EQ(systemDisplay(2).width, 3840);
  EXPECT_FALSE(systemDisplay(2).hiDPI);
  const std::int64_t t = display(2)->tagNumber;
  EXPECT_TRUE(loggedInOrder({"Received resolution change from tag " + std::to_string(5 * 16777216 + t),
                             "Resolution change display " + std::to_string(t), "Resolution change item 5",
                             "Changing resolution for display " + display(2)->prefsId() + " to 5",
                             "Global display coordinate space size is 5376.0x3240.0", "Menu update"}));
  auto undo = entryItemAt("Norvik 27Q", {"Set Resolution", "Undo Last Mode Change"});
  ASSERT_TRUE(undo);
  EXPECT_EQ(valueField(*undo), 1);
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Set Resolution", "Undo Last Mode Change"}));
  EXPECT_EQ(systemDisplay(2).width, 1920);
  EXPECT_TRUE(systemDisplay(2).hiDPI);

  // A tag of 0 is only logged.
  markLog();
  send(itemWithTag("displayResolution:", 0));
  EXPECT_EQ(logged(), Lines{"Received resolution change from tag 0 "});
}

TEST_F(DisplayActions, FavouritesAreSavedAndRemoved) {
  const auto key = display(2)->prefsKey(PrefKey::resolutionFavorites);
  auto stored = [&] {
    Lines numbers;
    if (auto value = orvane::prefs().object(key); value && value->asDictionary())
      for (auto& [number, fields] : *value->asDictionary()) numbers.push_back(number);
    return numbers;
  };
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Set Resolution", "Set Current As", "Favorite 2"}));
  ASSERT_EQ(stored(), Lines{"2"});
  const auto fields = *required(
      entryAt(*orvane::prefs().object(key)->asDictionary(), "2", "favourite").asDictionary(), "favourite 2's fields");
  EXPECT_EQ(entryAt(fields, "width", "favourite field"), platform::Value(std::string("1920")));
  EXPECT_EQ(entryAt(fields, "hiDPI", "favourite field"), platform::Value(std::string("1")));
  // The rebuilt submenu shows it, active, and offers to override and remove it.
  auto favorite = entryItemAt("Norvik 27Q", {"Set Resolution", "1920x1080 HiDPI, 60Hz"});
  ASSERT_TRUE(favorite);
  EXPECT_EQ(imageOf(*favorite), "2.circle.fill");
  EXPECT_TRUE(hasEntryItemAt("Norvik 27Q", {"Set Resolution", "Set Current As", "Favorite 2 (Override)"}));
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Set Resolution", "Set Current As", "Favorite 4"}));
  EXPECT_EQ(stored(), (Lines{"2", "4"}));

  // A number not stored: the favourites are saved unchanged and the menu rebuilt.
  markLog();
  send(itemWithTag("removeFavorite:", valueTag(display(2)->tagNumber, 3)));
  EXPECT_EQ(stored(), (Lines{"2", "4"}));
  EXPECT_TRUE(loggedInOrder({"Received favorite remove from tag", "Menu update"}));
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Set Resolution", "Remove", "Favorite 2"}));
  EXPECT_EQ(stored(), Lines{"4"});
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Set Resolution", "Remove", "Remove All"}));
  EXPECT_FALSE(orvane::prefs().objectExists(key));
  EXPECT_TRUE(display(2)->resolutionFavorites.empty());
  EXPECT_FALSE(hasEntryItemAt("Norvik 27Q", {"Set Resolution", "Remove"}));

  // Without its current mode in the table the display stores nothing and the menu stays.
  display(2)->resolutions.erase(display(2)->resolutionModeNumber);
  markLog();
  send(itemWithTag("saveFavorite:", valueTag(display(2)->tagNumber, 1)));
  EXPECT_FALSE(orvane::prefs().objectExists(key));
  EXPECT_FALSE(loggedContains("Menu update"));
}

TEST_F(DisplayActions, ProtectionSwitchesRecordAndRemove) {
  struct Case {
    std::string off, on;
    PrefKey key;
    platform::Value recorded;
  };
  const Case cases[] = {
      {"Protect Screen Resolution", "Protect Screen Resolution (1920x1080 HiDPI)", PrefKey::protectResolution,
       std::string("1920x1080 HiDPI")},
      {"Protect Refresh Rate", "Protect Refresh Rate (60Hz)", PrefKey::protectRefreshRate, std::string("60Hz")},
      {"Protect Rotation", "Protect Rotation (0°)", PrefKey::protectRotation, std::int64_t{0}},
      {"Protect HDR Status", "Protect HDR Status (HDR Off)", PrefKey::protectHDR, false},
  };
  const auto& store = orvane::prefs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.off);
    const auto key = display(2)->prefsKey(c.key);
    ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Config Protection", c.off}));
    ASSERT_TRUE(store.object(key));
    EXPECT_EQ(*store.object(key), c.recorded);
    ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Config Protection", c.on}));
    EXPECT_FALSE(store.objectExists(key));
  }
  // Only menu items switch protections.
  auto button = std::make_shared<platform::Button>();
  button->tag = display(2)->tagNumber;
  for (const char* selector : {"protectResolution:", "protectAll:", "highResolution:"})
    platform::Application::shared()->sendAction(std::string(selector), nullptr, button.get());
  EXPECT_FALSE(store.objectExists(display(2)->prefsKey(PrefKey::protectResolution)));
  EXPECT_EQ(systemDisplay(2).width, 1920);
  EXPECT_TRUE(systemDisplay(2).hiDPI);

  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Config Protection", "Enable All Protections"}));
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Config Protection", "Disable All Protections"}));
  for (const auto& c : cases) EXPECT_FALSE(store.objectExists(display(2)->prefsKey(c.key)));
}

TEST_F(DisplayActions, MainStatusProtectionFollowsTheNewestToken) {
  const auto key = display(1)->prefsKey(PrefKey::protectAsMain);
  const auto token = orvane::prefsKey(PrefKey::protectAsMainToken);
  auto& store = orvane::prefs();
  markLog();
  ASSERT_TRUE(chooseInEntry("Color LCD", {"Config Protection", "Protect Main Status"}));
  EXPECT_TRUE(loggedContains("protectAsMain true"));
  ASSERT_TRUE(store.objectExists(key));
  EXPECT_EQ(store.integerForKey(key), store.integerForKey(token));
  // Holding the newest token: the switch releases it.
  markLog();
  ASSERT_TRUE(chooseInEntry("Color LCD", {"Config Protection", "Protect Main Status"}));
  EXPECT_TRUE(loggedContains("protectAsMain false"));
  EXPECT_FALSE(store.objectExists(key));
  // A record of an older token counts as off: the switch protects again.
  store.set(key, store.integerForKey(token) - 1);
  markLog();
  send(itemWithTag("protectAsMain:", display(1)->tagNumber));
  EXPECT_TRUE(loggedContains("protectAsMain true"));
  EXPECT_EQ(store.integerForKey(key), store.integerForKey(token));
}

TEST_F(DisplayActions, ToggleHDRBringsOnePassASecondLater) {
  const std::int64_t pass = orvane::displayConfigurationPass();
  markLog();
  send(itemWithTag("toggleHDR:", display(2)->tagNumber));
  EXPECT_TRUE(systemDisplay(2).hdrEnabled);
  EXPECT_TRUE(loggedContains("Toggling HDR for " + std::to_string(display(2)->tagNumber)));
  EXPECT_FALSE(loggedContains("Menu update"));
  advance(0.99);
  EXPECT_EQ(orvane::displayConfigurationPass(), pass);
  advance(0.02);
  EXPECT_EQ(orvane::displayConfigurationPass(), pass + 1);
  EXPECT_TRUE(loggedContains("Menu update"));
  advance(5);
  EXPECT_EQ(orvane::displayConfigurationPass(), pass + 1);
  send(itemWithTag("toggleHDR:", display(2)->tagNumber));
  EXPECT_FALSE(systemDisplay(2).hdrEnabled);
  advance(1.1);
  // Tag 0: nothing is asked for.
  send(itemWithTag("toggleHDR:", 0));
  advance(1.1);
  EXPECT_EQ(orvane::displayConfigurationPass(), pass + 2);
}

TEST_F(DisplayActions, AutoBrightnessSwitchesWhereTheDisplayHasIt) {
  ASSERT_TRUE(systemDisplay(1).ambientLightCompensationEnabled);
  markLog();
  send(itemWithTag("toggleAutoBrightness:", display(1)->tagNumber));
  EXPECT_FALSE(systemDisplay(1).ambientLightCompensationEnabled);
  EXPECT_TRUE(loggedInOrder({"Toggling Auto Brightness for " + std::to_string(display(1)->tagNumber), "Menu update"}));
  // Without ambient-light support: nothing is switched, the menu is rebuilt.
  auto switches = [] {
    const auto all = platform::sim::ambientLightCalls();
    return std::count_if(all.begin(), all.end(),
                         [](auto& call) { return call.kind != platform::sim::AmbientLightCall::Kind::query; });
  };
  const auto calls = switches();
  markLog();
  send(itemWithTag("toggleAutoBrightness:", display(2)->tagNumber));
  EXPECT_EQ(switches(), calls);
  EXPECT_TRUE(loggedContains("Menu update"));
  markLog();
  send(itemWithTag("toggleAutoBrightness:", 0));
  EXPECT_FALSE(loggedContains("Menu update"));
}

TEST_F(DisplayActions, HighResolutionSwitchesToTheOtherDensity) {
  send(itemWithTag("highResolution:", display(2)->tagNumber));
  auto state = required(platform::sim::displayState(2), "display 2 on the window server", describeSystemDisplays);
  EXPECT_EQ(state->width, 1920);
  EXPECT_EQ(state->height, 1080);
  EXPECT_FALSE(state->hiDPI);
}

}  // namespace
}  // namespace orvane_test
