// The DDC input source list of the Displays pane: the grid the checkbox
// reveals, what each edit stores (always the whole list), hiding every input,
// going back to the defaults, inputs that no row can edit, and the Keyboard
// pane that offers the edited inputs.
#include <gtest/gtest.h>

#include "base/packed_tag.h"
#include "controls/ddc.h"
#include "displays_fixture.h"
#include "support/recorded.h"

namespace orvane_test {
namespace {

using orvane::Control;
using orvane::DDC;
using orvane::PrefKey;

class DisplaysInputs : public DisplaysPaneTest {
 protected:
  void SetUp() override {
    DisplaysPaneTest::SetUp();
    open();
    clickEntry("Norvik 27Q");
    norvik = displayNamed("Norvik 27Q");
    ddc = orvane::ddcController(*norvik);
    ASSERT_TRUE(ddc);
    ASSERT_TRUE(clickIn("Show DDC input source settings"));
  }
  std::string customKey(PrefKey key) const { return orvane::prefsKey(key, ddc->prefsKey(Control::hardwareInputSource)); }
  ::testing::AssertionResult customize() { return clickIn(customKey(PrefKey::ddcUseCustomInputSources)); }
  bool stored() const { return orvane::prefs().objectExists(customKey(PrefKey::ddcCustomInputSources)); }

  // The pane's controls that send `action`, in the order the rows show them.
  template <class T>
  std::vector<std::shared_ptr<T>> sending(const std::string& action) {
    std::vector<std::shared_ptr<T>> found;
    std::function<void(const std::shared_ptr<platform::View>&)> walk = [&](const std::shared_ptr<platform::View>& v) {
      if (auto c = std::dynamic_pointer_cast<T>(v); c && c->action == action) found.push_back(c);
      for (auto& sub : v->subviews()) walk(sub);
    };
    walk(pane().view());
    return found;
  }
  // The row control of the input with `value` that sends `action`.
  template <class T>
  std::shared_ptr<T> rowControl(const std::string& action, std::int64_t value, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE()) {
    std::vector<std::int64_t> inputs;
    for (auto& c : sending<T>(action)) {
      if (orvane::tagDevice(c->tag) == norvik->tagNumber && orvane::tagValue(c->tag) == value) return c;
      inputs.push_back(orvane::tagValue(c->tag));
    }
    lookupFailed(action + " for input " + std::to_string(value),
                 "it is there for the inputs " + ::testing::PrintToString(inputs), file, line);
  }
  // Picks the icon pop-up's item of that image name, as the person does.
  void chooseIcon(std::int64_t value, const std::string& imageName) {
    auto popUp = rowControl<platform::PopUpButton>("selectDdcInputIcon:", value);
    for (auto& item : popUp->itemArray())
      if (item->identifier == imageName) popUp->selectItem(item);
    ASSERT_TRUE(popUp->sendAction());
  }
  std::vector<std::string> visibilities() {
    std::vector<std::string> out;
    for (auto& p : sending<platform::PopUpButton>("selectDdcDdcInputVisibility:")) out.push_back(p->titleOfSelectedItem());
    return out;
  }
  // The default list with one entry changed.
  static std::vector<DDC::InputSource> defaultsWith(std::int16_t value, const std::function<void(DDC::InputSource&)>& change) {
    auto list = DDC::ddcInputSources();
    for (auto& source : list)
      if (source.value == value) change(source);
    return list;
  }

