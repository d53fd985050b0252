// The "Set Resolution" submenu: the favourites and their editing, the
// default, native and halved-native modes, the undo, the lists of the current
// rate and depth with their duplicate rule, and "More Resolutions", as the
// settings shape them.
#include <gtest/gtest.h>

#include "display/display_arrangement.h"
#include "menu/resolution_submenu.h"
#include "platform/widgets/named_colors.h"
#include "submenu_fixture.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using Lines = std::vector<std::string>;

// Stores a boolean under the app-wide key for the given pref, so every submenu built afterwards
// reads the new value.
void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }

class ResolutionSubmenu : public SubmenuTest {
 protected:
  // On this machine: 2 a 4K monitor at 1920x1080 HiDPI (its default is
  // 2560x1440 HiDPI, its native mode 3840x2160), 3 a monitor without HiDPI
  // modes whose native mode is its default.
  std::string machineFile() const override { return "mode_menus.json"; }
  // Builds a new "Set Resolution" holder from the display's current modes and settings on every
  // call, so tests call it again after changing either; a null result means the display gets no
  // such submenu.
  static std::shared_ptr<platform::MenuItem> submenu(std::uint32_t id) {
    return orvane::makeResolutionSubmenu(display(id));
  }
};

TEST_F(ResolutionSubmenu, ListsTheModesOfTheCurrentRateAndDepthThenEveryOther) {
  auto holder = submenu(2);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->title, "Set Resolution");
  EXPECT_EQ(imageOf(*holder), "rectangle.stack");
  // The holder only opens its submenu; it sends no action of its own.
  EXPECT_FALSE(holder->action);
  EXPECT_EQ(titles(holder), (Lines{"Favorites", "Set Current As", "---",                               //
                                   "Default Resolution HiDPI", "Native Resolution LoDPI", "Native Halved HiDPI",  //
                                   "---",                                                                 //
                                   "HiDPI, 60Hz, 8 bpc", "2560x1440, Default", "[on] 1920x1080", "1280x720",    //
                                   "---",                                                                 //
                                   "LoDPI, 60Hz, 8 bpc", "3840x2160, Native", "1920x1080",                     //
                                   "---", "More Resolutions"}));
  // Every mode left out of the lists, widest first, then tallest, then by mode number.
  EXPECT_EQ(titles(itemTitled(holder, "More Resolutions")),
            (Lines{"3840x2160 LoDPI, 30Hz, 8 bpc, Native", "2560x1440 LoDPI, 60Hz, 8 bpc, Unsafe",
                   "1920x1080 HiDPI, 60Hz, 8 bpc", "1920x1080 LoDPI, 60Hz, 8 bpc", "1920x1080 HiDPI, 50Hz, 8 bpc",
                   "1920x1080 HiDPI, 60Hz, 10 bpc", "1280x600 LoDPI, 60Hz, 8 bpc"}));

  // Each item names the display and its mode; the active one's symbol is filled.
  const std::int64_t tag = display(2)->tagNumber;
  struct Expected {
    std::string title;
    std::int64_t mode;
    std::string image;
  };
  // Mode 1 is both the current mode and the halved native mode, so the halved item gets the filled
  // symbol and the current list item gets the checkmark.
  for (const auto& e : std::vector<Expected>{{"Default Resolution HiDPI", 2, "d.circle"},
                                             {"Native Resolution LoDPI", 4, "n.circle"},
                                             {"Native Halved HiDPI", 1, "h.circle.fill"},
                                             {"[on] 1920x1080", 1, "checkmark.circle"},
                                             {"2560x1440, Default", 2, "circle"}}) {
    SCOPED_TRACE(e.title);
    // titles() marks the checked item with a leading "[on] ", while itemTitled looks up the bare
    // title, so those five characters are cut off first.
    auto item = itemTitled(holder, e.title.starts_with("[on] ") ? e.title.substr(5) : e.title);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->action, "displayResolution:");
    // The tag packs the mode number above the display's tag number in steps of 16777216 (2^24):
    // mode 2 on display tag t gives 33554432 + t.
    EXPECT_EQ(item->tag, e.mode * 16777216 + tag);
    EXPECT_EQ(imageOf(*item), e.image);
  }
  // Headers are bold 13-point lines in the header text colour that send nothing.
  auto header = itemTitled(holder, "HiDPI, 60Hz, 8 bpc");
  // Each part is checked before the dereferences below, so a missing attributed title or font
  // fails the test instead of crashing it.
  ASSERT_TRUE(header && header->attributedTitle && header->attributedTitle->font);
  EXPECT_EQ(header->attributedTitle->font->pointSize, 13);
  EXPECT_EQ(header->attributedTitle->font->weight, platform::FontWeight::bold);
  // The expected colour is the named header colour as resolved in the light (aqua) appearance.
  EXPECT_EQ(header->attributedTitle->color,
            platform::resolveColor(platform::NamedColor::headerText, platform::AppearanceName::aqua));
  EXPECT_FALSE(header->action);
}

