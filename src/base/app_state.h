// The running application as the subsystems see it: the few facts they read
// of it and the few things they ask of it. The application delegate
// (app/) implements it and is `app` from the first act of launching; a
// subsystem reaches the application (and the status menu and settings panes
// it keeps) through this header only.
//
// Threads: main thread, with one exception: `isSleep`, `safeMode` and
// holdsDDCTraffic are also read by the DDC paths on their queues (to hold
// traffic back), so they are atomic or answer from atomics; they are written
// only on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/control.h"
#include "base/token.h"
#include "platform/system/updater.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/window.h"

namespace orvane {

class Controller;
class Keyboard;

// The application: also the last responder of every action's chain.
class AppState : public platform::Responder {
 public:
  // The screens or the machine sleep.
  std::atomic<bool> isSleep{false};
  // Shift was held at launch: nothing is restored until safe mode ends.
  std::atomic<bool> safeMode{false};
  // The machine is an iMac (its built-in display is no laptop's).
  bool isImac = false;
  // Numbers the reconfiguration requests; idle when none waits for its pass.
  std::shared_ptr<Token> displayReconfigurationToken;
  // The keyboard shortcuts and media keys.
  std::shared_ptr<Keyboard> keyboard;
  // The controllers of no display (night shift's).
  std::map<Control, std::shared_ptr<Controller>> controller;
  // The software-update framework's controller.
  std::shared_ptr<platform::UpdaterController> updaterController;
  // The windows the app closed (on-screen display, overlay and stream
  // windows), kept referenced for the life of the application.
  std::vector<std::shared_ptr<platform::Window>> closedWindows;

  // Requests the display reconfiguration pass. token 0: a new (debounced)
  // request; a positive token: the delayed pass of that request;
  // ForcePass::yes: run the pass now; FullPass::yes: drop every display first.
  enum class ForcePass { no, yes };
  enum class FullPass { no, yes };
  virtual void configureWithToken(std::int64_t token, ForcePass forcePass, FullPass fullPass) = 0;
  // Whether DDC traffic is held back now (safe mode, asleep, or a
  // reconfiguration pending); safe to ask from any thread.
  virtual bool holdsDDCTraffic() const = 0;
  // Rebuilds the settings panes that are loaded.
  virtual void refreshSettingsPanes() = 0;
  // Rebuilds the whole status menu from the device list and the settings.
  virtual void updateMenu() = 0;
  // Closes the status menu at once (without animation) when it is open.
  virtual void closeStatusMenu() = 0;

  // What the last reconciliation of the display list found: one of the app's
  // virtual displays / some virtual display among the online displays; how
  // many displays it kept as disconnected by the app.
  virtual bool isDummyDisplayPresent() const = 0;
  virtual bool isVirtualDisplayPresent() const = 0;
  virtual int appDisconnectedDisplayCount() const = 0;
};

// The application, set as the first act of launching; empty before.
extern std::shared_ptr<AppState> app;

// Keeps `window`, which the app has closed or is closing, in the running
// application's closedWindows; with no application running, nothing keeps it.
void keepClosedWindow(const std::shared_ptr<platform::Window>& window);

}  // namespace orvane
