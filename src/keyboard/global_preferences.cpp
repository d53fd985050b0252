/*
 * Reads the user's global preferences property list and uses its "com.apple.sound.beep.feedback"
 * value to decide whether to play the volume feedback sound. The player sits in a function-local
 * static, and each sound replaces the previous player.
 */
#include "keyboard/global_preferences.h"

#include <string>

#include "base/log.h"
#include "platform/core/property_list_file.h"
#include "platform/system/sound_player.h"

namespace orvane {
namespace {

// The feedback sound's player, kept while it plays.
std::shared_ptr<platform::SoundPlayer>& feedbackPlayer() {
  // Kept in a static so the player outlives playVolumeFeedbackSound and the sound is not cut off
  // when the function returns; the next sound replaces it.
  static std::shared_ptr<platform::SoundPlayer> player;
  return player;
}

}  // namespace

std::optional<platform::Dictionary> readGlobalPreferences() {
  auto preferences = platform::dictionaryFromHomeFile("Library/Preferences/.GlobalPreferences.plist");
  if (preferences) return std::move(*preferences);
  // Only a corrupt file is logged; any other failure returns empty without a message.
  if (preferences.error().failure == platform::PropertyListFailure::corrupt)
    log("Error reading system settings - The data couldn't be read because it isn't in the correct format.");
  return std::nullopt;
}

void playVolumeFeedbackSound(bool invert) {
  const auto preferences = readGlobalPreferences();
  if (!preferences) return;
  auto it = preferences->find("com.apple.sound.beep.feedback");
  if (it == preferences->end()) return;
  const auto feedback = it->second.asInteger();
  if (!feedback) return;
  // Plays for 1 when not inverted or 0 when inverted; any other value, such as 2, plays nothing.
  if (!((*feedback == 1 && !invert) || (*feedback == 0 && invert))) return;
  auto loaded = platform::SoundPlayer::load(kVolumeFeedbackSoundPath);
  if (!loaded) {
    log("AVAudioPlayer error - " + loaded.error());
    return;
  }
  auto player = *loaded;
  feedbackPlayer() = player;
  player->setVolume(1.0f);
  player->play();
}

}  // namespace orvane
