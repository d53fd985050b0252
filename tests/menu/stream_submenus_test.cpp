// The mirror, full-screen stream and picture-in-picture submenus of a
// display: the displays offered and their tags, what a mirror target keeps,
// the app's virtual displays among the candidates, and the options with their
// states, enabled flags and images.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/display_registry.h"
#include "display/display_arrangement.h"
#include "menu/stream_submenus.h"
#include "platform/graphics/display_info.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/widgets/window.h"
#include "submenu_fixture.h"
#include "ui/generic_slider.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_view_controller.h"
#include "support/lookups.h"
#include "support/results.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using Lines = std::vector<std::string>;

// Stores an app-wide setting through orvane::prefsKey, unlike the per-display keys that the tests
// write with d->prefsKey.
void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }
// Moves a number above the low 24 bits of a menu tag, so one tag can carry two numbers. For
// example, high(3) is 3 << 24 = 50331648, and t + high(3) keeps t in the low part and 3 above it.
std::int64_t high(std::int64_t tagNumber) { return tagNumber << 24; }

// The stream options after "Stop Streaming" (no stream running), stored values at their defaults.
const Lines kStreamOptions{"---",
                           "Enable Cropping",
                           "Define Crop Area",
                           "---",
                           "Flip Horizontally",
                           "Flip Vertically",
                           "---",
                           "[on] No Stream Rotation",
                           "Rotate Stream by 90°",
                           "Rotate Stream by 180°",
                           "Rotate Stream by 270°",
                           "---",
                           "Free Aspect Ratio",
                           "Hide Mouse Cursor",
                           "---",
                           "Vertical Alignment - Top",
                           "[on] Vertical Alignment - Center",
                           "Vertical Alignment - Bottom",
                           "Horizontal Alignment - Left",
                           "[on] Horizontal Alignment - Center",
                           "Horizontal Alignment - Right",
                           "---",
                           ""};  // the underscan slider's row

// The picture-in-picture options that follow the start or run items, with stored values at their
// defaults. The window test below overwrites entries by index: 3 and 4 are the priority radios, 13
// and 14 are the first two rotations, and 18 and 19 are free aspect and the hidden title bar.
const Lines kPipOptions{"---",
                        "Start Automatically",
                        "---",
                        "[on] Normal Window Priority",
                        "Keep Above Other Windows",
                        "Above Menu, Dock, Spaces",
                        "---",
                        "Enable Cropping",
                        "Define Crop Area",
                        "---",
                        "Flip Horizontally",
                        "Flip Vertically",
                        "---",
                        "[on] No Window Rotation",
                        "Rotate Window by 90°",
                        "Rotate Window by 180°",
                        "Rotate Window by 270°",
                        "---",
                        "Free Aspect Ratio",
                        "Hide Titlebar and Controls",
                        "Hide Window Shadow",
                        "Hide Mouse Cursor",
                        "---",
                        ""};  // the transparency slider's row

