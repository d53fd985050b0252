// Notification-centre stand-in: the default centre, the workspace centre and the
// distributed centre (process-local here; the simulation posts on it as other
// applications would).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/value.h"

namespace platform {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by identity
  std::optional<std::string> objectText;  // distributed notifications carry text objects
  Dictionary userInfo;
  // User-info entries that are objects rather than property-list values (the
  // workspace's running application under "NSWorkspaceApplicationKey").
  std::map<std::string, std::shared_ptr<const void>> userInfoObjects;
};

using ObserverToken = std::uint64_t;

class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();
  static NotificationCenter& workspaceCenter();
  static NotificationCenter& distributedCenter();

  // Observes `name` (empty: every name), optionally only from `object`. With a
  // queue the callback runs there (at once when the poster already runs on it).
  ObserverToken addObserver(std::string name, Callback callback, const void* object = nullptr,
                            std::optional<Queue> queue = std::nullopt);
  void removeObserver(ObserverToken token);
  // Removes every observer (a fresh simulated Mac).
  void removeAllObservers();
  // Posts synchronously to every matching observer, in the order they were added.
  void post(const Notification& notification);
  void post(const std::string& name, const void* object = nullptr, Dictionary userInfo = {});
  std::size_t observerCount() const;

 private:
  struct Observer {
    ObserverToken token;
    std::string name;
    const void* object;
    std::optional<Queue> queue;
    std::shared_ptr<Callback> callback;
  };
  mutable std::mutex mutex_;
  std::vector<Observer> observers_;
  ObserverToken next_ = 1;
};

}  // namespace platform
