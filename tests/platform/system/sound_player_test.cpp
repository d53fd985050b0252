/*
 * Loads sounds through SoundPlayer from a system path and from a file the test writes under the
 * file-system root. It checks what the simulated player records and how loading fails once a
 * system sound is marked unavailable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/sim/services.h"
#include "platform/system/sound_player.h"
#include "support/results.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, SoundPlayerLoadsSystemSoundsAndFilesUnderTheRoot) {
  const std::string volume = "/System/Library/LoginPlugins/BezelServices.loginPlugin/Contents/Resources/volume.aiff";
  auto loaded = SoundPlayer::load(volume);
  ASSERT_TRUE(orvane_test::succeeded(loaded));
  auto player = *loaded;
  ASSERT_NE(player, nullptr);
  // The recorded volume below is 1.0, so a requested 3.0 plays at 1.0.
  player->setVolume(3.0f);
  EXPECT_TRUE(player->play());
  ASSERT_EQ(sim::soundsPlayed().size(), 1u);
  EXPECT_EQ(sim::soundsPlayed()[0].path, volume);
  EXPECT_FLOAT_EQ(sim::soundsPlayed()[0].volume, 1.0f);

  sim::setSystemSoundAvailable(volume, false);
  const auto unavailable = SoundPlayer::load(volume);
  EXPECT_FALSE(unavailable);
  // The failure reason names the file that could not be loaded.
  EXPECT_NE(orvane_test::reasonOf(unavailable).find("volume.aiff"), std::string::npos);

  std::filesystem::create_directories(hostPath("/Users/me"));
  // A four-byte file written through hostPath is enough to load.
  std::ofstream(hostPath("/Users/me/beep.aiff")) << "FORM";
  const auto beep = SoundPlayer::load("/Users/me/beep.aiff");
  ASSERT_TRUE(orvane_test::succeeded(beep));
  EXPECT_NE(*beep, nullptr);
}

}  // namespace
