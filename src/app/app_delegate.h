// The one application delegate: start-up, safe mode, reopen, termination and
// the debounced display reconfiguration pass.
//
// Threads: the delegate belongs to the main thread. Its handlers run there,
// and its members are written there and read only there, with three
// exceptions: `isSleep`, `safeMode` and the pending-reconfiguration flag are
// also read by the DDC paths on their queues (to hold traffic back), so they
// are atomic; they are still written only on the main thread. The global `app`
// is set when launching starts, before any queue runs work for it, and is
// cleared only when the app is torn down.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/control.h"
#include "base/token.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/virtual_display.h"
#include "platform/system/sound_player.h"
#include "platform/system/updater.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/storyboard.h"
#include "platform/widgets/window.h"

namespace orvane {

class Controller;
class Keyboard;

// Answers the software-update framework's question for the allowed channels.
class UpdaterDelegate : public platform::UpdaterDelegate {
 public:
  std::set<std::string> allowedChannels() const override;
};

// {"beta"} when "isBetaChannel" is set, else nothing.
std::set<std::string> allowedUpdateChannels();

// The application's delegate: the last responder of every action's chain.
class AppDelegate : public platform::Responder, public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate();
  std::string kind() const override { return "appDelegate"; }
  // The actions of the status menu, the settings and the virtual displays
  // (app_delegate_actions.cpp lists the families that fill it).
  const ActionTable& actionTable() const override;

  // Written on the main thread, read by the DDC paths from their queues as
  // well (see holdsDDCTraffic), hence atomic.
  std::atomic<bool> isSleep{false};
  std::shared_ptr<Token> displayReconfigurationToken;
  std::shared_ptr<Keyboard> keyboard;
  bool isImac = false;
  std::atomic<bool> safeMode{false};
  std::shared_ptr<platform::Semaphore> displayConfigurationSemaphore;
  std::map<Control, std::shared_ptr<Controller>> controller;
  std::shared_ptr<platform::SoundPlayer> audioPlayer;
  bool terminateCompleted = false;
  std::shared_ptr<UpdaterDelegate> updaterHandler;
  std::shared_ptr<platform::UpdaterController> updaterController;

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

  // token 0: a new (debounced) request; a positive token: the delayed pass of
  // that request; ForcePass::yes: run the pass now; FullPass::yes: drop every
  // display first.
  enum class ForcePass { no, yes };
  enum class FullPass { no, yes };
  void configureWithToken(std::int64_t token, ForcePass forcePass, FullPass fullPass);

  // True while the reconfiguration token holds a request that waits for its
  // pass: a copy of that one fact of the token for the DDC queues, which must
  // not read the token itself.
  bool isReconfigurationPending() const { return reconfigurationPending_; }
  // Whether DDC traffic is held back now (safe mode, asleep, or a reconfiguration
  // pending); safe to ask from any thread.
  bool holdsDDCTraffic() const { return safeMode || isSleep || reconfigurationPending_; }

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
  void runPass(std::int64_t token, bool full);
  bool passRunning_ = false;
  std::atomic<bool> reconfigurationPending_{false};
};

// The delegate, set as the first act of launching; empty before.
extern std::shared_ptr<AppDelegate> app;
// Windows the app closed, kept referenced.
extern std::vector<std::shared_ptr<platform::Window>> closedWindows;
// The storyboard the settings panes come from.
extern std::shared_ptr<platform::Storyboard> mainStoryboard;

// The virtual display that stands in for the sleeping screens while a virtual
// display is mirrored; empty except between such a sleep and the next wake.
extern std::shared_ptr<platform::VirtualDisplay> temporarySleepDisplay;

// Starts the crash-report client unless "disableCrashLogs" is set.
void startCrashReporting();

// The delay between a reconfiguration request and its pass.
inline constexpr double kReconfigurationDelay = 1.0;
// How long safe mode lasts after its alert is dismissed.
inline constexpr double kSafeModeDuration = 8.0;
// How long after wake virtual displays are reconnected (when asked).
inline constexpr double kReconnectAfterWakeDelay = 2.0;
// How long termination waits for queued DDC writes to reach their monitors.
inline constexpr double kTerminationDDCDrainLimit = 2.0;

}  // namespace orvane
