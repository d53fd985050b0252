// The one application delegate: start-up, safe mode, reopen, termination and
// the debounced display reconfiguration pass. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/control.h"
#include "app/token.h"
#include "platform/core/dispatch.h"
#include "platform/system/sound_player.h"
#include "platform/system/updater.h"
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

class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate();

  bool isSleep = false;
  std::shared_ptr<Token> displayReconfigurationToken;
  std::shared_ptr<Keyboard> keyboard;
  bool isImac = false;
  bool safeMode = false;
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
  // that request; force: run the pass now; full: drop every display first.
  void configureWithToken(std::int64_t token, bool force, bool full);

  // Plays the system's volume feedback sound when the global "com.apple.sound.beep.feedback"
  // is 1 (or 0 with `invert`); nothing when it is absent.
  void playVolumeFeedbackSound(bool invert);

  // The system notifications the app follows.
  void registerObservers();

 private:
  void runPass(std::int64_t token, bool full);
  bool passRunning_ = false;
};

// The delegate, set as the first act of launching; empty before.
extern std::shared_ptr<AppDelegate> app;
// Windows the app closed, kept referenced.
extern std::vector<std::shared_ptr<platform::Window>> closedWindows;
// The storyboard the settings panes come from.
extern std::shared_ptr<platform::Storyboard> mainStoryboard;

// Starts the crash-report client unless "disableCrashLogs" is set.
void startCrashReporting();

// The system's volume feedback sound.
inline constexpr const char* kVolumeFeedbackSound =
    "/System/Library/LoginPlugins/BezelServices.loginPlugin/Contents/Resources/volume.aiff";

// The delay between a reconfiguration request and its pass.
inline constexpr double kReconfigurationDelay = 1.0;
// How long safe mode lasts after its alert is dismissed.
inline constexpr double kSafeModeDuration = 8.0;
// How long termination waits for queued DDC writes to reach their monitors.
inline constexpr double kTerminationDDCDrainLimit = 2.0;

}  // namespace orvane
