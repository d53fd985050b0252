// The Displays pane's handlers: what each stores from its sender (the key it
// forms, how it reads the text), the follow-ups it runs and whether it
// rebuilds the pane. Controls of sections still to come are made here as
// those sections make them (identifier, tag, action, the pane as target)
// and worked by the person like the pane's own.
#include <gtest/gtest.h>

#include "controls/controller.h"
#include "displays_fixture.h"
#include "menu/status_menu.h"
#include "platform/sim/machine.h"
#include "platform/widgets/slider.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::Value;

// The Norvik 27Q's settings suffix and the controller part of a per-controller key of its DDC brightness.
const std::string kNorvik = "@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-";
// Equals "@2:hardwareBrightness-Quillet.DDC" followed by kNorvik and one more dash. Every
// controller setting below is keyed as a setting name followed by this string, while display
// settings are keyed as a name followed by kNorvik alone.
const std::string kBrightness = "@2:hardwareBrightness-Quillet.DDC@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701--";

// Each test starts with the pane open and the Norvik 27Q's entry chosen. The display object is
// kept for its tag number, which routes placed controls to it, and for its controller map.
class DisplaysHandlers : public DisplaysPaneTest {
 protected:
  void SetUp() override {
    DisplaysPaneTest::SetUp();
    open();
    clickEntry("Norvik 27Q");
    norvik = displayNamed("Norvik 27Q");
  }
  // Puts a control made for the pane into its document, sending to the pane.
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> control, const std::string& action, const std::optional<std::string>& id,
                           std::int64_t tag) {
    // Sets up the control as the pane's own controls are set up: action, identifier, tag and the
    // pane as target. A typed or clicked value then reaches the pane's handler. The tag picks the
    // display, so a tag no display has, such as 999, reaches none.
    control->action = action;
    control->identifier = id;
    control->tag = tag;
    control->setTarget(orvane::displaysPane());
    pane().scrolledView->addSubview(control);
    return control;
  }
  // An empty field tagged for the Norvik, so that typing into it fires the action once with the
  // typed text.
  std::shared_ptr<platform::TextField> field(const std::string& action, const std::string& id) {
    return place(platform::TextField::textFieldWithString(""), action, id, norvik->tagNumber);
  }

  // What the last action did besides its store.
  struct Effects {
    // Detected by identity: the status menu's first item is a new object after the menu is
    // rebuilt.
    bool menuUpdated = false;
    // Counts logged "Setting up controllers" lines after mark(); one full set-up gives 1.
    int controllerSetUps = 0;
    // True when the hardware-brightness controller is a different object, or has appeared or gone,
    // since mark().
    bool ddcControllerReplaced = false;
    // The pane counts as rebuilt when its grid view is a different object.
    bool paneRebuilt = false;
  };
  // Takes the baseline that effects() compares against. Call it after place() and just before the
  // action being measured, or the earlier changes count too.
  void mark() {
    markLog();
    firstMenuItem = firstRecorded(orvane::statusMenu()->items(), "the status menu");
    ddc = controllerOf(orvane::Control::hardwareBrightness);
    grid = pane().gridView;
  }
  // Reads only, so calling it twice with no action between gives the same answer.
  Effects effects() {
    Effects e;
    e.menuUpdated = firstRecorded(orvane::statusMenu()->items(), "the status menu") != firstMenuItem;
    for (auto& line : logged()) e.controllerSetUps += line.find("Setting up controllers") != std::string::npos;
    e.ddcControllerReplaced = controllerOf(orvane::Control::hardwareBrightness) != ddc;
    e.paneRebuilt = pane().gridView != grid;
    return e;
  }
  // Null when the display has no controller for that control, so "replaced" also covers a
  // controller appearing or vanishing.
  std::shared_ptr<orvane::Controller> controllerOf(orvane::Control control) {
    auto it = norvik->controller.find(control);
    return it == norvik->controller.end() ? nullptr : it->second;
  }
  // Null when the key is absent, which is how the cases below spell "removed".
  static std::optional<Value> stored(const std::string& key) { return orvane::prefs().object(key); }

  std::shared_ptr<orvane::Display> norvik;
  std::shared_ptr<platform::MenuItem> firstMenuItem;
  std::shared_ptr<orvane::Controller> ddc;
  std::shared_ptr<platform::GridView> grid;
};

