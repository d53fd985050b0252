// Software-update library stand-in: an updater controller made at start-up
// with a delegate that answers the allowed channels, started later, with a
// user-initiated check. Its automatic-check setting lives in the app's defaults
// under the key the updater owns.
#pragma once

#include <memory>
#include <set>
#include <string>

namespace platform {

// The app's defaults key that turns automatic update checks on.
inline constexpr char kUpdaterAutomaticChecksKey[] = "UpdaterEnableAutomaticChecks";

class UpdaterDelegate {
 public:
  virtual ~UpdaterDelegate() = default;
  // The channels besides the default one that updates may come from.
  virtual std::set<std::string> allowedChannels() const { return {}; }
};

class UpdaterController {
 public:
  // A controller; with `startUpdater` it starts at once.
  UpdaterController(bool startUpdater, std::shared_ptr<UpdaterDelegate> delegate);

  // Starts the updater (once; later calls do nothing). With automatic checks on
  // it schedules its first background check.
  void startUpdater();
  bool isStarted() const { return started_; }
  // A check the person asked for, showing its window; ignored before start.
  bool checkForUpdates();

  static bool automaticallyChecksForUpdates();
  static void setAutomaticallyChecksForUpdates(bool on);

 private:
  std::shared_ptr<UpdaterDelegate> delegate_;
  bool started_ = false;
};

}  // namespace platform
