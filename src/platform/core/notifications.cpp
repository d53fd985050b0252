#include "platform/core/notifications.h"

#include <deque>

#include "platform/core/clock.h"
#include "platform/core/notification_names.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/notifications.h"

namespace platform {
namespace {

// How many of this process's distributed posts inspection keeps, the last
// posted kept: an app that posts at every reconfiguration pass costs no
// memory for it.
constexpr std::size_t kKeptPosts = 256;

struct DistributedLog {
  std::mutex mutex;
  std::deque<sim::DistributedPost> posts;
  std::size_t count = 0;  // every post, those no longer kept included
  DistributedLog() {
    core_detail::registerResetHook("core.distributed_log", [this] {
      std::lock_guard lock(mutex);
      posts.clear();
      count = 0;
    });
  }
};

DistributedLog& distributedLog() {
  static DistributedLog l;
  return l;
}

// Set while the simulation posts as another application.
thread_local bool tPostingAsOther = false;

// The screen lock and the screensaver as their announcements left them.
struct ScreenLock {
  std::mutex mutex;
  sim::ScreenLockState state;
  ScreenLock() {
    core_detail::registerResetHook("core.screen_lock", [this] {
      std::lock_guard lock(mutex);
      state = {};
    });
  }
};

ScreenLock& screenLock() {
  static ScreenLock l;
  return l;
}

// Sets one fact of the screen lock, then announces it as its owner does (no
// lock held: observers run inside the post).
void changeScreenLock(bool sim::ScreenLockState::*fact, bool value, const char* notification) {
  {
    std::lock_guard lock(screenLock().mutex);
    screenLock().state.*fact = value;
  }
  sim::postDistributedAsOtherApplication(notification);
}

}  // namespace

// The centres are never destroyed: an observer's owner may be a global of the
// app that removes its observers while the process exits.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* c = new NotificationCenter;
  return *c;
}
NotificationCenter& NotificationCenter::workspaceCenter() {
  static NotificationCenter* c = new NotificationCenter;
  return *c;
}
NotificationCenter& NotificationCenter::distributedCenter() {
  static NotificationCenter* c = new NotificationCenter;
  return *c;
}

ObserverToken NotificationCenter::addObserver(std::string name, Callback callback, const void* object,
                                              std::optional<Queue> queue) {
  std::lock_guard lock(mutex_);
  ObserverToken t = next_++;
  observers_.push_back({t, std::move(name), object, std::move(queue), std::make_shared<Callback>(std::move(callback))});
  return t;
}

void NotificationCenter::removeObserver(ObserverToken token) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const Observer& o) { return o.token == token; });
}

void NotificationCenter::removeAllObservers() {
  std::lock_guard lock(mutex_);
  observers_.clear();
}

std::size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return observers_.size();
}

void NotificationCenter::post(const Notification& n) {
  // Only the simulation's own post is another application's: what observers
  // of this process post in answer is this process's.
  const bool asOther = tPostingAsOther;
  tPostingAsOther = false;
  if (this == &distributedCenter() && !asOther) {
    std::lock_guard lock(distributedLog().mutex);
    distributedLog().posts.push_back({n.name, n.objectText, secondsSinceReferenceDate()});
    ++distributedLog().count;
    if (distributedLog().posts.size() > kKeptPosts) distributedLog().posts.pop_front();
  }
  std::vector<Observer> matching;
  {
    std::lock_guard lock(mutex_);
    for (auto& o : observers_)
      if ((o.name.empty() || o.name == n.name) && (o.object == nullptr || o.object == n.object)) matching.push_back(o);
  }
  // Observers run outside the lock so that they may add or remove observers.
  for (auto& o : matching) {
    if (o.queue && !o.queue->isCurrent()) {
      auto cb = o.callback;
      o.queue->async([cb, n] { (*cb)(n); });
    } else {
      (*o.callback)(n);
    }
  }
}

void NotificationCenter::post(const std::string& name, const void* object, Dictionary userInfo) {
  Notification n;
  n.name = name;
  n.object = object;
  n.userInfo = std::move(userInfo);
  post(n);
}

}  // namespace platform

namespace platform::sim {

std::vector<DistributedPost> distributedPosts() {
  std::lock_guard lock(distributedLog().mutex);
  return {distributedLog().posts.begin(), distributedLog().posts.end()};
}

std::size_t distributedPostCount() {
  std::lock_guard lock(distributedLog().mutex);
  return distributedLog().count;
}

void postDistributedAsOtherApplication(const std::string& name, std::optional<std::string> objectText) {
  Notification n;
  n.name = name;
  n.objectText = std::move(objectText);
  tPostingAsOther = true;
  NotificationCenter::distributedCenter().post(n);
  tPostingAsOther = false;
}

void lockScreen() { changeScreenLock(&ScreenLockState::locked, true, kScreenIsLockedNotification); }
void unlockScreen() { changeScreenLock(&ScreenLockState::locked, false, kScreenIsUnlockedNotification); }
void startScreensaver() {
  changeScreenLock(&ScreenLockState::screensaverRunning, true, kScreensaverDidStartNotification);
}
void stopScreensaver() {
  changeScreenLock(&ScreenLockState::screensaverRunning, false, kScreensaverDidStopNotification);
}

ScreenLockState screenLockState() {
  std::lock_guard lock(screenLock().mutex);
  return screenLock().state;
}

}  // namespace platform::sim
