// The one application delegate: start-up, safe mode, reopen, termination and
// the debounced display reconfiguration pass. It is the application the
// subsystems see (base/app_state.h).
//
// Threads: the delegate belongs to the main thread. Its handlers run there,
// and its members are written there and read only there, with the exceptions
// base/app_state.h names. The global `app` is set when launching starts,
// before any queue runs work for it, and is cleared only when the app is torn
// down.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/virtual_display.h"
#include "platform/system/updater.h"

namespace orvane {

// Answers the software-update framework's question for the allowed channels.
class UpdaterDelegate : public platform::UpdaterDelegate {
 public:
  std::set<std::string> allowedChannels() const override;
};

// {"beta"} when "isBetaChannel" is set, else nothing.
std::set<std::string> allowedUpdateChannels();

// The application's delegate: the last responder of every action's chain.
class AppDelegate : public AppState, public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate();
  std::string kind() const override { return "appDelegate"; }
  // The actions of the status menu, the settings and the virtual displays
  // (app_delegate_actions.cpp lists the families that fill it).
  const ActionTable& actionTable() const override;

  std::shared_ptr<platform::Semaphore> displayConfigurationSemaphore;
  bool terminateCompleted = false;
  std::shared_ptr<UpdaterDelegate> updaterHandler;

  // Launching finished: the start-up sequence.
  void applicationDidFinishLaunching();
  // Shift held at launch: the safe-mode alert, then 8.0 s of safe mode.
  void checkSafeMode();
  void endSafeMode();
  // A second launch of the running app: explains where the app lives; answers false.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // Both termination callbacks run the termination pass (once).
  bool applicationShouldTerminate();
  void applicationWillTerminate();
  void prepareForTermination();

  // The application the subsystems see (base/app_state.h).
  void configureWithToken(std::int64_t token, ForcePass forcePass, FullPass fullPass) override;
  bool holdsDDCTraffic() const override { return safeMode || isSleep || reconfigurationPending_; }
  void refreshSettingsPanes() override;
  void updateMenu() override;
  void closeStatusMenu() override;
  bool isDummyDisplayPresent() const override;
  bool isVirtualDisplayPresent() const override;
  int appDisconnectedDisplayCount() const override;

  // The system notifications the app follows (registered once, never removed).
  void registerObservers();

  // Handlers of the system's notifications.
  // The screens sleep / the machine will sleep: the first of the two acts.
  void sleepNotification();
  // The screens / the machine woke: the first of the two acts.
  void wakeNotification();
  // 2.0 s after wake: virtual displays that should be connected are created again.
  void reconnectDummiesAfterWake();
  void screenIsLockedNotification();
  void screenIsUnlockedNotification();
  void screensaverDidStartNotification();
  void screensaverDidStopNotification();
  void audioDeviceChanged();
  // Menu and pane action (the sender is ignored): the accessibility alert.
  void checkAccessibilityPrivileges(const void* sender = nullptr);

 private:
  void runPass(std::int64_t token, FullPass fullPass);
  bool passRunning_ = false;
  // True while the reconfiguration token holds a request that waits for its
  // pass: a copy of that one fact of the token for the DDC queues, which must
  // not read the token itself.
  std::atomic<bool> reconfigurationPending_{false};
};

// The delegate behind `app`; null when there is none.
std::shared_ptr<AppDelegate> appDelegate();

// The virtual display that stands in for the sleeping screens while a virtual
// display is mirrored; empty except between such a sleep and the next wake.
extern std::shared_ptr<platform::VirtualDisplay> temporarySleepDisplay;

// The delay between a reconfiguration request and its pass.
inline constexpr double kReconfigurationDelay = 1.0;
// How long safe mode lasts after its alert is dismissed.
inline constexpr double kSafeModeDuration = 8.0;
// How long after wake virtual displays are reconnected (when asked).
inline constexpr double kReconnectAfterWakeDelay = 2.0;
// How long termination waits for queued DDC writes to reach their monitors.
inline constexpr double kTerminationDDCDrainLimit = 2.0;

}  // namespace orvane
