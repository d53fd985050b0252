// The global preferences file in any format and the volume feedback sound it
// turns on.
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <filesystem>
#include <fstream>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "keyboard/global_preferences.h"
#include "platform/core/paths.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "support/recorded.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

// Writes the global preferences file under the simulated home, so readGlobalPreferences and
// playVolumeFeedbackSound read what each case wrote.
class GlobalPreferences : public orvane_test::AppTest {
 protected:
  std::filesystem::path file() const {
    return platform::homeDirectory() / "Library/Preferences/.GlobalPreferences.plist";
  }
  void writeBytes(const std::string& bytes) {
    // Creates Library/Preferences if needed and truncates the file, so each write replaces the
    // whole file.
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes;
  }
  // The global domain with "com.apple.sound.beep.feedback" set to `feedback`
  // (an integer, or text when `asText`), written as XML or binary.
  void writePreferences(std::optional<int> feedback, bool binary, bool asText = false) {
    // KeyRepeat 6 is always written, so the dictionary is never empty, even without the feedback
    // key.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "KeyRepeat", plist_new_uint(6));
    if (feedback)
      plist_dict_set_item(dict, "com.apple.sound.beep.feedback",
                          asText ? plist_new_string(std::to_string(*feedback).c_str()) : plist_new_uint(*feedback));
    char* out = nullptr;
    std::uint32_t length = 0;
    // Both encoders allocate `out`; it is copied into a string and then released with free.
    if (binary)
      plist_to_bin(dict, &out, &length);
    else
      plist_to_xml(dict, &out, &length);
    writeBytes(std::string(out, length));
    free(out);
    plist_free(dict);
  }
};

TEST_F(GlobalPreferences, ReadsBinaryAndXMLAndGivesNothingForBadFiles) {
  for (bool binary : {true, false}) {
    // The same content in both encodings must read back with its integer values intact.
    writePreferences(1, binary);
    auto prefs = readGlobalPreferences();
    ASSERT_TRUE(prefs) << (binary ? "binary" : "XML");
    EXPECT_EQ(prefs->at("com.apple.sound.beep.feedback"), platform::Value(1));
    EXPECT_EQ(prefs->at("KeyRepeat"), platform::Value(6));
  }

  std::filesystem::remove(file());
  markLog();
  // With the file removed, reading gives nothing and logs nothing.
  EXPECT_FALSE(readGlobalPreferences());
  EXPECT_TRUE(logged().empty()) << "a missing file is no error";

  // Binary magic followed by junk must fail to parse and must log the error prefix.
  writeBytes("bplist00\x01\x02 garbage that is no property list");
  EXPECT_FALSE(readGlobalPreferences());
  EXPECT_TRUE(loggedContains("Error reading system settings - "));

  writeBytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>");
  EXPECT_FALSE(readGlobalPreferences()) << "not a dictionary";

  // A long run of '<' is not a property list either and must also give nothing.
  writeBytes(std::string(100000, '<'));
  EXPECT_FALSE(readGlobalPreferences());

  // A good file that a link leads to outside the home is not read.
  orvane_test::TempDir outside;
  // A valid file is moved out of the home directory and reached through a symlink at the expected
  // path.
  writePreferences(1, true);
  std::filesystem::rename(file(), outside.path() / "global.plist");
  std::filesystem::create_symlink(outside.path() / "global.plist", file());
  EXPECT_FALSE(readGlobalPreferences());
}

TEST_F(GlobalPreferences, FeedbackSoundFollowsTheSettingAndInvert) {
  struct Case {
    std::optional<int> feedback;
    bool asText;
    bool invert;
    bool plays;
  };
  // The sound plays when feedback is the integer 1 with invert off, or 0 with invert on. An absent
  // key or the text "1" never plays.
  const Case cases[] = {
      {1, false, false, true},  {0, false, true, true},   {1, false, true, false}, {0, false, false, false},
      {std::nullopt, false, false, false}, {1, true, false, false},  // not an integer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.feedback.value_or(-1)) + (c.asText ? " text" : "") + (c.invert ? " inverted" : ""));
    writePreferences(c.feedback, true, c.asText);
    const auto before = sim::soundsPlayed().size();
    playVolumeFeedbackSound(c.invert);
    const auto played = sim::soundsPlayed();
    // Each case adds exactly one sound at full volume, or none.
    ASSERT_EQ(played.size(), before + (c.plays ? 1 : 0));
    if (c.plays) {
      EXPECT_EQ(played.back().path, kVolumeFeedbackSoundPath);
      EXPECT_FLOAT_EQ(played.back().volume, 1.0f);
    }
  }

  // With the system sound unavailable, one play attempt logs exactly one line. rfind from position
  // 0 checks only that the line starts with the prefix.
  sim::setSystemSoundAvailable(kVolumeFeedbackSoundPath, false);
  writePreferences(1, false);
  markLog();
  playVolumeFeedbackSound(false);
  ASSERT_EQ(logged().size(), 1u);
  EXPECT_EQ(logged()[0].rfind("AVAudioPlayer error - ", 0), 0u) << logged()[0];
}

}  // namespace