// The identifier decides the key. Controller actions use their identifier as the whole key.
// Display actions append the display's suffix, so "displayEDIDLength" stores at
// "displayEDIDLength" + kNorvik.
TEST_F(DisplaysHandlers, FieldsStoreWhatTheirTextReadsAsAndRunTheirFollowUps) {
  const std::string low = "ddcControlLowValue" + kBrightness;
  const std::string neutral = "scaleNeutralValue" + kBrightness;
  const std::string codes = "ddcControlCodeList" + kBrightness;
  const std::string length = "displayEDIDLength" + kNorvik;
  const std::string dim = "dimBrightnessOnScreenSaverTo" + kNorvik;
  const std::string audio = "audioDeviceNameOverride" + kNorvik;
  const std::string maxWidth = "resolutionScaleMaxWidth" + kNorvik;
  const std::string name = "customDisplayedName" + kNorvik;
  struct Case {
    const char* action;
    std::string identifier;
    std::string key;
    std::optional<Value> before;
    std::string text;
    std::optional<Value> after;  // none: the key is absent
    bool menu;
    int setUps;
    // Only the DDC-set-up percentage cases expect the brightness controller to be replaced.
    bool ddcReplaced = false;
  };
  // No case parses to 7, so an expected value of `kept` means the text was rejected and the seeded
  // value left in place.
  const Value kept(std::int64_t{7});
  // Worked examples. "50" as a controller percentage stores 0.5 and "50.5" is rejected there. As a
  // display percentage "50.5" stores 0.505 as a float widened to double, while "150" stores 1.5.
  // Empty text removes the key. Code lists keep only the accepted pieces, lower-cased, repeats
  // included: " 10, 1A,zz, 100, 0 ,10" becomes "10, 1a, 10". A tab is not trimmed, and a list with
  // nothing accepted removes the key. With menu update, the menu is rebuilt only when a number was
  // stored: "800" rebuilds it, but "" and "wide" do not.
  const Case cases[] = {
      // Controller integers: strict decimal, sign allowed; the set-up runs whatever was stored.
      {"controlSaveInt:", low, low, kept, "12 ab", kept, true, 1},
      {"controlSaveInt:", low, low, kept, "-3", Value(std::int64_t{-3}), true, 1},
      {"controlSaveInt:", low, low, kept, " 5", kept, true, 1},
      {"controlSaveInt:", low, low, kept, "+8", Value(std::int64_t{8}), true, 1},
      // One sign at most: a second one after the first is no number, in either order.
      {"controlSaveInt:", low, low, kept, "+-5", kept, true, 1},
      {"controlSaveInt:", low, low, kept, "-+5", kept, true, 1},
      {"controlSaveInt:", low, low, kept, "--5", kept, true, 1},
      {"controlSaveInt:", low, low, kept, "", std::nullopt, true, 1},
      {"controlSavePercentageFloatWithDDCSetup:", neutral, neutral, kept, "50", Value(0.5), true, 1, true},
      {"controlSavePercentageFloatWithDDCSetup:", neutral, neutral, kept, "50.5", kept, true, 1, true},
      // Display integers: negative ones are 0.
      {"displaySaveInt:", "displayEDIDLength", length, kept, "-3", Value(std::int64_t{0}), false, 0},
      {"displaySaveInt:", "displayEDIDLength", length, kept, "1e3", kept, false, 0},
      {"displaySaveInt:", "displayEDIDLength", length, kept, "99999999999999999999", kept, false, 0},
      {"displaySaveIntWithMenuUpdate:", "resolutionScaleMaxWidth", maxWidth, kept, "800", Value(std::int64_t{800}),
       true, 0},
      {"displaySaveIntWithMenuUpdate:", "resolutionScaleMaxWidth", maxWidth, kept, "", std::nullopt, false, 0},
      {"displaySaveIntWithMenuUpdate:", "resolutionScaleMaxWidth", maxWidth, kept, "wide", kept, false, 0},
      // Percentages: no upper bound, nothing below 0, finite decimal numbers only.
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "50.5",
       Value(static_cast<double>(0.505f)), false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "150", Value(1.5), false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "-10", Value(0.0), false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "+10",
       Value(static_cast<double>(0.1f)), false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "+-10", kept, false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "-+10", kept, false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "5e1", Value(0.5), false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "inf", kept, false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "nan", kept, false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "0x10", kept, false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "1e30", kept, false, 0},
      {"displaySavePercentageFloat:", "dimBrightnessOnScreenSaverTo", dim, kept, "50,5", kept, false, 0},
      // Code lists: pieces between commas, trimmed of spaces only.
      {"controlSaveCustomDDCCommands:", codes, codes, kept, " 10, 1A,zz, 100, 0 ,10", Value(std::string("10, 1a, 10")),
       false, 0},
      {"controlSaveCustomDDCCommands:", codes, codes, kept, "10 12", std::nullopt, false, 0},
      // A code takes a "+" but neither a "-" nor a second sign.
      {"controlSaveCustomDDCCommands:", codes, codes, kept, "+1A, +-1B, ++1C, -1D", Value(std::string("1a")), false, 0},
      {"controlSaveCustomDDCCommands:", codes, codes, kept, "0x10", std::nullopt, false, 0},
      {"controlSaveCustomDDCCommands:", codes, codes, kept, "\t10", std::nullopt, false, 0},
      // Texts as typed.
      {"displaySaveString:", "audioDeviceNameOverride", audio, kept, " Desk Speakers ",
       Value(std::string(" Desk Speakers ")), false, 0},
      {"displaySaveString:", "audioDeviceNameOverride", audio, kept, "", std::nullopt, false, 0},
      {"displaySaveStringWithMenuUpdate:", "customDisplayedName", name, std::nullopt, "Left", Value(std::string("Left")),
       true, 0},
      {"displaySaveStringWithMenuUpdate:", "customDisplayedName", name, kept, "", std::nullopt, true, 0},
  };
  // Each case seeds its own before-state, so the cases don't depend on one another's stores.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " \"" + c.text + "\"");
    if (c.before)
      orvane::prefs().set(c.key, *c.before);
    else
      orvane::prefs().remove(c.key);
    auto typed = field(c.action, c.identifier);
    // Taken after the field is placed, so only the typing is measured.
    mark();
    ASSERT_TRUE(platform::sim::typeInto(*typed, c.text));
    EXPECT_EQ(stored(c.key), c.after);
    const auto e = effects();
    EXPECT_EQ(e.menuUpdated, c.menu);
    EXPECT_EQ(e.controllerSetUps, c.setUps);
    EXPECT_EQ(e.ddcControllerReplaced, c.ddcReplaced);
    // Every field handler rebuilds the pane, whether the text was accepted or not.
    EXPECT_TRUE(e.paneRebuilt);
    // Removed so that placed fields don't pile up in the scrolled view across cases.
    typed->removeFromSuperview();
  }
}