// Mode 3 is a second 1920x1080 HiDPI mode. Made active, it joins the HiDPI list beside mode 1, and
// mode 1 becomes the previous mode the undo item returns to (value 1).
TEST_F(ResolutionSubmenu, ASecondModeOfTheSameSizeShowsInTheHiDPIListOnlyWhenActive) {
  display(2)->setResolution(3);
  auto holder = submenu(2);
  EXPECT_EQ(titles(holder),
            (Lines{"Favorites", "Set Current As", "---", "Default Resolution HiDPI", "Native Resolution LoDPI",
                   "Native Halved HiDPI", "---", "Undo Last Mode Change", "---", "HiDPI, 60Hz, 8 bpc",
                   "2560x1440, Default", "1920x1080", "[on] 1920x1080", "1280x720", "---", "LoDPI, 60Hz, 8 bpc",
                   "3840x2160, Native", "1920x1080", "---", "More Resolutions"}));
  ASSERT_TRUE(hasItemTitled(holder, "Undo Last Mode Change"));
  EXPECT_EQ(valueField(*itemTitled(holder, "Undo Last Mode Change")), 1);
  EXPECT_EQ(imageOf(*itemTitled(holder, "Undo Last Mode Change")), "arrowshape.turn.up.backward.circle");
  // The low-resolution list has no such exception: its active second
  // 1920x1080 is left to "More Resolutions".
  display(2)->setResolution(6);
  holder = submenu(2);
  const Lines all = titles(holder);
  EXPECT_EQ(Lines(std::find(all.begin(), all.end(), "LoDPI, 60Hz, 8 bpc"), all.end()),
            (Lines{"LoDPI, 60Hz, 8 bpc", "3840x2160, Native", "1920x1080", "---", "More Resolutions"}));
  auto more = titles(itemTitled(holder, "More Resolutions"));
  EXPECT_NE(std::find(more.begin(), more.end(), "[on] 1920x1080 LoDPI, 60Hz, 8 bpc"), more.end());
}

