// The app launched over a settings file it cannot read whole, or one it
// meets only after its launch: an entry the settings keep unread costs only
// its own key, whichever key the launch fills in; and what the launch stores
// only because it found nothing gives way to the file met later.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/app_globals.h"
#include "app/application.h"
#include "base/prefs.h"
#include "platform/core/detail/plist_io.h"
#include "platform/sim/defaults.h"
#include "support/app_fixture.h"
#include "support/host_files.h"
#include "support/property_lists.h"

using namespace orvane;
using platform::Value;

namespace {

class SettingsFileLaunch : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
  // One run of the app on the settings as the disk holds them: launched,
  // `during` it, then quit.
  void run(const std::function<void()>& during) {
    resetAppGlobals();
    prefs().reload();
    launchApp();
    during();
    terminateApplication();
  }
  // The key of the built-in display's stored brightness, as a first run
  // on an empty home stores it.
  std::string builtInBrightnessKey() {
    std::filesystem::remove(prefs().filePath());
    run([] {});
    for (const std::string& key : prefs().keys())
      if (key.starts_with("hardwareBrightness-Quillet.Apple")) return key;
    ADD_FAILURE() << "no stored brightness of the built-in display";
    return {};
  }
  static std::string xmlFile(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>appAlreadyLaunched</key><true/><key>buildNumber</key><integer>12900</integer>"
           "<key>keepMe</key><integer>7</integer>\n" +
           entries + "\n</dict>\n</plist>\n";
  }
  static std::string uidUnder(const std::string& key) {
    orvane_test::BinaryPlistBuilder b;
    return b.bytes(b.dictionary({{b.ascii("appAlreadyLaunched"), b.boolean(true)},
                                 {b.ascii("buildNumber"), b.integer(12900, 2)},
                                 {b.ascii("keepMe"), b.integer(7, 1)},
                                 {b.ascii(key), b.uid(4)}}));
  }
};

// A settings file holding, under a key the launch fills in, a value the
// settings cannot hold (a UID under a menu level, a UID under the built-in
// display's brightness, a malformed number under a menu level, a menu level
// given twice): the launch's value takes the place of that entry, and a
// run that writes one other key saves it all. The next run reads that key,
// the file's other key and the key the launch filled in.
TEST_F(SettingsFileLaunch, AnEntryKeptUnreadUnderAKeyTheLaunchFillsInCostsNoSave) {
  const std::string brightness = builtInBrightnessKey();
  ASSERT_FALSE(brightness.empty());
  const struct {
    const char* name;
    std::string file;
    std::string key;
  } cases[] = {
      {"a UID under a menu level", uidUnder("menuLevelBrightness"), "menuLevelBrightness"},
      {"a UID under the built-in's brightness", uidUnder(brightness), brightness},
      {"a malformed number under a menu level", xmlFile("<key>menuLevelContrast</key><integer>12abc</integer>"),
       "menuLevelContrast"},
      {"a menu level given twice",
       xmlFile("<key>menuLevelContrast</key><integer>1</integer><key>menuLevelContrast</key><integer>2</integer>"),
       "menuLevelContrast"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orvane_test::writeHostFile(prefs().filePath(), c.file);
    run([&] {
      ASSERT_TRUE(prefs().object(c.key).has_value()) << "the launch filled it in";
      prefs().set("fooA", Value(1));
    });
    EXPECT_EQ(platform::sim::whySettingsAreNotSaved(prefs()), std::nullopt);
    const auto stored = prefs().object(c.key);
    prefs().reload();
    EXPECT_EQ(prefs().object("fooA"), Value(1));
    EXPECT_EQ(prefs().object("keepMe"), Value(7));
    EXPECT_EQ(prefs().object(c.key), stored);
    EXPECT_FALSE(prefs().keptUnread(c.key));
  }
}

// The built-in display's first reading, stored by a launch that found no
// settings (their file away while it launched), gives way to the file met
// by the first save: the next run finds the brightness the file held.
TEST_F(SettingsFileLaunch, AControlsFirstReadingGivesWayToAFileFoundLater) {
  const std::string brightness = builtInBrightnessKey();
  ASSERT_FALSE(brightness.empty());
  const std::string file = prefs().filePath(), away = file + ".away";
  prefs().set(brightness, Value(0.4f));
  ASSERT_TRUE(prefs().synchronize());
  ASSERT_EQ(std::rename(file.c_str(), away.c_str()), 0);
  run([&] {
    ASSERT_NE(prefs().object(brightness), Value(0.4f)) << "the launch read nothing and stored its first reading";
    ASSERT_EQ(std::rename(away.c_str(), file.c_str()), 0);
    prefs().set("z", Value(1));
    ASSERT_TRUE(prefs().synchronize());
    EXPECT_EQ(prefs().object(brightness), Value(0.4f)) << "the file's";
  });
  prefs().reload();
  EXPECT_EQ(prefs().object(brightness), Value(0.4f));
  EXPECT_EQ(prefs().object("z"), Value(1));
}

}  // namespace
