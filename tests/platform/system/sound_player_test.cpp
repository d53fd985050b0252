#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/sim/services.h"
#include "platform/system/sound_player.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, SoundPlayerLoadsSystemSoundsAndFilesUnderTheRoot) {
  const std::string volume = "/System/Library/LoginPlugins/BezelServices.loginPlugin/Contents/Resources/volume.aiff";
  std::string error;
  auto player = SoundPlayer::load(volume, error);
  ASSERT_NE(player, nullptr) << error;
  player->setVolume(3.0f);
  EXPECT_TRUE(player->play());
  ASSERT_EQ(sim::soundsPlayed().size(), 1u);
  EXPECT_EQ(sim::soundsPlayed()[0].path, volume);
  EXPECT_FLOAT_EQ(sim::soundsPlayed()[0].volume, 1.0f);

  sim::setSystemSoundAvailable(volume, false);
  EXPECT_EQ(SoundPlayer::load(volume, error), nullptr);
  EXPECT_NE(error.find("volume.aiff"), std::string::npos);

  std::filesystem::create_directories(hostPath("/Users/me"));
  std::ofstream(hostPath("/Users/me/beep.aiff")) << "FORM";
  EXPECT_NE(SoundPlayer::load("/Users/me/beep.aiff", error), nullptr);
}

}  // namespace