// Tag 999 finds no display, and a null identifier gives no key. The whole key list must stay the
// same, not just one key.
TEST_F(DisplaysHandlers, FieldsOfADisplayThatLeftOrWithoutIdentifierOnlyRebuild) {
  const std::string low = "ddcControlLowValue" + kBrightness;
  for (const char* action : {"controlSaveInt:", "displaySaveInt:", "displaySaveString:"}) {
    SCOPED_TRACE(action);
    auto noDisplay = place(platform::TextField::textFieldWithString(""), action, low, 999);
    auto noIdentifier = place(platform::TextField::textFieldWithString(""), action, std::nullopt, norvik->tagNumber);
    const auto keys = orvane::prefs().keys();
    mark();
    ASSERT_TRUE(platform::sim::typeInto(*noDisplay, "12"));
    ASSERT_TRUE(platform::sim::typeInto(*noIdentifier, "12"));
    EXPECT_EQ(orvane::prefs().keys(), keys);
    const auto e = effects();
    EXPECT_EQ(e.controllerSetUps, 0);
    EXPECT_FALSE(e.menuUpdated);
    EXPECT_TRUE(e.paneRebuilt);
  }
}

TEST_F(DisplaysHandlers, TogglesFlipTheirKeyFromAbsentToTrue) {
  struct Case {
    const char* action;
    std::string identifier;
    // Zero stands for the Norvik's tag. Only the handler without set-up is given tag 999, and it
    // still stores: a controller key comes whole from the identifier.
    std::int64_t tag;  // 0: the Norvik's
    std::string key;
    bool menu;
    int setUps;
  };
  const std::string unavailable = "ddcControlIsUnavailable" + kBrightness;
  const Case cases[] = {
      {"toggleDisplayPreference:", "disableKeyboardControl", 0, "disableKeyboardControl" + kNorvik, false, 0},
      {"toggleDisplayPreferenceWithMenuUpdate:", "isHiddenFromMenu", 0, "isHiddenFromMenu" + kNorvik, true, 0},
      {"toggleDevicePreference:", "showDisplayPrefDetails", 0, "showDisplayPrefDetails" + kNorvik, false, 0},
      {"toggleDevicePreferenceWithMenuUpdate:", "isHiddenFromMenu", 0, "isHiddenFromMenu" + kNorvik, true, 0},
      {"toggleDisplayPreferenceWithSetupControllers:", "forceAsThirdParty", 0, "forceAsThirdParty" + kNorvik, true, 1},
      {"toggleDisplayAppPreferenceWithSetupControllers:", unavailable, 0, unavailable, true, 1},
      {"controlTogglePreference:", unavailable, 0, unavailable, true, 1},
      {"controlTogglePreferenceWithoutSetup:", unavailable, 999, unavailable, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    orvane::prefs().remove(c.key);
    // Replaces the zero sentinel with the Norvik's tag number.
    auto checkbox = place(platform::Button::checkbox("Option"), c.action, c.identifier, c.tag ? c.tag : norvik->tagNumber);
    mark();
    checkbox->performClick();
    EXPECT_EQ(stored(c.key), Value(true));
    const auto e = effects();
    EXPECT_EQ(e.menuUpdated, c.menu);
    EXPECT_EQ(e.controllerSetUps, c.setUps);
    EXPECT_TRUE(e.paneRebuilt);
    // The second click stores false, not an absent key, so "off" is still a stored value.
    checkbox->performClick();
    EXPECT_EQ(stored(c.key), Value(false));
    checkbox->removeFromSuperview();
  }
  // A display toggle whose tag finds no display stores nothing and still rebuilds.
  auto lost = place(platform::Button::checkbox("Option"), "toggleDisplayPreference:", "disableKeyboardControl", 999);
  orvane::prefs().remove("disableKeyboardControl" + kNorvik);
  mark();
  lost->performClick();
  EXPECT_FALSE(stored("disableKeyboardControl" + kNorvik));
  EXPECT_TRUE(effects().paneRebuilt);
}

TEST_F(DisplaysHandlers, ThePanesOwnToggleRowsAndRadioButtons) {
  // The inverted checkbox of the menu takes the display's entry out of the
  // status menu (other displays' submenus still name it).
  auto mentions = [] {
    // Counts menu lines that name the display; hiding lowers the count but need not reach zero.
    int n = 0;
    for (auto& line : platform::sim::menuDump(*orvane::statusMenu())) n += line.find("Norvik 27Q") != std::string::npos;
    return n;
  };
  const int before = mentions();
  ASSERT_TRUE(clickIn("Show in the app menu"));
  EXPECT_EQ(stored("isHiddenFromMenu" + kNorvik), Value(true));
  // The checkbox is inverted: it shows off while the stored "hidden" value is true.
  EXPECT_EQ(control(pane(), "isHiddenFromMenu")->state, platform::ControlState::off);
  EXPECT_LT(mentions(), before);

  // Device radio buttons carry the value above the tag number: 2 + 1 x 2^24 stores 1, 2 stores 0.
  ASSERT_TRUE(clickIn("showDisplayEDIDInfo"));
  auto i2c = control(pane(), "I2C communication (for debugging only)");
  auto system = control(pane(), "OS managed (recommended)");
  ASSERT_EQ(norvik->tagNumber, 2);
  EXPECT_EQ(i2c->tag, 2 + (std::int64_t{1} << 24));
  EXPECT_EQ(system->tag, 2);
  i2c->performClick();
  EXPECT_EQ(stored("displayEDIDMethod" + kNorvik), Value(std::int64_t{1}));
  control(pane(), "OS managed (recommended)")->performClick();
  EXPECT_EQ(stored("displayEDIDMethod" + kNorvik), Value(std::int64_t{0}));

  // An app-wide radio button stores its tag at its identifier.
  auto radio = place(platform::Button::radio("Three"), "radioButton:", "displayEDIDFormat", 3);
  mark();
  radio->performClick();
  EXPECT_EQ(stored("displayEDIDFormat"), Value(std::int64_t{3}));
  EXPECT_TRUE(effects().paneRebuilt);
}

TEST_F(DisplaysHandlers, TheOnOffChoiceStoresAndUpdatesTheMenuUnlessItsDisplayLeft) {
  ASSERT_TRUE(clickIn("Show additional settings"));
  mark();
  // The pop-up exists only after "Show additional settings" is clicked. The chosen item's value,
  // 20, is stored at the display's key.
  ASSERT_TRUE(platform::sim::choose(*popUpSending("displayOnOffFunction:"), "DDC Power Off"));
  EXPECT_EQ(stored("displayOnOffFunction" + kNorvik), Value(std::int64_t{20}));
  EXPECT_TRUE(effects().menuUpdated);
  EXPECT_TRUE(effects().paneRebuilt);

  // The pop-up of this build, chosen after its display has gone.
  auto stale = popUpSending("displayOnOffFunction:");
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::unplugDisplay(norvik->identifier)));
  advance(2);
  mark();
  ASSERT_TRUE(platform::sim::choose(*stale, "Disabled"));
  EXPECT_EQ(stored("displayOnOffFunction" + kNorvik), Value(std::int64_t{20}));
  const auto e = effects();
  EXPECT_FALSE(e.menuUpdated);
  EXPECT_FALSE(e.paneRebuilt);
}

