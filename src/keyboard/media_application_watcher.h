// Arbitration between programs that run a media-key tap: announces this one's
// start to the others and answers theirs, learns their bundle identifiers,
// keeps the known media applications in most-recently-activated order, and
// restarts the tap when a known media player launches (so that this program's
// tap is again the first one). Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/notifications.h"
#include "platform/system/workspace.h"

namespace orvane {

class MediaApplicationWatcherDelegate {
 public:
  virtual ~MediaApplicationWatcherDelegate() = default;
  virtual void updateInterception(bool isFront) = 0;
  virtual void mediaApplicationDidLaunch() = 0;
};

// At most this many identifiers are learnt from other taps.
inline constexpr std::size_t kDynamicWhitelistCap = 64;

// A reverse-DNS bundle identifier: letters, digits, hyphens and dots, at least
// two non-empty components, at most 255 characters.
bool isWellFormedBundleIdentifier(std::string_view identifier);
// The known media applications, with this program's own identifier.
std::set<std::string> staticWhitelist();

class MediaApplicationWatcher : public std::enable_shared_from_this<MediaApplicationWatcher> {
 public:
  MediaApplicationWatcher(std::string presslaneDidStartNotification, std::string presslaneReplyNotification);
  ~MediaApplicationWatcher();
  MediaApplicationWatcher(const MediaApplicationWatcher&) = delete;
  MediaApplicationWatcher& operator=(const MediaApplicationWatcher&) = delete;

  std::vector<std::shared_ptr<const platform::RunningApplication>> mediaApps;
  std::weak_ptr<MediaApplicationWatcherDelegate> delegate;
  std::set<std::string> dynamicWhitelist;
  const std::string presslaneDidStartNotification;
  const std::string presslaneReplyNotification;

  // Observes launches, activations and terminations, then announces the start.
  void start();
  // Posts the start announcement and observes the other taps' announcements and replies.
  void announceStart();
  void applicationLaunched(const platform::Notification& notification);
  void applicationActivated(const platform::Notification& notification);
  void applicationTerminated(const platform::Notification& notification);
  void reportFrontMediaApp();
  void handleTapDidStart(const platform::Notification& notification);
  void handleTapReply(const platform::Notification& notification);
  // Moves the application to the front of the list and reports.
  void moveToFront(const std::shared_ptr<const platform::RunningApplication>& application);

  // Removes the workspace observers.
  void removeWorkspaceObservers();
  // Removes the distributed observers (so no announcement reaches a stopped watcher).
  void removeDistributedObservers();

 private:
  // Learns an identifier from another tap: refused when malformed or when the list is full.
  bool learn(const std::string& identifier);
  std::vector<platform::ObserverToken> workspaceObservers_;
  std::vector<platform::ObserverToken> distributedObservers_;
};

}  // namespace orvane
