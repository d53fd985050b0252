/*
 * Simulates loading and playing sound files. load accepts a path that is in the known system-sound
 * set or that names a non-empty regular file under the simulated root. play appends the path,
 * volume and time to a shared log. The set and the log share one mutex in a lazily made Sounds,
 * and the sim calls add or remove system sounds and read the log.
 */
#include "platform/system/sound_player.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/paths.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

// Sounds every Mac has; they need no file under the simulated root.
std::set<std::string> builtInSounds() {
  return {"/System/Library/LoginPlugins/BezelServices.loginPlugin/Contents/Resources/volume.aiff"};
}

struct Sounds {
  std::mutex mutex;
  std::set<std::string> systemSounds = builtInSounds();
  std::vector<sim::SoundPlay> played;
  Sounds() {
    core_detail::registerResetHook("system.sounds", [this] {
      std::lock_guard lock(mutex);
      // Reset restores only the built-in set, dropping sounds added by setSystemSoundAvailable,
      // and clears the play log.
      systemSounds = builtInSounds();
      played.clear();
    });
  }
};

Sounds& sounds() {
  static Sounds s;
  return s;
}

bool fileUnderRoot(const std::string& path) {
  // Relative and empty paths are rejected before the root is consulted.
  if (path.empty() || path.front() != '/') return false;
  // The path is reached with its final link followed, then fstatat checks the entry found there
  // without following links. A zero-byte or non-regular file counts as no sound.
  const auto reached = core_detail::reachInRoot(path, FinalLink::follow, core_detail::MakeFolders::no);
  struct stat info {};
  return reached && reached->place.folder &&
         ::fstatat(reached->place.folder.fd(), reached->place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

Result<std::shared_ptr<SoundPlayer>> SoundPlayer::load(const std::string& path) {
  bool known;
  {
    std::lock_guard lock(sounds().mutex);
    // The lock covers only the set lookup; the file check runs unlocked.
    known = sounds().systemSounds.count(path) > 0;
  }
  if (!known && !fileUnderRoot(path)) {
    // The message names only the part after the last slash, so "/a/b/x.aiff" gives "x.aiff"; a
    // path with no slash is shown whole.
    const auto slash = path.find_last_of('/');
    return failure("The file \"" + (slash == std::string::npos ? path : path.substr(slash + 1)) +
                   "\" couldn't be opened because there is no such file or it holds no sound.");
  }
  return std::make_shared<SoundPlayer>(path);
}

// For example, 1.5 becomes 1.0 and -0.2 becomes 0.0.
void SoundPlayer::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

bool SoundPlayer::play() {
  std::lock_guard lock(sounds().mutex);
  sounds().played.push_back({path_, volume_, secondsSinceReferenceDate()});
  // Always reports that it started; nothing here can fail.
  return true;
}

namespace sim {

void setSystemSoundAvailable(const std::string& path, bool available) {
  std::lock_guard lock(sounds().mutex);
  if (available)
    sounds().systemSounds.insert(path);
  else
    sounds().systemSounds.erase(path);
}

std::vector<SoundPlay> soundsPlayed() {
  std::lock_guard lock(sounds().mutex);
  return sounds().played;
}

}  // namespace sim
}  // namespace platform
