// The About pane: its labels from the bundle information, filled once, and
// its three links.
#include <gtest/gtest.h>

#include "platform/sim/services.h"
#include "settings_fixture.h"

namespace orvane_test {
namespace {

using namespace orvane;

class AboutPane : public SettingsTest {
 protected:
  // The pane's texts once the window was first shown with this bundle information.
  std::vector<std::string> shownWith(const std::vector<std::pair<std::string, std::optional<std::string>>>& info) {
    startMachine();
    resetAppGlobals();
    for (auto& [key, value] : info) platform::sim::setInfoString(key, value);
    launch();
    pressSettingsButton();
    auto& about = *aboutPane();
    return {about.appLabel->stringValue, about.versionLabel->stringValue, about.copyrightLabel->stringValue,
            about.urlLabel->title};
  }
  std::vector<std::string> opened() {
    std::vector<std::string> out;
    for (auto& item : platform::sim::openedItems())
      if (item.isURL) out.push_back(item.target);
    return out;
  }
};

TEST_F(AboutPane, TheLabelsComeFromTheBundleWithErrorForAMissingVersionAndTheYearFromTheClock) {
  EXPECT_EQ(shownWith({{"CFBundleDisplayName", "Orvane"},
                       {"CFBundleShortVersionString", "1.4.2"},
                       {"CFBundleVersion", "3051"},
                       {"NSHumanReadableCopyright", "Copyright © Someone"},
                       {"AppURL", "https://x.y/"}}),
            (std::vector<std::string>{"Orvane", "Version 1.4.2 Build 3051", "Copyright © Someone, 2026", "https://x.y/"}));
  EXPECT_EQ(shownWith({{"CFBundleDisplayName", std::nullopt},
                       {"CFBundleShortVersionString", "1.4.2"},
                       {"CFBundleVersion", std::nullopt},
                       {"NSHumanReadableCopyright", std::nullopt},
                       {"AppURL", std::nullopt}}),
            (std::vector<std::string>{"", "Version 1.4.2 Build error", ", 2026", ""}));
  // Filled once: a later change of the bundle or the clock is not shown.
  platform::sim::setInfoString("CFBundleVersion", "9999");
  refreshSettingsPanes();
  pressSettingsButton();
  EXPECT_EQ(aboutPane()->versionLabel->stringValue, "Version 1.4.2 Build error");
}

TEST_F(AboutPane, TheLinksAppendTheirPathToTheWebAddressAsText) {
  shownWith({{"AppURL", "https://x.y/"}});
  for (auto name : {"https://x.y/", "License Terms", "Privacy Policy"}) EXPECT_TRUE(click(*aboutPane(), name)) << name;
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://x.y/", "https://x.y//license", "https://x.y//privacy"}));

  // An address that forms no URL opens nothing.
  shownWith({{"AppURL", "not a web address"}});
  for (auto name : {"not a web address", "License Terms", "Privacy Policy"})
    EXPECT_TRUE(click(*aboutPane(), name)) << name;
  EXPECT_EQ(opened(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane_test
