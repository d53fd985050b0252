// A settings save that leaves one key out (it would not read back: a file
// spoiled once it is written stands for any cause) says so in the answers:
// `info` and every answer that changes the settings name that key, until a
// save writes them all.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console_fixture.h"
#include "platform/core/detail/plist_io.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/files.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using SettingsLeftOut = FirstPassConsoleTest;

TEST_F(SettingsLeftOut, AKeyLeftOutOfASaveMakesEachChangingAnswerSayNotSaved) {
  const std::string path = platform::UserDefaults::standard().filePath();
  step("defaults write keepMe -int 7");
  step("wait 1");
  // Each file written beside the settings loses "fooA" before it is read back.
  platform::sim::setFileStepHook([](platform::sim::FileStep step, const std::filesystem::path& file) {
    if (step != platform::sim::FileStep::written) return;
    auto written = valueOf(platform::core_detail::plistio::readDictionary(file.string()));
    if (written.erase("fooA") == 0) return;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << platform::core_detail::plistio::toBinary(written);
  });
  EXPECT_EQ(step("defaults write fooA -int 1"), std::vector<std::string>{"stored fooA = 1"});
  step("wait 1");
  const std::string why = "the settings file " + path + " was saved without what is stored under \"fooA\"";
  EXPECT_EQ(step("defaults write fooA -int 2"),
            std::vector<std::string>{"stored fooA = 2; not saved, it holds for this run only: " + why});
  EXPECT_EQ(startingWith(step("info"), "settings "),
            std::vector<std::string>{"settings of app.orvane.Orvane not saved this run: " + why});
  const auto file = valueOf(platform::core_detail::plistio::readDictionary(path));
  EXPECT_FALSE(file.contains("fooA"));
  EXPECT_EQ(file.at("keepMe"), platform::Value(7)) << "every other key is saved";
  // Once a save writes them all, the answers are plain again.
  platform::sim::setFileStepHook(nullptr);
  step("wait 1");
  EXPECT_EQ(step("defaults write fooA -int 3"), std::vector<std::string>{"stored fooA = 3"});
  EXPECT_EQ(startingWith(step("info"), "settings "), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvane_test