// Each case turns its settings on and off again at the end, so every case starts from the
// defaults.
TEST_F(ResolutionSubmenu, SettingsWidenOrNarrowTheLists) {
  struct Case {
    const char* name;
    std::vector<PrefKey> settings;
    Lines lists;  // from the first header on
    Lines more;
  };
  const std::vector<Case> cases = {
      {"lower than 720 lines",
       {PrefKey::enableLessThan720p},
       {"HiDPI, 60Hz, 8 bpc", "2560x1440, Default", "[on] 1920x1080", "1280x720", "---", "LoDPI, 60Hz, 8 bpc",
        "3840x2160, Native", "1920x1080", "1280x600", "---", "More Resolutions"},
       {"3840x2160 LoDPI, 30Hz, 8 bpc, Native", "2560x1440 LoDPI, 60Hz, 8 bpc, Unsafe", "1920x1080 HiDPI, 60Hz, 8 bpc",
        "1920x1080 LoDPI, 60Hz, 8 bpc", "1920x1080 HiDPI, 50Hz, 8 bpc", "1920x1080 HiDPI, 60Hz, 10 bpc"}},
      {"no low resolutions beside HiDPI ones",
       {PrefKey::hideLowResolutionOption},
       {"HiDPI, 60Hz, 8 bpc", "2560x1440, Default", "[on] 1920x1080", "1280x720", "---", "More Resolutions"},
       {"3840x2160 LoDPI, 60Hz, 8 bpc, Native", "3840x2160 LoDPI, 30Hz, 8 bpc, Native",
        "2560x1440 LoDPI, 60Hz, 8 bpc, Unsafe", "1920x1080 HiDPI, 60Hz, 8 bpc", "1920x1080 LoDPI, 60Hz, 8 bpc",
        "1920x1080 LoDPI, 60Hz, 8 bpc", "1920x1080 HiDPI, 50Hz, 8 bpc", "1920x1080 HiDPI, 60Hz, 10 bpc",
        "1280x600 LoDPI, 60Hz, 8 bpc"}},
      {"every rate, depth and unsafe mode, numbered, sizes repeated",
       {PrefKey::additionalResolutionOptions},
       {"HiDPI Resolutions", "002 - 2560x1440, 60Hz, 8 bpc, Default", "[on] 001 - 1920x1080, 60Hz, 8 bpc",
        "003 - 1920x1080, 60Hz, 8 bpc", "009 - 1920x1080, 50Hz, 8 bpc", "010 - 1920x1080, 60Hz, 10 bpc",
        "012 - 1280x720, 60Hz, 8 bpc", "---", "Low Resolution (LoDPI)", "004 - 3840x2160, 60Hz, 8 bpc, Native",
        "008 - 3840x2160, 30Hz, 8 bpc, Native", "011 - 2560x1440, 60Hz, 8 bpc, Unsafe",
        "005 - 1920x1080, 60Hz, 8 bpc", "006 - 1920x1080, 60Hz, 8 bpc", "---", "More Resolutions"},
       {"007 - 1280x600 LoDPI, 60Hz, 8 bpc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (PrefKey key : c.settings) setBool(key, true);
    const Lines all = titles(submenu(2));
    // Cutting from the first title that starts with "HiDPI" matches both the short header "HiDPI,
    // 60Hz, 8 bpc" and the numbered layout's "HiDPI Resolutions".
    const auto first = std::find_if(all.begin(), all.end(), [](const std::string& t) { return t.starts_with("HiDPI"); });
    EXPECT_EQ(Lines(first, all.end()), c.lists);
    // The submenu is built a second time here, because the titles above were taken from a copy
    // that was not kept.
    EXPECT_EQ(titles(itemTitled(submenu(2), "More Resolutions")), c.more);
    for (PrefKey key : c.settings) setBool(key, false);
  }
}

TEST_F(ResolutionSubmenu, InvalidModesOnlyWhenAllowed) {
  // resolutions is indexed by mode number: index 12 is the "012 - 1280x720" of the numbered
  // layout, and index 8 is "008 - 3840x2160, 30Hz".
  display(2)->resolutions[12].isInvalid = true;  // 1280x720 HiDPI, in the HiDPI list
  display(2)->resolutions[8].isInvalid = true;   // 3840x2160 at 30Hz, under "More Resolutions"
  auto holder = submenu(2);
  EXPECT_FALSE(hasItemTitled(holder, "1280x720"));
  EXPECT_EQ(entryAt(titles(itemTitled(holder, "More Resolutions")), 0, "further resolution"),
            "2560x1440 LoDPI, 60Hz, 8 bpc, Unsafe");
  // Once invalid modes are allowed, they come back with an ", Invalid" suffix. The 30Hz native
  // mode then leads "More Resolutions" again, because it is the widest.
  setBool(PrefKey::allowInvalidResolutions, true);
  holder = submenu(2);
  EXPECT_TRUE(hasItemTitled(holder, "1280x720, Invalid"));
  EXPECT_EQ(entryAt(titles(itemTitled(holder, "More Resolutions")), 0, "further resolution"),
            "3840x2160 LoDPI, 30Hz, 8 bpc, Native, Invalid");
}

// Display 3 has no HiDPI modes, so hiding the low resolutions beside HiDPI ones removes nothing.
// Its low-resolution modes follow without a header.
TEST_F(ResolutionSubmenu, WithoutHiDPIModesTheLowResolutionsFollowWithoutHeader) {
  setBool(PrefKey::hideLowResolutionOption, true);
  auto holder = submenu(3);
  // Its native mode is its default: one item; nothing is halved.
  EXPECT_EQ(titles(holder), (Lines{"Favorites", "Set Current As", "---", "Default Resolution LoDPI", "---",
                                   "[on] 1920x1200, Default, Native", "1680x1050", "1280x800", "More Resolutions"}));
  // The active mode is the default, so the default item's symbol is filled.
  EXPECT_EQ(imageOf(*itemTitled(holder, "Default Resolution LoDPI")), "d.circle.fill");
  EXPECT_EQ(titles(itemTitled(holder, "More Resolutions")), Lines{"1920x1200 LoDPI, 60Hz, 10 bpc, Native"});
}

TEST_F(ResolutionSubmenu, FavouritesWithTheirEditingSubmenus) {
  // No favourites: five places to save into, nothing to remove.
  auto holder = submenu(2);
  EXPECT_EQ(titles(itemTitled(holder, "Set Current As")),
            (Lines{"Favorite 1", "Favorite 2", "Favorite 3", "Favorite 4", "Favorite 5", "---"}));
  EXPECT_EQ(imageOf(*itemTitled(holder, "Set Current As")), "plus.circle");
  EXPECT_FALSE(hasItemTitled(holder, "Remove"));

  // Takes a copy of the display's mode with the given number, so changing the copy leaves the
  // display's own list as it was.
  auto mode = [&](std::int64_t number) { return entryAt(display(2)->resolutions, number, "mode"); };
  // The copy is changed to a 1366x768 LoDPI size that the display does not have, so the favourite
  // that holds it is shown as unavailable.
  orvane::DisplayResolution gone = mode(9);
  gone.width = 1366;
  gone.height = 768;
  gone.hiDPI = false;
  // The favourites are keyed by slot and listed in slot order, 2, 3, then 5. In these cases, only
  // the entry whose second field is true shows no "- Alternative".
  display(2)->resolutionFavorites = {
      {5, {gone, false, std::nullopt}},
      {2, {mode(2), true, 2}},
      {3, {mode(1), std::nullopt, 1}},
  };
  holder = submenu(2);
  const Lines all = titles(holder);
  ASSERT_GE(all.size(), 7u);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 7),
            (Lines{"Favorites", "2560x1440 HiDPI, 60Hz", "1920x1080 HiDPI, 60Hz - Alternative",
                   "1366x768 LoDPI, 50Hz - Alternative - Unavailable", "Set Current As", "Remove", "---"}));
  const std::int64_t tag = display(2)->tagNumber;
  struct Expected {
    std::string title;
    std::int64_t tag;
    bool enabled;
    std::string image;
  };
  // A favourite that can be applied carries the mode and display tag and an action. The
  // unavailable one has tag 0, is disabled and has no action. Slot 3 holds the active mode 1, so
  // its number symbol is filled.
  for (const auto& e : std::vector<Expected>{
           {"2560x1440 HiDPI, 60Hz", 2 * 16777216 + tag, true, "2.circle"},
           {"1920x1080 HiDPI, 60Hz - Alternative", 1 * 16777216 + tag, true, "3.circle.fill"},
           {"1366x768 LoDPI, 50Hz - Alternative - Unavailable", 0, false, "5.circle"},
       }) {
    SCOPED_TRACE(e.title);
    auto item = itemTitled(holder, e.title);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag, e.tag);
    EXPECT_EQ(item->isEnabled, e.enabled);
    EXPECT_EQ(item->action.has_value() && !item->action->empty(), e.enabled);
    EXPECT_EQ(imageOf(*item), e.image);
  }
  // Slots that already hold a favourite are marked "(Override)"; saving into slot 4 packs 4 above
  // the display tag.
  EXPECT_EQ(titles(itemTitled(holder, "Set Current As")),
            (Lines{"Favorite 1", "Favorite 2 (Override)", "Favorite 3 (Override)", "Favorite 4",
                   "Favorite 5 (Override)", "---"}));
  auto save = itemTitled(itemTitled(holder, "Set Current As"), "Favorite 4");
  EXPECT_EQ(save->action, "saveFavorite:");
  EXPECT_EQ(save->tag, 4 * 16777216 + tag);
  auto remove = itemTitled(holder, "Remove");
  EXPECT_EQ(imageOf(*remove), "minus.circle");
  // "Remove" lists only the occupied slots. "Remove All" carries the bare display tag, with no
  // slot number above it.
  EXPECT_EQ(titles(remove), (Lines{"Favorite 2", "Favorite 3", "Favorite 5", "---", "Remove All"}));
  EXPECT_EQ(itemTitled(remove, "Favorite 5")->tag, 5 * 16777216 + tag);
  EXPECT_EQ(itemTitled(remove, "Remove All")->action, "removeFavorite:");
  EXPECT_EQ(itemTitled(remove, "Remove All")->tag, tag);
  EXPECT_EQ(imageOf(*itemTitled(remove, "Remove All")), "trash");

  // With the bit depths shown, favourites show theirs.
  setBool(PrefKey::additionalResolutionOptions, true);
  EXPECT_TRUE(hasItemTitled(submenu(2), "2560x1440 HiDPI, 60Hz, 8 bpc"));
}

