// The arrangement submenu (the displays offered and the sixteen places with
// their tags and pictures) and the protection submenu (the switches a display
// can have, their recorded values and the main-display token).
#include <gtest/gtest.h>

#include "display/display_arrangement.h"
#include "menu/arrangement_submenus.h"
#include "menu/display_actions.h"
#include "platform/core/value.h"
#include "platform/sim/machine.h"
#include "submenu_fixture.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using Lines = std::vector<std::string>;

void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }

const Lines kPositions{"Left - Align Bottom",  "Left - Align Center",   "Left - Align Top",      "---",
                       "Corner - Top-Left",    "---",                   "Top - Align Left",      "Top - Align Center",
                       "Top - Align Right",    "---",                   "Corner - Top-Right",    "---",
                       "Right - Align Top",    "Right - Align Center",  "Right - Align Bottom",  "---",
                       "Corner - Bottom-Right", "---",                  "Bottom - Align Right",  "Bottom - Align Center",
                       "Bottom - Align Left",  "---",                   "Corner - Bottom-Left"};

// On the status menu's machine: 1 the laptop panel (main), 2 a monitor, 4 a television.
using ArrangementSubmenu = SubmenuTest;

TEST_F(ArrangementSubmenu, EveryOtherDisplayWithTheSixteenPlaces) {
  auto move = orvane::makeArrangementSubmenu(display(2));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->title, "Move Next to");
  EXPECT_EQ(imageOf(*move), "rectangle.3.offgrid");
  EXPECT_FALSE(move->action);
  EXPECT_EQ(titles(move), (Lines{"Color LCD", "Tevra TV"}));
  auto places = itemTitled(move, "Tevra TV");
  EXPECT_EQ(titles(places), kPositions);

  // Each place: this display, the other one, then its alignment and side.
  const std::int64_t t = display(2)->tagNumber, o = display(4)->tagNumber;
  struct Expected {
    std::string title;
    std::int64_t code;  // side x 16 + alignment
    std::string image;
  };
  for (const auto& e : std::vector<Expected>{{"Left - Align Bottom", 0x13, "1"},
                                             {"Corner - Top-Left", 0x14, "4"},
                                             {"Top - Align Right", 0x33, "7"},
                                             {"Corner - Top-Right", 0x25, "8"},
                                             {"Right - Align Center", 0x22, "10"},
                                             {"Corner - Bottom-Right", 0x27, "12"},
                                             {"Bottom - Align Left", 0x41, "15"},
                                             {"Corner - Bottom-Left", 0x16, "16"}}) {
    SCOPED_TRACE(e.title);
    auto item = itemTitled(places, e.title);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, t + o * (std::int64_t{1} << 24) + e.code * (std::int64_t{1} << 48));
    EXPECT_EQ(item->action, "moveDisplay:");
    EXPECT_EQ(imageOf(*item), e.image);
  }
  EXPECT_EQ(orvane::arrangementTag(5, 7, 1, 3), std::optional<std::int64_t>(0x13000007000005));
  EXPECT_FALSE(orvane::arrangementTag(5, std::int64_t{1} << 24, 1, 3));

  // Without symbol images the places keep their pictures; the holders lose theirs.
  setBool(PrefKey::hideMenuIcons, true);
  move = required(orvane::makeArrangementSubmenu(display(2)), "\"Move Next to\" of display 2");
  EXPECT_EQ(imageOf(*move), "");
  EXPECT_EQ(imageOf(*itemTitled(itemTitled(move, "Color LCD"), "Top - Align Center")), "6");
}

TEST_F(ArrangementSubmenu, MirrorsOfflineAndRememberedDisplaysAreNotOffered) {
  // The television shows the monitor's picture.
  orvane::configureMirror(2, 4);
  advance(1.1);
  // For the panel the television is a mirror target: one display is left,
  // and the item opens its places directly.
  auto move = orvane::makeArrangementSubmenu(display(1));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->title, "Move Next to Norvik 27Q");
  EXPECT_EQ(imageOf(*move), "rectangle.3.offgrid");
  EXPECT_EQ(titles(move), kPositions);
  // For the monitor the television is in its own mirror set.
  EXPECT_EQ(required(orvane::makeArrangementSubmenu(display(2)), "\"Move Next to\" of display 2")->title,
            "Move Next to Color LCD");
  orvane::configureMirror(2, 0);
  advance(1.1);
  ASSERT_EQ(titles(orvane::makeArrangementSubmenu(display(2))), (Lines{"Color LCD", "Tevra TV"}));

  display(4)->isOnline = false;
  EXPECT_EQ(required(orvane::makeArrangementSubmenu(display(2)), "\"Move Next to\" of display 2")->title,
            "Move Next to Color LCD");
  display(4)->isOnline = true;

  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(4)));
  advance(1.1);
  ASSERT_TRUE(required(orvane::displayWithID(4, orvane::IncludeMementos::yes), "display 4 among the mementos",
                       describeDevices)
                  ->isMemento);
  EXPECT_EQ(required(orvane::makeArrangementSubmenu(display(2)), "\"Move Next to\" of display 2")->title,
            "Move Next to Color LCD");
  // Alone, a display has nowhere to go.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(2)));
  advance(1.1);
  EXPECT_FALSE(orvane::makeArrangementSubmenu(display(1)));
  EXPECT_FALSE(hasEntryItemAt("Color LCD", {"Move Next to"}));
}

