// AppKit application stand-in (NSApplication, NSApp): the application object
// with its delegate, key window, appearance and action dispatch. An action
// goes to its target when that responds; with no target it walks the chain:
// the sender's views, view controllers, window and window controller, then
// the key window's first responder and its chain, the window's delegate, the
// application and its delegate. An action nobody handles is logged and
// recorded (sim/widgets.h), never swallowed. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/widgets/appearance.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/widget_event.h"

namespace platform {

class Window;

class Application : public Responder {
 public:
  // NSApp: one per machine (a fresh machine gets a new one).
  static const std::shared_ptr<Application>& shared();
  std::string kind() const override { return "application"; }

  // The delegate is the last stop of the responder chain.
  void setDelegate(const std::shared_ptr<Responder>& delegate) { delegate_ = delegate; }
  std::shared_ptr<Responder> delegate() const { return delegate_.lock(); }

  // The appearance set on the application (none: the system's, see sim::setSystemAppearance).
  std::optional<AppearanceName> appearance;
  AppearanceName effectiveAppearance() const;

  // Sends `action` from `sender`: to `target` when it responds, with no target
  // along the chain. False, logged and recorded, when nobody takes it; no
  // action or the empty selector sends nothing and answers false.
  bool sendAction(const std::optional<std::string>& action, const std::shared_ptr<Responder>& target, Object* sender);
  // The object that would receive the action (null when none).
  Responder* targetForAction(std::string_view action, Responder* target, Object* sender) const;

  // The key window (null when none).
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
  // An event the application handles itself: a key going down goes to the
  // key window (nothing happens without one); false when no window took it.
  bool sendEvent(const WidgetEvent& event);

  // terminate: is recorded and never ends the process; the owner of the
  // process (the app's entry point) may run its termination pass in `onTerminate`.
  void terminate(Object* sender);
  int terminateRequests() const { return terminateRequests_; }
  std::function<void()> onTerminate;

  // Activation: counted, and the application is active from then on.
  void activate() {
    active_ = true;
    ++activations_;
  }
  bool isActive() const { return active_; }
  int activations() const { return activations_; }

  const ActionTable& actionTable() const override;

 private:
  friend class Window;
  void terminateAction(Object* sender) { terminate(sender); }
  std::weak_ptr<Responder> delegate_;
  std::weak_ptr<Window> keyWindow_;
  int terminateRequests_ = 0;
  bool active_ = false;
  int activations_ = 0;
};

}  // namespace platform
