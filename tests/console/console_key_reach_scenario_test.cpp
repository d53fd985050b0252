// What a brightness key's answer says of the displays it reaches on the
// default machine: a display whose monitor answers no DDC/CI (the TV) shows
// the step while nothing reaches its monitor, and Control and Command aim at
// every display but the built-in one and the app's own virtual displays, a
// virtual display another program made among them.
#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "platform/sim/i2c_trace.h"
#include "platform/sim/services.h"
#include "support/text_patterns.h"

namespace orvane_test {
namespace {

using KeyReach = FirstPassConsoleTest;

const std::string kTelevisionTakesNone =
    "display 4 \"Tevra TV\" takes none of the key's writes: it has no DDC/CI monitor, so its bezel and slider moved "
    "while the display did not";

// The bezels shown since `from`, by display ID.
std::vector<std::uint32_t> bezelDisplays(std::size_t from) {
  std::vector<std::uint32_t> out;
  const auto shows = platform::sim::osdShows();
  for (std::size_t i = from; i < shows.size(); ++i) out.push_back(shows[i].displayID);
  return out;
}

// The TV takes the key as far as the app goes (its bezel, its slider), and its
// bus carries writes nothing answers: the answer names it and why. On a
// monitor that answers, and on the TV's own software dimming, it says nothing.
TEST_F(KeyReach, AKeyOverAMonitorWithoutDDCNamesItAndWhy) {
  step("mouse 960 -540");  // on the TV
  platform::sim::clearI2CTrace();
  auto bezels = platform::sim::osdShows().size();
  const auto lines = step("media brightnessDown");
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].ends_with("media down brightnessDown: swallowed by tap 1")) << lines[0];
  EXPECT_EQ(lines[2], kTelevisionTakesNone);
  EXPECT_EQ(bezelDisplays(bezels), std::vector<std::uint32_t>{4});
  step("wait 1");
  const auto writes = platform::sim::i2cTraceOf(4);
  ASSERT_FALSE(writes.empty());
  for (const auto& write : writes)
    EXPECT_NE(platform::sim::describeTraceEntry(write, 0).find("-> fail notResponding"), std::string::npos)
        << platform::sim::describeTraceEntry(write, 0);

  // Held, the key's repeats are the same writes.
  EXPECT_EQ(step("hold brightnessDown 0.5").back(), kTelevisionTakesNone);

  // The 27" monitor answers: nothing to say, of it or of the TV, whose
  // slider still eases towards the held key's last step meanwhile.
  step("mouse 2496 540");
  bezels = platform::sim::osdShows().size();
  const auto on27 = step("media brightnessDown");
  EXPECT_TRUE(std::none_of(on27.begin(), on27.end(), [](auto& l) { return l.starts_with("display "); }))
      << ::testing::PrintToString(on27);
  EXPECT_EQ(bezelDisplays(bezels), std::vector<std::uint32_t>{2});

  // Dimmed below what the TV's hardware part holds, a step is the app's own
  // colour tables alone: no write is due, and the key says nothing.
  step("mouse 960 -540");
  step("slide 4 combinedBrightness 0.3");
  step("wait 1");
  platform::sim::clearI2CTrace();
  bezels = platform::sim::osdShows().size();
  EXPECT_EQ(step("media brightnessDown").size(), 2u);
  EXPECT_EQ(bezelDisplays(bezels), std::vector<std::uint32_t>{4});
  step("wait 1");
  EXPECT_TRUE(platform::sim::i2cTraceOf(4).empty());
}

// With Control and Command the key steps every display but the built-in one
// and the app's own virtual displays: a virtual display another program
// added among them. With each left out by its setting the answer words the
// same rule and lists them all.
TEST_F(KeyReach, ControlAndCommandAimAtEveryDisplayButTheBuiltInAndTheAppsOwnVirtualOnes) {
  ASSERT_EQ(step("virtuals add Sidecar 1920x1080"), std::vector<std::string>{"virtual 16384 \"Sidecar\" added"});
  step("wait 1.1");
  auto bezels = platform::sim::osdShows().size();
  step("media brightnessDown control+command");
  EXPECT_EQ(bezelDisplays(bezels), (std::vector<std::uint32_t>{2, 3, 4, 16384}));

  for (const std::string id : {"2", "3", "4", "16384"}) {
    std::string key;
    for (const auto& line : step("devices"))
      if (const auto m = regexSearch(line, "^device [0-9]+ Display .* id=" + id + R"( prefsId=(\S+))"))
        key = "disableKeyboardControl" + (*m)[1];
    ASSERT_FALSE(key.empty()) << id;
    step("defaults write " + key + " -bool true");
  }
  bezels = platform::sim::osdShows().size();
  EXPECT_EQ(step("media brightnessDown control+command").back(),
            "no display takes brightnessDown: the app took the key and changed no display: every display but the "
            "built-in one and the app's own virtual displays (Control and Command held), displays 2 \"Norvik 27Q\", "
            "3 \"Helmar S24\", 4 \"Tevra TV\" and 16384 \"Sidecar\", is left out by its setting \"Keyboard control "
            "affects this display\" (off in the settings' Displays pane)");
  EXPECT_EQ(bezelDisplays(bezels), std::vector<std::uint32_t>{});
}

}  // namespace
}  // namespace orvane_test
