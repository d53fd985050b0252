/*
 * Tests GUI::confirm through the simulated alert layer. Each test queues scripted answers with
 * sim::queueAlertAnswer before asking, then reads sim::alertsShown() for the buttons, texts and
 * accessory checkbox, and prefs() for whether a dismissal was stored. The fixture's ask always
 * sends the same texts and critical style, so the tests vary only the key and okOnly.
 */
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "platform/sim/widgets.h"
#include "ui/gui_confirm.h"
#include "ui_fixture.h"
#include "support/recorded.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

class Confirm : public orvane_test::UiTest {
 protected:
  // The key names the preference that can silence this alert; with nullopt no checkbox is offered.
  bool ask(std::optional<PrefKey> key, bool okOnly = false) {
    return GUI::confirm("Power off?", "The display turns off.", platform::AlertStyle::critical, key, okOnly);
  }
  // A nullopt box scripts no checkbox value, for alerts that have no accessory.
  void answer(const std::string& button, std::optional<bool> box = std::nullopt) {
    sim::AlertAnswer a;
    a.buttonTitle = button;
    a.accessoryCheckbox = box;
    sim::queueAlertAnswer(a);
  }
};

TEST_F(Confirm, OkOnlyHasOneButtonAndNoBoxWithoutADismissalKey) {
  // The app-wide "value" setting does not silence an alert without a key.
  prefs().set("value", true);
  // The answer must be queued before ask, since the simulated alert takes its reply from the
  // queue.
  answer("OK");
  EXPECT_TRUE(ask(std::nullopt, true));
  ASSERT_EQ(sim::alertsShown().size(), 1u);
  const auto shown = sim::alertsShown()[0];
  EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK"}));
  EXPECT_EQ(shown.style, platform::AlertStyle::critical);
  EXPECT_EQ(shown.messageText, "Power off?");
  EXPECT_EQ(shown.informativeText, "The display turns off.");
  EXPECT_TRUE(shown.accessory.empty());

  answer("Cancel");
  // Without okOnly the alert has OK and Cancel, and Cancel makes confirm return false.
  EXPECT_FALSE(ask(std::nullopt));
  EXPECT_EQ(orvane_test::lastRecorded(sim::alertsShown(), "the alerts shown").buttons, (std::vector<std::string>{"OK", "Cancel"}));
}

TEST_F(Confirm, CancelWithTheBoxTickedIsNeverRemembered) {
  answer("Cancel", true);
  // The checkbox is shown off and the scripted user ticks it, yet Cancel still returns false.
  EXPECT_FALSE(ask(PrefKey::warningDismissedDdcPowerOff));
  const auto shown = orvane_test::lastRecorded(sim::alertsShown(), "the alerts shown");
  ASSERT_EQ(shown.accessory.size(), 1u);
  EXPECT_EQ(shown.accessory[0].kind, "checkbox");
  EXPECT_EQ(shown.accessory[0].text, "Don't show this warning again!");
  EXPECT_FALSE(shown.accessory[0].on);
  EXPECT_FALSE(prefs().objectExists("warningDismissedDdcPowerOff"));

  // The refusal asks again next time.
  answer("OK", false);
  EXPECT_TRUE(ask(PrefKey::warningDismissedDdcPowerOff));
  EXPECT_EQ(sim::alertsShown().size(), 2u);
  // OK with the box left unticked returns true, but the setting still reads false, so the warning
  // keeps showing.
  EXPECT_FALSE(prefs().boolForKey("warningDismissedDdcPowerOff"));
}

TEST_F(Confirm, OkWithTheBoxTickedSilencesTheWarningForGood) {
  answer("OK", true);
  // OK with the box ticked stores true under the key's raw name.
  EXPECT_TRUE(ask(PrefKey::warningDismissedApplyEDID));
  EXPECT_TRUE(prefs().boolForKey("warningDismissedApplyEDID"));
  // Unshown from now on (an unscripted alert would fail the test).
  EXPECT_TRUE(ask(PrefKey::warningDismissedApplyEDID));
  // Still one alert: the second ask returned true without showing anything.
  EXPECT_EQ(sim::alertsShown().size(), 1u);
  // Other warnings still ask.
  answer("Cancel");
  // Each key has its own setting, so this warning is still shown.
  EXPECT_FALSE(ask(PrefKey::warningDismissedDisconnect));
}

}  // namespace