// Takes head by value and appends tail to that copy, so the caller's lists stay unchanged and the
// calls can be nested, as the picture-in-picture window check does.
Lines join(Lines head, const Lines& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// On the status menu's machine: 1 the laptop panel (main), 2 a monitor, 4 a
// television; the three submenus shown always.
class StreamSubmenus : public SubmenuTest {
 protected:
  // The menu levels are stored before updateMenu, so the status menu built for these tests already
  // carries the levels.
  void SetUp() override {
    SubmenuTest::SetUp();
    for (PrefKey key : {PrefKey::menuLevelMirror, PrefKey::menuLevelStream, PrefKey::menuLevelPIP})
      orvane::prefs().set(orvane::prefsKey(key), std::int64_t{1});
    orvane::updateMenu();
  }
};

// The steps run in order on one machine: the second step unplugs the television after the first
// has checked all three displays, and nothing is restored between them.
TEST_F(StreamSubmenus, TargetsByArrangement) {
  struct Step {
    // A display number to unplug before the checks; 0 leaves the machine as it is.
    std::uint32_t unplug;  // 0: none (the three displays)
    // Expected titles of the monitor's mirror submenu; "[on] " marks a checked item.
    Lines mirror;          // of the monitor
    // Expected targets of the stream submenu; kStreamOptions is appended to them for the
    // comparison.
    Lines streamTargets;   // of the monitor, before the options
  };
  const Step steps[] = {
      {0,
       {"Color LCD (Main)", "Tevra TV (Extended)", "---", "[on] Stop Mirroring"},
       {"Color LCD (Main)", "Tevra TV (Extended)", "[on] Stop Streaming"}},
      {4, {"Color LCD (Main)", "[on] Stop Mirroring"}, {"Color LCD (Main)", "[on] Stop Streaming"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.unplug);
    // After unplugging, the test advances 1.1 seconds before building any submenu, as the other
    // tests do after a change to the displays.
    if (step.unplug) {
      ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(step.unplug)));
      advance(1.1);
    }
    auto mirror = orvane::makeMirrorSubmenu(display(2));
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->title, "Mirror Display");
    EXPECT_EQ(imageOf(*mirror), "rectangle.on.rectangle");
    EXPECT_EQ(titles(mirror), step.mirror);
    auto stream = orvane::makeStreamSubmenu(display(2));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->title, "Stream Display");
    EXPECT_EQ(imageOf(*stream), "macwindow.on.rectangle");
    EXPECT_EQ(titles(stream), join(step.streamTargets, kStreamOptions));
    EXPECT_TRUE(orvane::makePipSubmenu(display(2)));
  }
  // The tags: the other display to mirror or stream onto in the low part, this one above it.
  const std::int64_t t = display(2)->tagNumber, o = display(1)->tagNumber;
  auto mirror = orvane::makeMirrorSubmenu(display(2));
  // The laptop target carries o in the low part and the monitor's t above it, so the action can
  // read both the target and the source from one tag.
  EXPECT_EQ(itemTitled(mirror, "Color LCD (Main)")->tag, o + high(t));
  EXPECT_EQ(itemTitled(mirror, "Color LCD (Main)")->action, "mirrorDisplay:");
  EXPECT_EQ(imageOf(*itemTitled(mirror, "Color LCD (Main)")), "circle");  // a check item that is off
  // Stop Mirroring carries only the source above a low part of 0, so the tag names no target.
  EXPECT_EQ(itemTitled(mirror, "Stop Mirroring")->tag, high(t));
  EXPECT_EQ(imageOf(*itemTitled(mirror, "Stop Mirroring")), "record.circle");
  auto stream = orvane::makeStreamSubmenu(display(2));
  EXPECT_EQ(itemTitled(stream, "Color LCD (Main)")->tag, o + high(t));
  EXPECT_EQ(itemTitled(stream, "Color LCD (Main)")->action, "fullScreenStreamDisplay:");
  EXPECT_EQ(itemTitled(stream, "Stop Streaming")->tag, high(t));

  // Alone: nothing to mirror or stream onto; picture in picture only when asked for.
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(2)));
  advance(1.1);
  EXPECT_FALSE(orvane::makeMirrorSubmenu(display(1)));
  EXPECT_FALSE(orvane::makeStreamSubmenu(display(1)));
  EXPECT_FALSE(orvane::makePipSubmenu(display(1)));
  // makePipSubmenu is checked directly above; this line checks that the live status menu has no
  // such entry either.
  EXPECT_FALSE(hasEntryItemAt("Color LCD", {"Picture in Picture"}));
  // This is an app-wide setting, so each freshly built submenu sees it.
  setBool(PrefKey::showPipWithSingleDisplay, true);
  auto pip = orvane::makePipSubmenu(display(1));
  ASSERT_TRUE(pip);
  EXPECT_EQ(pip->title, "Picture in Picture");
  EXPECT_EQ(imageOf(*pip), "pip");
  // With no window, the picture-in-picture submenu starts with a single start item, and the
  // default options follow it.
  EXPECT_EQ(titles(pip), join({"Start Picture in Picture"}, kPipOptions));
}

