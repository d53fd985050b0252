// The accessibility permission alert and what each of its answers does.
#include <gtest/gtest.h>

#include "app/accessibility_prompt.h"
#include "app/app_delegate.h"
#include "base/prefs.h"
#include "keyboard/accessibility_need.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "support/app_fixture.h"
#include "support/recorded.h"
#include "support/test_paths.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

// Fixture for the alert that checkAccessibilityPrivileges shows while the app lacks the
// accessibility permission.
class AccessibilityPrompt : public orvane_test::AppTest {};

TEST_F(AccessibilityPrompt, AccessibilityAlertOffersToFixOrDisable) {
  bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  launchApp();
  // Untrusted access with both media-key settings unset is the state in which the prompt is
  // needed.
  sim::setAccessibilityTrusted(false);
  EXPECT_TRUE(isAccessibilityPromptNeeded());

  // "Let's Fix This Now!": the system's own prompt.
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(0));
  // With answer 0 queued, the first button opens the system prompt, which accessibilityPromptCount
  // counts once.
  appDelegate()->checkAccessibilityPrivileges();
  auto shown = sim::alertsShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().messageText, "Fix Accessibility Permissions");
  EXPECT_EQ(shown.back().buttons,
            (std::vector<std::string>{"Let's Fix This Now!", "I'll Fix This Later...", "Disable These Features!"}));
  ASSERT_EQ(shown.back().accessory.size(), 1u);
  // rfind with a start of 0 returns 0 only when the text begins with that phrase, so this checks a
  // prefix.
  EXPECT_EQ(shown.back().accessory[0].text.rfind("To make your Apple keyboard's brightness and volume keys", 0), 0u);
  EXPECT_EQ(sim::accessibilityPromptCount(), 1);

  // "I'll Fix This Later...": nothing.
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(1));
  appDelegate()->checkAccessibilityPrivileges();
  // Answer 1 leaves the prompt count at 1 and writes no media-key setting.
  EXPECT_EQ(sim::accessibilityPromptCount(), 1);
  EXPECT_FALSE(prefs().objectExists(prefsKey(PrefKey::videoMediaKeyAssumeControlMode)));

  // "Disable These Features!": both media-key settings leave the keys to the system.
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(2));
  appDelegate()->checkAccessibilityPrivileges();
  // Answer 2 writes 1 to both media-key modes, which ends the need for the prompt even though
  // access is still untrusted.
  EXPECT_EQ(prefs().integerForKey(prefsKey(PrefKey::videoMediaKeyAssumeControlMode)), 1);
  EXPECT_EQ(prefs().integerForKey(prefsKey(PrefKey::audioMediaKeyAssumeControlMode)), 1);
  EXPECT_FALSE(isAccessibilityPromptNeeded());

  // Once both modes are 1, the check shows a confirmation alert instead, and the system prompt is
  // not raised again.
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(0));
  appDelegate()->checkAccessibilityPrivileges();
  EXPECT_EQ(orvane_test::lastRecorded(sim::alertsShown(), "the alerts shown").messageText, "Permissions Configured");
  EXPECT_EQ(sim::accessibilityPromptCount(), 1);

  // With the audio mode back at 0, trusted access alone keeps the prompt unneeded.
  prefs().set(prefsKey(PrefKey::audioMediaKeyAssumeControlMode), 0);
  sim::setAccessibilityTrusted(true);
  EXPECT_FALSE(isAccessibilityPromptNeeded());
}

}  // namespace