TEST_F(DisplaysHandlers, TheSliderStoresItsPositionAloneAndTheAudioButtonTheCurrentDevice) {
  const std::string skew = "ddcControlSkew" + kBrightness;
  auto slider = place(platform::Slider::make(1, 0, 100, nullptr, std::nullopt), "controlSaveIntSlider:", skew,
                      norvik->tagNumber);
  mark();
  // 37.6 stores 37: the position is cut toward zero, not rounded. A slider neither rebuilds the
  // pane nor updates the menu.
  ASSERT_TRUE(platform::sim::slide(*slider, 37.6));
  EXPECT_EQ(stored(skew), Value(std::int64_t{37}));
  auto e = effects();
  EXPECT_FALSE(e.paneRebuilt);
  EXPECT_FALSE(e.menuUpdated);

  // Carries no identifier. Its key comes from the fixed setting name plus the display found by the
  // tag, and it stores the simulated machine's current output device name.
  auto refresh = place(platform::Button::push("Refresh"), "audioDeviceNameOverrideCurrent:", std::nullopt,
                       norvik->tagNumber);
  mark();
  refresh->performClick();
  EXPECT_EQ(stored("audioDeviceNameOverride" + kNorvik), Value(std::string("MacBook Pro Speakers")));
  EXPECT_TRUE(effects().paneRebuilt);
}

TEST_F(DisplaysHandlers, ADummysDisclosureFlipsItsOwnKey) {
  // The dummy's number 0xABCD shows in its key in decimal, 43981. Refreshing the panes makes its
  // entry available to click.
  auto dummy = addDummy(0xABCD, "Spare");
  orvane::refreshSettingsPanes();
  clickEntry("Spare");
  ASSERT_TRUE(clickIn("Show detailed dummy information"));
  EXPECT_EQ(stored("showDisplayPrefDetails@1:Quillet.Dummy:43981-"), Value(true));
  // The handler's key and the dummy's own prefsKey must agree, or its settings would be read from
  // a different key than the one written.
  EXPECT_EQ(dummy->prefsKey(PrefKey::showDisplayPrefDetails), "showDisplayPrefDetails@1:Quillet.Dummy:43981-");
}

}  // namespace
}  // namespace orvane_test