TEST_F(StreamSubmenus, AMirrorTargetKeepsOnlyWhatItStillRuns) {
  // The television shows the monitor's picture.
  orvane::configureMirror(2, 4);
  advance(1.1);
  auto mirror = orvane::makeMirrorSubmenu(display(2));
  // The television's item is checked and marked "Mirror Target", and Stop Mirroring is no longer
  // checked.
  EXPECT_EQ(titles(mirror), (Lines{"Color LCD (Main)", "[on] Tevra TV (Extended, Mirror Target)", "---",
                                   "Stop Mirroring"}));
  // The display that mirrors this one carries its own tag alone: choosing it ends the mirroring.
  auto target = itemTitled(mirror, "Tevra TV (Extended, Mirror Target)");
  // Unlike the other targets, this item carries the television's tag alone, with no source in the
  // high part.
  EXPECT_EQ(target->tag, display(4)->tagNumber);
  EXPECT_EQ(imageOf(*target), "checkmark.circle");
  // The stream submenu names no mirror target.
  EXPECT_EQ(entryAt(titles(orvane::makeStreamSubmenu(display(2))), 1, "stream title"), "Tevra TV (Extended)");

  // A mirror target gets none of the three submenus until it has a stream target or a
  // picture-in-picture window of its own.
  auto tv = display(4);
  ASSERT_TRUE(tv->mirroring.isMirrorTarget);
  EXPECT_FALSE(orvane::makeMirrorSubmenu(tv));
  EXPECT_FALSE(orvane::makeStreamSubmenu(tv));
  EXPECT_FALSE(orvane::makePipSubmenu(tv));
  // The target is set directly on the television's stream state with no window, which is enough
  // for its stream submenu to be built with the laptop checked.
  streamWindows(*tv).fullScreenWindowTargetDisplayID = 1;
  auto stream = orvane::makeStreamSubmenu(tv);
  ASSERT_TRUE(stream);
  EXPECT_EQ(entryAt(titles(stream), 0, "stream title"), "[on] Color LCD (Main)");
  // Clearing the stream target and opening a picture-in-picture window brings back only that
  // submenu; the mirror submenu stays absent.
  streamWindows(*tv).fullScreenWindowTargetDisplayID = 0;
  streamWindows(*tv).showPipWindow();
  ASSERT_TRUE(streamWindows(*tv).pipWindow);
  EXPECT_TRUE(orvane::makePipSubmenu(tv));
  EXPECT_FALSE(orvane::makeMirrorSubmenu(tv));

  // Choosing the checked display ends the mirroring.
  ASSERT_TRUE(chooseInEntry("Norvik 27Q", {"Mirror Display", "Tevra TV (Extended, Mirror Target)"}));
  EXPECT_FALSE(systemDisplay(4).mirrorOf);
}

TEST_F(StreamSubmenus, TheAppsVirtualDisplayIsACandidateAndHidesTheCursorItems) {
  // Index 16 is three targets plus index 13 of kStreamOptions; this sets the baseline before any
  // virtual display exists.
  EXPECT_EQ(entryAt(titles(orvane::makeStreamSubmenu(display(2))), 16, "stream title"), "Hide Mouse Cursor");
  // Creates one of the app's virtual displays named "Side", connected on creation, then waits 1.5
  // seconds for it to appear.
  auto dummy = addedDummy(orvane::addDummy(16, 9, 2, 77, orvane::Dummy::InitialConnection::connect, "Side"));
  advance(1.5);
  ASSERT_TRUE(dummy->virtualDisplay);
  const auto id = dummy->virtualDisplay->displayID();
  auto side = display(id);
  ASSERT_TRUE(side && side->isDummy);
  // Mirrors the monitor onto the dummy so that the dummy shows up as a checked mirror target.
  orvane::configureMirror(2, id);
  advance(1.1);

  auto mirror = orvane::makeMirrorSubmenu(display(2));
  auto item = itemTitled(mirror, "Side (Extended, Mirror Target, Dummy)");
  ASSERT_TRUE(item) << ::testing::PrintToString(titles(mirror));
  EXPECT_EQ(item->state, platform::ControlState::on);
  // As with the television, the checked mirror target carries its own tag alone.
  EXPECT_EQ(item->tag, side->tagNumber);
  auto stream = orvane::makeStreamSubmenu(display(2));
  EXPECT_TRUE(hasItemTitled(stream, "Side (Extended, Dummy)"));
  // While a virtual display is online no capture can leave the cursor out.
  EXPECT_FALSE(hasItemTitled(stream, "Hide Mouse Cursor"));
  EXPECT_FALSE(hasItemTitled(orvane::makePipSubmenu(display(2)), "Hide Mouse Cursor"));

  // The virtual display's own submenus name it a dummy.
  orvane::configureMirror(2, 0);
  advance(1.1);
  EXPECT_EQ(required(orvane::makeMirrorSubmenu(display(id)), "mirror submenu of the dummy")->title, "Mirror Dummy");
  EXPECT_EQ(required(orvane::makeStreamSubmenu(display(id)), "stream submenu of the dummy")->title, "Stream Dummy");
}