// A rebuild may take over the places menus of the rebuild before, unchanged;
// one that was touched meanwhile (an item hidden, the menu left open) is made
// anew, and an item disabled when its menu opened is enabled again, so every
// rebuild shows the places as a new menu would.
TEST_F(ArrangementSubmenu, EveryRebuildShowsThePlacesAsNew) {
  using Path = std::pair<std::string, std::vector<std::string>>;
  const Path hidden{"Norvik 27Q", {"Move Next to", "Tevra TV"}}, opened{"Norvik 27Q", {"Move Next to", "Color LCD"}},
      disabled{"Color LCD", {"Move Next to", "Norvik 27Q"}};
  orvane::updateMenu();
  auto places = [](const Path& path) {
    auto holder = entryItemAt(path.first, path.second);
    return holder ? holder->submenu() : nullptr;
  };
  ASSERT_TRUE(places(hidden) && places(opened) && places(disabled));
  itemTitled(*places(hidden), "Top - Align Center")->isHidden = true;
  itemTitled(*places(disabled), "Top - Align Right")->isEnabled = false;
  auto wasOpen = places(opened);
  wasOpen->open();
  orvane::updateMenu();
  for (const Path& path : {hidden, opened, disabled}) {
    SCOPED_TRACE(path.first + " > " + path.second.back());
    auto menu = places(path);
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), kPositions);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(menu->timesOpened, 0);
    for (const auto& item : menu->items()) {
      EXPECT_FALSE(item->isHidden) << item->title;
      EXPECT_EQ(item->isEnabled, !item->isSeparatorItem()) << item->title;
    }
  }
  wasOpen->close();
}

using ProtectionSubmenu = SubmenuTest;

TEST_F(ProtectionSubmenu, OneSwitchPerProtectionTheDisplayCanHave) {
  const Lines tail{"---", "Enable All Protections", "Disable All Protections", "---",
                   "⚠ Only settings made via the app are protected!"};
  struct Case {
    std::uint32_t display;
    Lines switches;
  };
  const Case cases[] = {
      {1, {"Protect Screen Resolution", "Protect Refresh Rate", "Protect Main Status"}},  // main, no rotation, no HDR
      {2, {"Protect Screen Resolution", "Protect Refresh Rate", "Protect Rotation", "Protect HDR Status"}},
      {4, {"Protect Screen Resolution", "Protect Refresh Rate", "Protect HDR Status"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    auto holder = orvane::makeProtectionSubmenu(display(c.display));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->title, "Config Protection");
    EXPECT_EQ(imageOf(*holder), "shield.lefthalf.fill");
    Lines expected = c.switches;
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(titles(holder), expected);
    for (auto& item : submenuOf(holder)->items())
      if (item->action && !item->action->empty()) {
        EXPECT_EQ(item->tag, display(c.display)->tagNumber);
      }
  }
  auto holder = orvane::makeProtectionSubmenu(display(2));
  EXPECT_EQ(itemTitled(holder, "Protect Rotation")->action, "protectRotation:");
  EXPECT_EQ(imageOf(*itemTitled(holder, "Protect Rotation")), "circle");
  EXPECT_EQ(imageOf(*itemTitled(holder, "Enable All Protections")), "checkmark.shield");
  EXPECT_EQ(itemTitled(holder, "Disable All Protections")->action, "protectRemoveAll:");
  auto warning = itemTitled(holder, "⚠ Only settings made via the app are protected!");
  ASSERT_TRUE(warning->attributedTitle && warning->attributedTitle->font);
  EXPECT_EQ(warning->attributedTitle->font->pointSize, 11);
  EXPECT_EQ(warning->attributedTitle->font->weight, platform::FontWeight::regular);
}

TEST_F(ProtectionSubmenu, SwitchesThatAreOnShowTheRecordedValue) {
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Config Protection", "Enable All Protections"}));
  ASSERT_TRUE(chooseInEntry("Color LCD", {"Config Protection", "Enable All Protections"}));
  EXPECT_EQ(titles(orvane::makeProtectionSubmenu(display(2))),
            (Lines{"[on] Protect Screen Resolution (1920x1080 HiDPI)", "[on] Protect Refresh Rate (60Hz)",
                   "[on] Protect Rotation (0°)", "[on] Protect HDR Status (HDR Off)", "---",
                   "Enable All Protections", "Disable All Protections", "---",
                   "⚠ Only settings made via the app are protected!"}));
  EXPECT_EQ(entryAt(titles(orvane::makeProtectionSubmenu(display(1))), 2, "protection switch"), "[on] Protect Main Status");

  // A main-display record that no longer holds the newest token shows off.
  auto& store = orvane::prefs();
  const auto token = orvane::prefsKey(PrefKey::protectAsMainToken);
  store.set(token, store.integerForKey(token) + 1);
  EXPECT_EQ(entryAt(titles(orvane::makeProtectionSubmenu(display(1))), 2, "protection switch"), "Protect Main Status");
  ASSERT_TRUE(display(1)->prefsExists(PrefKey::protectAsMain));

  // A resolution record that holds no text shows empty brackets.
  store.set(display(2)->prefsKey(PrefKey::protectResolution), platform::Value(platform::Array{}));
  EXPECT_EQ(entryAt(titles(orvane::makeProtectionSubmenu(display(2))), 0, "protection switch"), "[on] Protect Screen Resolution ()");
}

}  // namespace
}  // namespace orvane_test
