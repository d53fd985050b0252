// Simulation side of the notification centres: what this process posted on
// the distributed centre, and posts made there as another application.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

// The distributed centre: what this process posted there (not what the
// simulation posted as other applications): the last 256 posts, oldest
// first, and how many there were in all; and posting as another application.
struct DistributedPost {
  std::string name;
  std::optional<std::string> object;
  double time = 0;
};
std::vector<DistributedPost> distributedPosts();
std::size_t distributedPostCount();
void postDistributedAsOtherApplication(const std::string& name, std::optional<std::string> objectText = std::nullopt);

// The screen lock and the screensaver, which the login window and the
// screensaver announce on the distributed centre: each call below posts its
// notification as another application, and the state it leaves is read back.
void lockScreen();
void unlockScreen();
void startScreensaver();
void stopScreensaver();
struct ScreenLockState {
  bool locked = false;
  bool screensaverRunning = false;
};
ScreenLockState screenLockState();

}  // namespace platform::sim