// Each check item of the two submenus shows its own setting: with that one
// setting on, that item alone is checked besides the choices at their
// defaults, in its own submenu, and nothing changes in the other.
TEST_F(StreamSubmenus, EachCheckItemShowsItsOwnSetting) {
  // The per-display keys below are written for this display only.
  auto d = display(2);
  // The items checked, by title.
  auto checked = [](const std::shared_ptr<platform::MenuItem>& holder) {
    Lines out;
    for (const auto& title : titles(holder))
      if (title.rfind("[on] ", 0) == 0) out.push_back(title.substr(5));
    return out;
  };
  // The radio choices that are on when every setting is at its default.
  const Lines streamDefaults{"Stop Streaming", "No Stream Rotation", "Vertical Alignment - Center",
                             "Horizontal Alignment - Center"};
  const Lines pipDefaults{"Normal Window Priority", "No Window Rotation"};
  enum class In { stream, pip };
  struct Case {
    PrefKey key;
    In submenu;
    const char* item;
  };
  // "Enable Cropping" and several other titles occur in both submenus, so each case also names the
  // submenu it belongs to.
  const Case cases[] = {
      {PrefKey::isFullScreenWindowPartial, In::stream, "Enable Cropping"},
      {PrefKey::isFullScreenWindowFlipHorizontal, In::stream, "Flip Horizontally"},
      {PrefKey::isFullScreenWindowFlipVertical, In::stream, "Flip Vertically"},
      {PrefKey::isFullScreenWindowFreeAspect, In::stream, "Free Aspect Ratio"},
      {PrefKey::isFullScreenWindowCursorHidden, In::stream, "Hide Mouse Cursor"},
      {PrefKey::isPipAutoStart, In::pip, "Start Automatically"},
      {PrefKey::isPipWindowPartial, In::pip, "Enable Cropping"},
      {PrefKey::isPipFlipHorizontal, In::pip, "Flip Horizontally"},
      {PrefKey::isPipFlipVertical, In::pip, "Flip Vertically"},
      {PrefKey::isPipWindowFreeAspect, In::pip, "Free Aspect Ratio"},
      {PrefKey::isPipWindowHideTitlebar, In::pip, "Hide Titlebar and Controls"},
      {PrefKey::isPipWindowHideShadow, In::pip, "Hide Window Shadow"},
      {PrefKey::isPipWindowCursorHidden, In::pip, "Hide Mouse Cursor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(orvane::rawValue(c.key));
    // Every key in the table is written on each pass, true only for the current case, so the
    // previous case's setting is switched off again.
    for (const auto& other : cases) orvane::prefs().set(d->prefsKey(other.key), other.key == c.key);
    Lines stream = streamDefaults, pip = pipDefaults;
    (c.submenu == In::stream ? stream : pip).push_back(c.item);
    // Both sides are sorted because checked() returns titles in menu order, while the expected
    // lists are in table order.
    std::sort(stream.begin(), stream.end());
    std::sort(pip.begin(), pip.end());
    Lines streamChecked = checked(orvane::makeStreamSubmenu(d)), pipChecked = checked(orvane::makePipSubmenu(d));
    std::sort(streamChecked.begin(), streamChecked.end());
    std::sort(pipChecked.begin(), pipChecked.end());
    EXPECT_EQ(streamChecked, stream);
    EXPECT_EQ(pipChecked, pip);
  }
}

// Another program's virtual display online (none of the app's): no capture
// can leave the cursor out either, so both "Hide Mouse Cursor" items go.
TEST_F(StreamSubmenus, AnotherProgramsVirtualDisplayHidesTheCursorItems) {
  // Marks the television as a virtual device in both info dictionaries, without creating any of
  // the app's dummies.
  ASSERT_TRUE(platform::sim::setInfoDictionaryEntry(4, platform::sim::InfoDictionary::both,
                                                    platform::DisplayInfoKey::isVirtualDevice, platform::Value(true)));
  // Forces a reconfiguration pass and waits for it, so the changed entry is read before the
  // presence checks.
  forcedPass();
  advance(1.1);
  // These asserts make sure the cursor items disappear because of another program's virtual
  // display, not because of a dummy.
  ASSERT_TRUE(orvane::isVirtualDisplayPresent());
  ASSERT_FALSE(orvane::isDummyDisplayPresent());
  EXPECT_FALSE(hasItemTitled(orvane::makeStreamSubmenu(display(2)), "Hide Mouse Cursor"));
  EXPECT_FALSE(hasItemTitled(orvane::makePipSubmenu(display(2)), "Hide Mouse Cursor"));
}

TEST_F(StreamSubmenus, StreamOptionsFollowTheStoredSettings) {
  auto d = display(2);
  const std::int64_t t = d->tagNumber;
  auto stream = orvane::makeStreamSubmenu(d);
  struct Choice {
    std::string title;
    std::string action;
    std::int64_t value;
  };
  // The value is the part above the low 24 bits of each tag: the rotation index, the alignment
  // choice, or 0 for switches and the crop item. For example, "Rotate Stream by 270°" expects t +
  // high(3).
  for (const auto& c : std::vector<Choice>{{"No Stream Rotation", "fullScreenWindowRotateBy:", 0},
                                           {"Rotate Stream by 270°", "fullScreenWindowRotateBy:", 3},
                                           {"Vertical Alignment - Top", "fullScreenWindowVerticalLocation:", 1},
                                           {"Vertical Alignment - Center", "fullScreenWindowVerticalLocation:", 0},
                                           {"Horizontal Alignment - Right", "fullScreenWindowHorizontalLocation:", 2},
                                           {"Enable Cropping", "isFullScreenWindowPartial:", 0},
                                           {"Define Crop Area", "setFullScreenWindowPartial:", 0},
                                           {"Flip Vertically", "isFullScreenWindowFlipVertical:", 0},
                                           {"Free Aspect Ratio", "isFullScreenWindowFreeAspect:", 0},
                                           {"Hide Mouse Cursor", "isFullScreenWindowCursorHidden:", 0}}) {
    SCOPED_TRACE(c.title);
    auto item = itemTitled(stream, c.title);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->action, c.action);
    EXPECT_EQ(item->tag, t + high(c.value));
    EXPECT_TRUE(item->isEnabled);
  }
  EXPECT_EQ(imageOf(*itemTitled(stream, "Define Crop Area")), "crop");
  // The underscan slider is the display's own, outside the sliders the menu fits.
  auto row = lastRecorded(submenuOf(stream)->items(), "the stream menu");
  ASSERT_TRUE(streamWindows(*d).fullScreenStreamUnderscanSlider);
  EXPECT_EQ(row->view(), streamWindows(*d).fullScreenStreamUnderscanSlider->view);
  for (auto& slider : orvane::menuSliders()) EXPECT_NE(slider, streamWindows(*d).fullScreenStreamUnderscanSlider);

  // Radio items are on for exactly their stored value; free aspect disables the alignments.
  auto& store = orvane::prefs();
  // Rotation is stored as 270 degrees while its tags count quarter turns. Vertical 2 selects
  // Bottom and horizontal 1 selects Left, as the titles checked below show.
  store.set(d->prefsKey(PrefKey::fullScreenWindowRotateBy), platform::Value(270.0f));
  store.set(d->prefsKey(PrefKey::fullScreenWindowVerticalLocation), std::int64_t{2});
  store.set(d->prefsKey(PrefKey::fullScreenWindowHorizontalLocation), std::int64_t{1});
  for (PrefKey key : {PrefKey::isFullScreenWindowPartial, PrefKey::isFullScreenWindowFlipHorizontal,
                      PrefKey::isFullScreenWindowFreeAspect, PrefKey::isFullScreenWindowCursorHidden})
    store.set(d->prefsKey(key), true);
  stream = orvane::makeStreamSubmenu(d);
  EXPECT_EQ(titles(stream), (Lines{"Color LCD (Main)",
                                   "Tevra TV (Extended)",
                                   "[on] Stop Streaming",
                                   "---",
                                   "[on] Enable Cropping",
                                   "Define Crop Area",
                                   "---",
                                   "[on] Flip Horizontally",
                                   "Flip Vertically",
                                   "---",
                                   "No Stream Rotation",
                                   "Rotate Stream by 90°",
                                   "Rotate Stream by 180°",
                                   "[on] Rotate Stream by 270°",
                                   "---",
                                   "[on] Free Aspect Ratio",
                                   "[on] Hide Mouse Cursor",
                                   "---",
                                   "Vertical Alignment - Top",
                                   "Vertical Alignment - Center",
                                   "[on] Vertical Alignment - Bottom",
                                   "[on] Horizontal Alignment - Left",
                                   "Horizontal Alignment - Center",
                                   "Horizontal Alignment - Right",
                                   "---",
                                   ""}));
  // Counts the matches so that all six alignment items are known to be found and disabled, not
  // just some of them.
  int disabled = 0;
  for (auto& item : submenuOf(stream)->items())
    if (item->displayedTitle().find("Alignment") != std::string::npos) {
      EXPECT_FALSE(item->isEnabled) << item->displayedTitle();
      ++disabled;
    }
  EXPECT_EQ(disabled, 6);
  // A rotation the items do not offer checks none of them.
  store.set(d->prefsKey(PrefKey::fullScreenWindowRotateBy), platform::Value(45.0f));
  stream = orvane::makeStreamSubmenu(d);
  for (const char* title : {"No Stream Rotation", "Rotate Stream by 90°", "Rotate Stream by 180°",
                            "Rotate Stream by 270°"})
    EXPECT_EQ(itemTitled(stream, title)->state, platform::ControlState::off) << title;

  // Without menu icons the holder has no image, the crop item keeps its own.
  setBool(PrefKey::hideMenuIcons, true);
  stream = required(orvane::makeStreamSubmenu(d), "stream submenu of display 2");
  EXPECT_EQ(imageOf(*stream), "");
  EXPECT_EQ(imageOf(*itemTitled(stream, "Define Crop Area")), "crop");
  EXPECT_EQ(imageOf(*itemTitled(stream, "Enable Cropping")), "checkmark.circle");
}

