/*
 * Holds the per-machine application object and the system appearance, and dispatches actions and
 * key events. One lazily built state routes key-downs from the input system into
 * Application::sendEvent and registers a reset hook that swaps in a fresh application. sendAction
 * asks targetForAction for a receiver from a responder chain; the first responder that takes the
 * action wins, and a miss is logged and recorded for sim::unhandledActions. The legacy theme
 * functions read and write the same system appearance under the shared mutex.
 */
#include "platform/widgets/application.h"
#include "platform/widgets/appearance_theme.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/log_sink.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/input/detail/event_system.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/view.h"
#include "platform/widgets/window.h"

namespace platform {
namespace {

struct ApplicationState {
  std::mutex mutex;
  std::shared_ptr<Application> app = std::make_shared<Application>();
  AppearanceName systemAppearance = AppearanceName::aqua;
  std::vector<sim::UnhandledAction> unhandled;
  ApplicationState() {
    // A key going down that nothing before the application took comes here.
    input_detail::setApplicationKeyHandler([](const Event& e) {
      Application::shared()->sendEvent(WidgetEvent::key(e.keyCode, e.characters, e.modifierFlags));
    });
    core_detail::registerResetHook("widgets.application", [this] {
      // The new application is built before the lock is taken, and because `fresh` outlives
      // `lock`, the old application it ends up holding is destroyed after the mutex is released.
      auto fresh = std::make_shared<Application>();
      std::lock_guard lock(mutex);
      app.swap(fresh);
      systemAppearance = AppearanceName::aqua;
      unhandled.clear();
    });
  }
};

ApplicationState& applicationState() {
  static ApplicationState s;
  return s;
}

// Appends `start` and its next responders, each once.
void walk(Responder* start, std::vector<Responder*>& chain) {
  // Stops at the first responder already in the chain, so a shared tail is listed once and a cycle
  // of nextResponder links cannot loop forever.
  for (Responder* r = start; r; r = r->nextResponder()) {
    if (std::find(chain.begin(), chain.end(), r) != chain.end()) return;
    chain.push_back(r);
  }
}

void addWindowDelegate(Window* window, std::vector<Responder*>& chain) {
  if (!window) return;
  if (auto d = window->delegate.lock())
    if (auto* r = dynamic_cast<Responder*>(d.get()); r && std::find(chain.begin(), chain.end(), r) == chain.end())
      chain.push_back(r);
}

std::string senderText(Object* sender) {
  if (!sender) return "nobody";
  std::string text = sender->kind();
  if (auto* v = dynamic_cast<View*>(sender); v && v->identifier) text += " " + *v->identifier;
  return text;
}

}  // namespace

const std::shared_ptr<Application>& Application::shared() { return applicationState().app; }

AppearanceName Application::effectiveAppearance() const {
  // An appearance set on the application wins; otherwise the system appearance is read under the
  // mutex, since sim::setSystemAppearance writes it.
  if (appearance) return *appearance;
  std::lock_guard lock(applicationState().mutex);
  return applicationState().systemAppearance;
}

const Responder::ActionTable& Application::actionTable() const {
  static const ActionTable table = {{"terminate:", handler(&Application::terminateAction)}};
  return table;
}

void Application::terminate(Object* sender) {
  ++terminateRequests_;
  logInfo("terminate: requested by " + senderText(sender));
  if (onTerminate) {
    // Calls a copy so the handler may reassign or clear onTerminate while it runs.
    auto copy = onTerminate;
    copy();
  }
}

Responder* Application::targetForAction(std::string_view action, Responder* target, Object* sender) const {
  if (action.empty()) return nullptr;
  // An explicit target is never replaced by the chain: the action goes there only when that target
  // responds itself.
  if (target) return target->respondsTo(action) ? target : nullptr;
  std::vector<Responder*> chain;
  auto* senderView = dynamic_cast<View*>(sender);
  if (senderView) {
    walk(senderView, chain);
    addWindowDelegate(senderView->window(), chain);
  }
  if (auto key = keyWindow()) {
    walk(key->firstResponder(), chain);
    addWindowDelegate(key.get(), chain);
  }
  // The order sets priority: the sender's chain and its window delegate, then the key window's,
  // then the application and its delegate; a sender whose views lack terminate: falls through to
  // the application, whose table has it.
  chain.push_back(const_cast<Application*>(this));
  if (auto d = delegate()) chain.push_back(d.get());
  for (auto* r : chain)
    if (r->respondsTo(action)) return r;
  return nullptr;
}

bool Application::sendAction(const std::optional<std::string>& action, const std::shared_ptr<Responder>& target,
                             Object* sender) {
  if (!action || action->empty()) return false;
  auto keepApp = shared();  // the action may start a fresh machine in a test; keep this one alive
  auto keepDelegate = delegate();
  Responder* receiver = targetForAction(*action, target.get(), sender);
  if (!receiver) {
    const std::string why = target ? "its target does not respond" : "nobody in the responder chain responds";
    logInfo("Unhandled action " + *action + " from " + senderText(sender) + ": " + why);
    std::lock_guard lock(applicationState().mutex);
    // Records whether a target was given, matching the two reasons in the log line.
    applicationState().unhandled.push_back({*action, senderText(sender), target != nullptr});
    return false;
  }
  return receiver->perform(*action, sender);
}

bool Application::sendEvent(const WidgetEvent& event) {
  // Only keyDown is handled; any other event type, or no key window, answers false.
  if (event.type != WidgetEventType::keyDown) return false;
  auto key = keyWindow();
  if (!key) return false;
  key->sendEvent(event);
  return true;
}

AppearanceTheme appearanceThemeLegacy() {
  std::lock_guard lock(applicationState().mutex);
  return isDarkAppearance(applicationState().systemAppearance) ? AppearanceTheme::dark : AppearanceTheme::light;
}

void setAppearanceThemeLegacy(AppearanceTheme theme) {
  std::lock_guard lock(applicationState().mutex);
  applicationState().systemAppearance =
      theme == AppearanceTheme::dark ? AppearanceName::darkAqua : AppearanceName::aqua;
}

namespace sim {

std::vector<UnhandledAction> unhandledActions() {
  std::lock_guard lock(applicationState().mutex);
  return applicationState().unhandled;
}

void setSystemAppearance(AppearanceName name) {
  std::lock_guard lock(applicationState().mutex);
  applicationState().systemAppearance = name;
}

}  // namespace sim
}  // namespace platform