  std::shared_ptr<orvane::Display> norvik;
  std::shared_ptr<DDC> ddc;
};

TEST_F(DisplaysInputs, TheCheckboxShowsTheEffectiveListAndEachEditStoresTheWholeList) {
  EXPECT_TRUE(sending<platform::PopUpButton>("selectDdcInputIcon:").empty());
  ASSERT_TRUE(customize());
  EXPECT_FALSE(stored());  // shown from the defaults, nothing stored yet
  const auto defaults = DDC::ddcInputSources();
  ASSERT_EQ(sending<platform::PopUpButton>("selectDdcInputIcon:").size(), defaults.size());
  EXPECT_EQ(linesWith(rows(), "text \"Value\" ; text \"Icon\" ; text \"Description\" ; text \"Menu visibility\"").size(), 1u);
  const auto first = rowControl<platform::PopUpButton>("selectDdcDdcInputVisibility:", defaults[0].value);
  EXPECT_EQ(first->itemTitles(), (std::vector<std::string>{"Hidden", "Always visible", "Unfold 1", "Unfold 2", "Unfold 3"}));
  // The icon items have no titles; their identifiers are the image names, the empty one last.
  auto icons = rowControl<platform::PopUpButton>("selectDdcInputIcon:", 15);
  std::vector<std::string> names;
  for (auto& item : icons->itemArray()) {
    EXPECT_EQ(item->title, "");
    names.push_back(item->identifier.value_or("?"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"input_displayport", "input_hdmi", "input_usbc", "input_vga", "input_dvi",
                                             "input_component", "input_svideo", "input_tuner", ""}));
  EXPECT_EQ(lastRecorded(icons->itemArray(), "the icon pop-up")->image->name, "circle.dashed");

  chooseIcon(15, "input_hdmi");
  ASSERT_TRUE(stored());
  EXPECT_EQ(ddc->inputSources(), defaultsWith(15, [](auto& s) { s.iconName = "input_hdmi"; }));
  EXPECT_EQ(selectedItemOf(*rowControl<platform::PopUpButton>("selectDdcInputIcon:", 15))->identifier, "input_hdmi");

  ASSERT_TRUE(platform::sim::choose(*rowControl<platform::PopUpButton>("selectDdcDdcInputVisibility:", 17), "Unfold 2"));
  auto expected = defaultsWith(15, [](auto& s) { s.iconName = "input_hdmi"; });
  for (auto& s : expected)
    if (s.value == 17) s.priority = 3;
  EXPECT_EQ(ddc->inputSources(), expected);

  // An emptied description leaves the entry in place.
  ASSERT_TRUE(platform::sim::typeInto(*rowControl<platform::TextField>("savetDdcInputDescription:", 16), ""));
  for (auto& s : expected)
    if (s.value == 16) s.description = "";
  EXPECT_EQ(ddc->inputSources(), expected);
  EXPECT_EQ(sending<platform::PopUpButton>("selectDdcInputIcon:").size(), defaults.size());

  // Off: the grid goes and the menu uses the defaults again; the edited list stays stored.
  ASSERT_TRUE(customize());
  EXPECT_TRUE(sending<platform::PopUpButton>("selectDdcInputIcon:").empty());
  EXPECT_EQ(ddc->inputSources(), defaults);
  EXPECT_TRUE(stored());
}

TEST_F(DisplaysInputs, SetAllToHiddenAndResetToTheDefaults) {
  ASSERT_TRUE(customize());
  ASSERT_TRUE(clickIn("Set All to Hidden"));
  auto hidden = DDC::ddcInputSources();
  for (auto& s : hidden) s.priority = 0;
  EXPECT_EQ(ddc->inputSources(), hidden);
  EXPECT_EQ(visibilities(), std::vector<std::string>(hidden.size(), "Hidden"));

  ASSERT_TRUE(clickIn("Reset Default Input Sources"));
  EXPECT_FALSE(stored());
  EXPECT_TRUE(orvane::prefs().boolForKey(customKey(PrefKey::ddcUseCustomInputSources)));  // the box stays on
  EXPECT_EQ(linesWith(rows(), "checkbox \"Customize the DDC input source list for this display\" on").size(), 1u);
  EXPECT_EQ(ddc->inputSources(), DDC::ddcInputSources());
  EXPECT_EQ(visibilities().size(), DDC::ddcInputSources().size());
}

TEST_F(DisplaysInputs, AStoredListWithAnUnknownIconAndANegativeValue) {
  orvane::prefs().set(customKey(PrefKey::ddcUseCustomInputSources), true);
  ddc->saveCustomInputSources({{15, "Laptop", 1, "input_floppy"}, {-2, "Console", 1, "input_hdmi"}});
  pane().rebuildPane();
  // An icon name that matches no image shows the first item.
  EXPECT_EQ(rowControl<platform::PopUpButton>("selectDdcInputIcon:", 15)->indexOfSelectedItem(), 0);
  // The row of the negative value edits nothing (the list is stored as it was)...
  auto negative = lastRecorded(sending<platform::PopUpButton>("selectDdcDdcInputVisibility:"), "the visibility pop-ups");
  ASSERT_TRUE(platform::sim::choose(*negative, "Hidden"));
  EXPECT_EQ(ddc->inputSources(),
            (std::vector<DDC::InputSource>{{15, "Laptop", 1, "input_floppy"}, {-2, "Console", 1, "input_hdmi"}}));
  // ...but hiding all hides it too.
  ASSERT_TRUE(clickIn("Set All to Hidden"));
  EXPECT_EQ(ddc->inputSources(),
            (std::vector<DDC::InputSource>{{15, "Laptop", 0, "input_floppy"}, {-2, "Console", 0, "input_hdmi"}}));
}

TEST_F(DisplaysInputs, TheKeyboardPanesInputShortcutsOfferTheEditedList) {
  ASSERT_TRUE(customize());
  auto& window = *orvane::settingsWindowController();
  ASSERT_TRUE(window.selectPane("Keyboard"));
  auto keyboardPopUp = [&](const std::string& action) {
    return viewWhere<platform::PopUpButton>(
        orvane::keyboardPane()->view(), "the first shortcut's pop-up sending " + action,
        [&](const platform::PopUpButton& p) { return p.identifier == "1" && p.action == action; });
  };
  ASSERT_TRUE(platform::sim::choose(*keyboardPopUp("ddcInputSetDisplay:"), "Norvik 27Q"));
  ASSERT_TRUE(window.selectPane("Displays"));
  ASSERT_TRUE(platform::sim::typeInto(*rowControl<platform::TextField>("savetDdcInputDescription:", 17), "Console"));
  const auto titles = keyboardPopUp("ddcInputSetValue:")->itemTitles();
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Console"), titles.end());
  EXPECT_EQ(std::find(titles.begin(), titles.end(), "HDMI 1"), titles.end());
}

}  // namespace
}  // namespace orvane_test