TEST_F(ResolutionSubmenu, UndoAndSeparatorsOfRealAndVirtualDisplays) {
  struct Case {
    bool dummy;
    std::optional<std::int64_t> previous;
    Lines head;  // up to the HiDPI header
  };
  // A real display always has the default, native and halved block, followed by a separator. A
  // virtual one has none of it, and with a previous mode it gets a second "---" before the undo
  // item.
  const std::vector<Case> cases = {
      {false, std::nullopt,
       {"Favorites", "Set Current As", "---", "Default Resolution HiDPI", "Native Resolution LoDPI",
        "Native Halved HiDPI", "---"}},
      {false, 4,
       {"Favorites", "Set Current As", "---", "Default Resolution HiDPI", "Native Resolution LoDPI",
        "Native Halved HiDPI", "---", "Undo Last Mode Change", "---"}},
      {true, std::nullopt, {"Favorites", "Set Current As", "---"}},
      {true, 4, {"Favorites", "Set Current As", "---", "---", "Undo Last Mode Change", "---"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dummy ? "virtual" : "real") + (c.previous ? " with a previous mode" : ""));
    // The flags are set directly on the display and take effect at the next submenu() call;
    // isDummy is reset afterwards so the display is real again for what follows.
    display(2)->isDummy = c.dummy;
    display(2)->previousResolutionModeNumber = c.previous;
    const Lines all = titles(submenu(2));
    const auto header = std::find(all.begin(), all.end(), "HiDPI, 60Hz, 8 bpc");
    EXPECT_EQ(Lines(all.begin(), header), c.head);
  }
  display(2)->isDummy = false;
}

TEST_F(ResolutionSubmenu, AMirrorTargetGetsNoneUnlessAllowed) {
  // The mirror is set up by display number. Advancing 1.1 seconds lets the app's pass notice it
  // before display 2 is checked as the target.
  orvane::configureMirror(3, 2);
  advance(1.1);
  ASSERT_TRUE(display(2)->mirroring.isMirrorTarget);
  EXPECT_FALSE(submenu(2));
  // The entry's item in the status menu is gone as well, not only the submenu built directly.
  EXPECT_FALSE(hasEntryItemAt("Kestrel 4K", {"Set Resolution"}));
  setBool(PrefKey::allowResolutionMenuForMirrorTarget, true);
  EXPECT_TRUE(submenu(2));
}

}  // namespace
}  // namespace orvane_test
