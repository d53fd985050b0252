// The console as a diagnostic tool: a read with nothing to show says so, `info`
// says what a transcript ran on, and `state` is one sorted text that two runs
// of the same script reproduce and a change shows up in.
#include <algorithm>

#include "console_fixture.h"
#include "support/test_paths.h"

namespace orvane_test {
namespace {

class Diagnostics : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(Diagnostics, AReadWithNothingToShowSaysSo) {
  // The default machine: display 4 is a television without DDC/CI, the app
  // made no virtual display, nothing was streamed and no bezel was shown.
  const struct {
    const char* command;
    const char* line;
  } cases[] = {
      {"bus 4", "no I2C transactions"},
      {"bus 4 2", "no I2C transactions"},
      {"defaults noSuchPrefix", "no settings"},
      {"dummies", "no dummies"},
      {"streams", "no streams"},
      {"osd", "no bezels"},
      {"protections 4", "no protections"},
  };
  for (const auto& c : cases) EXPECT_EQ(step(c.command), std::vector<std::string>{c.line}) << c.command;

  // An unplugged display's bus keeps what it carried; a display the machine
  // never had is still an error.
  EXPECT_EQ(step("bus 9"), refusal("bus 9", noDefaultDisplay("9")));
}

TEST_F(Diagnostics, InfoSaysWhatTheRunIsOn) {
  EXPECT_EQ(step("info"), (std::vector<std::string>{"machine " + defaultMachine(),
                                                    "home " + (home_.path() / "home").string(), "clock virtual",
                                                    "system 14.0.0", "model MacBookPro16,1", "app 4.3.3 build 12900"}));

  // Another machine description: its own system version and model.
  const std::string quirks = std::string(ORVANE_TEST_DATA_DIR) + "/machines/quirks.json";
  boot(quirks, /*echoLog=*/false);
  const auto lines = step("info");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "machine " + quirks);
  EXPECT_EQ(lines[3], "system 13.2.1");
  EXPECT_EQ(lines[4], "model MacBookPro18,1");
}

// The same script on two fresh Macs gives the same state, line for line; a
// change made in between shows as exactly the lines it touched.
TEST_F(Diagnostics, StateIsSortedStableBetweenRunsAndShowsAChange) {
  const auto first = step("state");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(contains(first,
                       "display 1 \"builtin\" builtIn online bounds=0,0,1536,960 mode=1536x960@60 hidpi rotation=0 "
                       "main=yes mirrors=- brightness=0.750 gamma=identity hdr=- underscan=-"));
  EXPECT_FALSE(startingWith(first, "  monitor 2 vcp 0x10 ").empty()) << "the monitors' values";
  EXPECT_TRUE(contains(first, "setting buildNumber = 12900"));

  // Each section in its place and sorted: displays by ID, then devices, then
  // windows, then settings by key.
  auto firstIndex = [&](const std::string& prefix) {
    const auto it = std::find_if(first.begin(), first.end(), [&](const std::string& l) { return l.starts_with(prefix); });
    return it - first.begin();
  };
  EXPECT_LT(firstIndex("display "), firstIndex("device "));
  EXPECT_LT(firstIndex("device "), firstIndex("setting "));
  const auto displays = startingWith(first, "display ");
  ASSERT_EQ(displays.size(), 4u);
  for (std::size_t i = 0; i < displays.size(); ++i) EXPECT_TRUE(displays[i].starts_with("display " + std::to_string(i + 1) + " "));
  const auto settings = startingWith(first, "setting ");
  EXPECT_TRUE(std::is_sorted(settings.begin(), settings.end()));

  // A second run of the same steps on a fresh Mac.
  boot(defaultMachine(), /*echoLog=*/false);
  ASSERT_TRUE(step("wait 1.1").empty());
  EXPECT_EQ(step("state"), first);

  // One setting and one monitor value change: the state differs in those lines only.
  ASSERT_EQ(step("defaults write aaaDiagnostics -int 7"), std::vector<std::string>{"stored aaaDiagnostics = 7"});
  ASSERT_EQ(step("monitor 3 set 0x12 40"), std::vector<std::string>{"monitor 3 vcp 0x12 current=40 max=100"});
  auto before = first, after = step("state");
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::vector<std::string> added, removed;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
  ASSERT_EQ(added.size(), 2u);
  EXPECT_TRUE(contains(added, "setting aaaDiagnostics = 7"));
  EXPECT_TRUE(std::any_of(added.begin(), added.end(),
                          [](const std::string& l) { return l.starts_with("  monitor 3 vcp 0x12 current=40 "); }));
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_TRUE(removed[0].starts_with("  monitor 3 vcp 0x12 ")) << removed[0];
}

}  // namespace
}  // namespace orvane_test
