// How pane controls bind to the settings store: the handler families, the
// device part of a key, the follow-up a handler's name asks for, and the
// tags of device rows.
#include <gtest/gtest.h>

#include "support/test_devices.h"
#include "base/packed_tag.h"
#include "platform/widgets/button.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/text_field.h"
#include "settings/pane_bindings.h"
#include "settings_fixture.h"

namespace orvane_test {
namespace {

using namespace orvane;

// Each test runs on a launched app with one extra test display, whose tagNumber and prefsId the
// per-device cases build their tags and keys from.
class PaneBindings : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    launch();
    display = std::make_shared<TestDisplay>("bindings");
    // SetUp stops here if the display cannot be added, since every per-device write would then
    // find no device with its tag.
    ASSERT_TRUE(addDevice(display));
  }
  // The identifier names the preference key and the tag carries the radio value or the device.
  // Passing nullopt gives a control that names no key.
  std::shared_ptr<platform::Button> button(std::optional<std::string> identifier, std::int64_t tag = 0) {
    auto b = platform::Button::checkbox("");
    b->identifier = std::move(identifier);
    b->tag = tag;
    return b;
  }
  std::shared_ptr<TestDisplay> display;
};

TEST_F(PaneBindings, TheFamiliesWriteTheKeyTheControlNamesAndNothingWithoutOne) {
  // App-wide flips and radio tags.
  EXPECT_EQ(togglePreferenceOf(button("showSliderLabels").get()), true);
  EXPECT_TRUE(stored(PrefKey::showSliderLabels));
  EXPECT_TRUE(storeRadioTagOf(button("audioKeyboardControlTarget", 9).get()));
  EXPECT_EQ(storedInt(PrefKey::audioKeyboardControlTarget), 9);
  auto popUp = std::make_shared<platform::PopUpButton>();
  popUp->identifier = "menuLevelVolume";
  popUp->addItems({"Show", "Hide"});
  // The stored value is the selected item's tag, not its index: item 1 is selected and tagged 3,
  // and 3 is expected.
  popUp->lastItem()->tag = 3;
  popUp->selectItemAt(1);
  EXPECT_TRUE(storeSelectedTagOf(popUp.get()));
  EXPECT_EQ(storedInt(PrefKey::menuLevelVolume), 3);
  auto field = platform::TextField::textFieldWithString("");
  field->identifier = "appMenuIconSFSymbolName";
  EXPECT_TRUE(storeTextOf(field.get()));
  // An empty field still writes, storing the empty string under the field's identifier.
  EXPECT_EQ(prefs().stringForKey("appMenuIconSFSymbolName"), "");

  // Per device: the key gets the tagged device's prefsId; the value rides in bits 24-47.
  EXPECT_EQ(toggleDevicePreferenceOf(button("disableKeyboardControl", display->tagNumber).get()), true);
  EXPECT_TRUE(prefs().boolForKey("disableKeyboardControl" + display->prefsId()));
  // The display's tag number and the value 30 are packed into one tag. storeDeviceRadioValueOf
  // unpacks both, so 30 lands under the key suffixed with that display's prefsId.
  auto tag = paneControlTag(display->tagNumber, 30);
  ASSERT_TRUE(tag);
  EXPECT_TRUE(storeDeviceRadioValueOf(button("displayOnOffFunction", *tag).get()));
  EXPECT_EQ(prefs().integerForKey("displayOnOffFunction" + display->prefsId()), 30);

  // No identifier, or no device with the tag: nothing is written.
  const auto before = prefs().keys().size();
  EXPECT_FALSE(togglePreferenceOf(button(std::nullopt).get()));
  // A tag 100 above the added display's names no device, so nothing is toggled.
  EXPECT_FALSE(toggleDevicePreferenceOf(button("disableKeyboardControl", display->tagNumber + 100).get()));
  EXPECT_FALSE(storeDeviceRadioValueOf(button(std::nullopt, *tag).get()));
  EXPECT_EQ(prefs().keys().size(), before);
}

TEST_F(PaneBindings, AHandlerNameEndsInItsFollowUp) {
  const std::vector<std::pair<const char*, FollowUp>> cases = {
      {"togglePreference:", FollowUp::none},
      {"togglePreferenceWithMenuUpdate:", FollowUp::menuUpdate},
      {"saveStringWithMenuImageUpdate:", FollowUp::menuImageUpdate},
      {"toggleDisplayPreferenceWithSetupControllers:", FollowUp::setupControllers},
      {"radioButtonWithSetupMediaKeys:", FollowUp::setupMediaKeys},
      {"controlSaveIntWithDDCSetup:", FollowUp::ddcSetup},
      {"togglePreferenceWithFullReconfiguration:", FollowUp::fullReconfiguration},
      {"togglePreferenceWithDummyReconnect:", FollowUp::dummyReconnect},
      {"WithMenuUpdate", FollowUp::none},
  };
  // The last case shows that the suffix alone, with no handler name before it and no trailing
  // colon, asks for no follow-up.
  for (auto [selector, followUp] : cases) EXPECT_EQ(followUpOf(selector), followUp) << selector;
  // A forced full pass runs at once.
  markLog();
  // With a null sender the full pass runs within the call: the log is checked straight after,
  // without advancing the clock.
  runFollowUp(FollowUp::fullReconfiguration, nullptr);
  EXPECT_TRUE(loggedContains("Configure with token 0 finished"));
}

TEST_F(PaneBindings, ADeviceRowTagCarriesTheDeviceTheValueAndAHeight) {
  // 0xABCDEF and 0x123456 fill the 24-bit device and value fields. A height of 0x7FFF still leaves
  // the packed tag positive, and all three come back unchanged.
  auto tag = paneControlTag(0xABCDEF, 0x123456, 0x7FFF);
  ASSERT_TRUE(tag);
  EXPECT_GT(*tag, 0);
  EXPECT_EQ(tagDevice(*tag), 0xABCDEF);
  EXPECT_EQ(tagValue(*tag), 0x123456);
  EXPECT_EQ(paneControlTagHeight(*tag), 0x7FFF);
  // Each field refuses a value past its range, giving an empty result: a height of 0x8000, a
  // device of 1 << 24 that needs a 25th bit, and a negative value.
  EXPECT_FALSE(paneControlTag(1, 1, 0x8000));
  EXPECT_FALSE(paneControlTag(1 << 24, 0));
  EXPECT_FALSE(paneControlTag(1, -1));
}

}  // namespace
}  // namespace orvane_test