TEST_F(StreamSubmenus, ARunningStreamOffersPauseAndHide) {
  auto d = display(2);
  // The stream is set up by hand here rather than through the action: a stream target, a
  // borderless 200 by 100 window holding a stream controller, and ordered to the front so it is
  // visible.
  streamWindows(*d).fullScreenWindowTargetDisplayID = 4;
  auto controller = std::make_shared<orvane::StreamViewController>();
  streamWindows(*d).fullScreenWindow =
      std::make_shared<platform::Window>(platform::makeRect(0, 0, 200, 100), platform::WindowStyle::borderless);
  streamWindows(*d).fullScreenWindow->setContentViewController(controller);
  streamWindows(*d).fullScreenWindow->orderFront();
  struct Case {
    bool paused, visible;
    std::string pause, pauseImage, hide, hideImage;
  };
  const Case cases[] = {
      {false, true, "Pause Streaming", "pause.fill", "Hide Stream", "rectangle.dashed"},
      {true, false, "Unpause Streaming", "play.fill", "Unhide Stream", "macwindow.on.rectangle"},
  };
  // The cases run in order on the same window: the first leaves it visible and unpaused, and the
  // second pauses the controller and orders the window out.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pause);
    controller->isPaused = c.paused;
    if (!c.visible) streamWindows(*d).fullScreenWindow->orderOut();
    auto stream = orvane::makeStreamSubmenu(d);
    const auto shown = titles(stream);
    // Guards the slice below, which reads the first seven titles.
    ASSERT_GE(shown.size(), 7u);
    EXPECT_EQ(Lines(shown.begin(), shown.begin() + 7),
              (Lines{"Color LCD (Main)", "[on] Tevra TV (Extended)", "Stop Streaming", "---", c.pause, c.hide, "---"}));
    EXPECT_EQ(imageOf(*itemTitled(stream, c.pause)), c.pauseImage);
    EXPECT_EQ(itemTitled(stream, c.pause)->action, "fullScreenWindowPause:");
    EXPECT_EQ(itemTitled(stream, c.hide)->action, "fullScreenWindowHide:");
    EXPECT_EQ(imageOf(*itemTitled(stream, c.hide)), c.hideImage);
    // Unlike the option items, the hide item carries the bare display tag with no value above it.
    EXPECT_EQ(itemTitled(stream, c.hide)->tag, d->tagNumber);
  }
  // A window that shows no stream controller counts as not paused.
  streamWindows(*d).fullScreenWindow->setContentViewController(std::make_shared<platform::ViewController>());
  EXPECT_TRUE(hasItemTitled(orvane::makeStreamSubmenu(d), "Pause Streaming"));
  setBool(PrefKey::hideMenuIcons, true);
  EXPECT_EQ(imageOf(*itemTitled(orvane::makeStreamSubmenu(d), "Pause Streaming")), "");
}

