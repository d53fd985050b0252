// The protections and overrides commands on the default machine, after the
// app recorded protections and installed an override file.
#include "base/prefs.h"
#include "console_fixture.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/display_overrides.h"
#include "platform/core/paths.h"
#include "platform/sim/services.h"
#include "support/property_lists.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace orvane_test {
namespace {

// Fixture for each test: it boots the default machine with its log not echoed, then waits past the
// boot, and that wait must print nothing.
class ProtectionCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(ProtectionCommands, ProtectionsPrintsTheRecordsOfADisplay) {
  // Display 2 has nothing recorded yet, so the listing is the single line "no protections".
  EXPECT_EQ(step("protections 2"), std::vector<std::string>{"no protections"});
  auto display = orvane::displayWithID(1);
  ASSERT_TRUE(display);
  // Records display 1's current resolution, refresh rate and main-display role with no explicit
  // value; the listing then prints one line per protected key, the main role noting the token it
  // holds.
  display->saveProtections(std::nullopt, orvane::ProtectionState::record);
  EXPECT_EQ(step("protections 1"),
            (std::vector<std::string>{"protectResolution = 1536x960 HiDPI", "protectResolutionMode = 1",
                                      "protectRefreshRate = 60Hz", "protectRefreshRateMode = 1",
                                      "protectAsMain = 1 (holds the newest token 1)"}));
  // There is no display 7 on the default machine, so the command is refused with the lookup's own
  // message.
  EXPECT_EQ(step("protections 7"), refusal("protections 7", noDefaultDisplay("7")));
}

TEST_F(ProtectionCommands, OverridesListsTheInstalledFilesWithTheirKeys) {
  EXPECT_EQ(step("overrides"), std::vector<std::string>{"no override files"});
  auto display = orvane::displayWithID(2);
  ASSERT_TRUE(display);
  const std::string item = display->overridePrefsId;
  // Enabling the override and its name key for the display's prefs item, with a yes answer queued
  // for the credential request, lets applyOverrides install a file; the listing shows its path
  // under the vendor and product folders, its owner and mode, and each key with type and value.
  orvane::prefs().set(orvane::prefsKey(orvane::PrefKey::isOverrideEnabled, item), true);
  orvane::prefs().set(orvane::prefsKey(orvane::PrefKey::isOverrideDisplayName, item), true);
  platform::sim::queueCredentialAnswer(true);
  orvane::DisplayOverrides::applyOverrides();
  EXPECT_EQ(step("overrides"),
            (std::vector<std::string>{
                "file /Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56/DisplayProductID-4127 "
                "owner=root:wheel mode=644",
                "  DisplayProductID integer 16679", "  DisplayProductName string " + display->rawName,
                "  DisplayVendorID integer 14934"}));
}

// An override file beyond the size bound (a sparse 3 GB one) is listed as
// unreadable at once; one whose only value expands to a billion values is
// read without that value, which the listing names, as the Mac's read of it
// does when the display connects.
TEST_F(ProtectionCommands, OverrideFilesBeyondTheBoundsAreNotPropertyLists) {
  // These files are written straight to the host path, so the listing shows them owned by the
  // user, not root.
  const std::string folder = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56";
  std::filesystem::create_directories(platform::hostPath(folder));
  std::ofstream(platform::hostPath(folder + "/DisplayProductID-4127"), std::ios::binary)
      << sharedListsPlist(9, 10);
  std::ofstream(platform::hostPath(folder + "/DisplayProductID-4128"), std::ios::binary) << "<plist/>";
  // Resizing to 3 << 30 bytes makes the second file sparse and past the size bound, so it is
  // listed only as "not a property list".
  std::filesystem::resize_file(platform::hostPath(folder + "/DisplayProductID-4128"), 3ull << 30);
  const std::string leftOut = "left out \"a\": expands past the bound of 1000000 objects";
  EXPECT_EQ(step("overrides"), (std::vector<std::string>{"file " + folder + "/DisplayProductID-4127 owner=user mode=644",
                                                         "  " + leftOut,
                                                         "file " + folder + "/DisplayProductID-4128 owner=user mode=644",
                                                         "  not a property list"}));
  // Unplugging and replugging the monitor makes its override be read on connect; "info" then
  // reports the first file applied with no key it takes, and names the same left-out value.
  step("unplug 2");
  step("plug norvik27");
  const auto info = step("info");
  EXPECT_NE(std::find(info.begin(), info.end(), "override " + folder + "/DisplayProductID-4127 applied to display 2: " +
                                                    "no key it takes"),
            info.end());
  EXPECT_NE(std::find(info.begin(), info.end(), "override " + folder + "/DisplayProductID-4127 " + leftOut),
            info.end());
}

}  // namespace
}  // namespace orvane_test