TEST_F(StreamSubmenus, PictureInPictureWithAndWithoutItsWindow) {
  auto d = display(2);
  const std::int64_t t = d->tagNumber;
  auto pip = orvane::makePipSubmenu(d);
  EXPECT_EQ(titles(pip), join({"Start Picture in Picture"}, kPipOptions));
  EXPECT_EQ(imageOf(*itemTitled(pip, "Start Picture in Picture")), "play.fill");
  EXPECT_EQ(itemTitled(pip, "Start Picture in Picture")->action, "showDisplayPipWindow:");
  // Both items carry the value 2 above the display tag: the third priority choice and the third
  // rotation choice.
  EXPECT_EQ(itemTitled(pip, "Above Menu, Dock, Spaces")->tag, t + high(2));
  EXPECT_EQ(itemTitled(pip, "Rotate Window by 180°")->tag, t + high(2));
  EXPECT_EQ(itemTitled(pip, "Rotate Window by 180°")->action, "pipRotateBy:");
  EXPECT_EQ(itemTitled(pip, "Define Crop Area")->action, "setPipWindowPartial:");
  EXPECT_EQ(imageOf(*itemTitled(pip, "Define Crop Area")), "crop");
  ASSERT_TRUE(streamWindows(*d).pipWindowAlphaSlider);
  // The last item of the picture-in-picture submenu is the row of the display's transparency
  // slider.
  EXPECT_EQ(lastRecorded(submenuOf(pip)->items(), "the picture-in-picture menu")->view(), streamWindows(*d).pipWindowAlphaSlider->view);

  // The shadow can go only with a free aspect and no title bar.
  struct Shadow {
    bool freeAspect, hideTitlebar, enabled;
  };
  // Only the last case, with free aspect and a hidden title bar together, enables the shadow item.
  for (const auto& c : {Shadow{false, false, false}, Shadow{true, false, false}, Shadow{false, true, false},
                        Shadow{true, true, true}}) {
    orvane::prefs().set(d->prefsKey(PrefKey::isPipWindowFreeAspect), c.freeAspect);
    orvane::prefs().set(d->prefsKey(PrefKey::isPipWindowHideTitlebar), c.hideTitlebar);
    EXPECT_EQ(itemTitled(orvane::makePipSubmenu(d), "Hide Window Shadow")->isEnabled, c.enabled)
        << c.freeAspect << c.hideTitlebar;
  }
  // These are stored before the window opens. The last Shadow case also leaves free aspect and the
  // hidden title bar on, which is why entries 18 and 19 are switched on below.
  orvane::prefs().set(d->prefsKey(PrefKey::pipWindowPriority), std::int64_t{1});
  orvane::prefs().set(d->prefsKey(PrefKey::pipRotateBy), platform::Value(90.0f));

  streamWindows(*d).showPipWindow();
  ASSERT_TRUE(streamWindows(*d).pipWindow);
  // The window's own behaviour flags, which each case below turns the full-screen-primary bit on
  // or off in.
  auto behaviour = streamWindows(*d).pipWindow->collectionBehavior;
  struct Window {
    std::uint64_t behaviour;
    bool paused;
    std::string pause, last, lastImage, lastAction;
  };
  // With the full-screen-primary bit set, the last item toggles full screen; with it cleared, the
  // last item is Zoom.
  const Window windows[] = {
      {behaviour | platform::WindowCollectionBehavior::fullScreenPrimary, false, "Pause Picture in Picture",
       "Toggle Full Screen (Stretch)", "arrow.up.backward.and.arrow.down.forward.circle.fill", "fullscreenPipWindow:"},
      {behaviour & ~platform::WindowCollectionBehavior::fullScreenPrimary, true, "Unpause Picture in Picture", "Zoom",
       "plus.circle.fill", "zoomPipWindow:"},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.last);
    streamWindows(*d).pipWindow->collectionBehavior = w.behaviour;
    // Pauses or resumes the controller that the open picture-in-picture window holds, before the
    // submenu is rebuilt.
    required(orvane::streamViewController(streamWindows(*d).pipWindow), "picture in picture")->isPaused = w.paused;
    pip = orvane::makePipSubmenu(d);
    auto options = kPipOptions;
    options[3] = "Normal Window Priority";
    options[4] = "[on] Keep Above Other Windows";
    options[13] = "No Window Rotation";
    options[14] = "[on] Rotate Window by 90°";
    options[18] = "[on] Free Aspect Ratio";
    options[19] = "[on] Hide Titlebar and Controls";
    // With a window open, three run items replace the start item, and a separator and three window
    // items follow the options.
    EXPECT_EQ(titles(pip), join(join({"Show and Bring to Front", "Stop Picture in Picture", w.pause}, options),
                                {"---", "Hide (Keep PIP Window)", "Miniaturize", w.last}));
    EXPECT_EQ(imageOf(*itemTitled(pip, w.last)), w.lastImage);
    EXPECT_EQ(itemTitled(pip, w.last)->action, w.lastAction);
    // The window items carry the bare display tag.
    EXPECT_EQ(itemTitled(pip, w.last)->tag, t);
  }
  // After the loop, pip holds the second case, so the paused title and the Zoom item are the ones
  // present here.
  EXPECT_EQ(imageOf(*itemTitled(pip, "Stop Picture in Picture")), "stop.fill");
  EXPECT_EQ(itemTitled(pip, "Stop Picture in Picture")->action, "destroyDisplayPipWindow:");
  EXPECT_EQ(itemTitled(pip, "Unpause Picture in Picture")->action, "pipPause:");
  EXPECT_EQ(imageOf(*itemTitled(pip, "Unpause Picture in Picture")), "play.fill");
  EXPECT_EQ(itemTitled(pip, "Hide (Keep PIP Window)")->action, "hidePipWindow:");
  EXPECT_EQ(itemTitled(pip, "Miniaturize")->action, "minimizePipWindow:");
  EXPECT_EQ(imageOf(*itemTitled(pip, "Miniaturize")), "minus.circle.fill");

  // Without menu icons only the state images and the crop picture stay.
  setBool(PrefKey::hideMenuIcons, true);
  pip = required(orvane::makePipSubmenu(d), "picture-in-picture submenu of display 2");
  EXPECT_EQ(imageOf(*pip), "");
  for (const char* title : {"Show and Bring to Front", "Stop Picture in Picture", "Unpause Picture in Picture",
                            "Hide (Keep PIP Window)", "Miniaturize", "Zoom"})
    EXPECT_EQ(imageOf(*itemTitled(pip, title)), "") << title;
  EXPECT_EQ(imageOf(*itemTitled(pip, "Define Crop Area")), "crop");
  EXPECT_EQ(imageOf(*itemTitled(pip, "Start Automatically")), "circle");
}

}  // namespace
}  // namespace orvane_test
