/*
 * Installs a Carbon event handler on the application target or the event dispatcher for a chosen
 * set of event types. Each Carbon event it receives is converted to an app event and passed to the
 * callback, and the callback's result decides whether the event counts as handled. start does
 * nothing when a handler is already installed. stop removes the handler, and the destructor calls
 * stop.
 */
#include "keyboard/carbon_local_event_monitor.h"

#include <utility>
#include <vector>

namespace orvane {
namespace {

using platform::EventTypeSpec;
namespace Kind = platform::CarbonEventKind;

// The Carbon class and kind of each event type, in the order of the type list.
const std::vector<std::pair<CarbonLocalEventMonitor::EventType, EventTypeSpec>>& eventTypes() {
  using T = CarbonLocalEventMonitor::EventType;
  const auto keyb = platform::kEventClassKeyboard;
  const auto mous = platform::kEventClassMouse;
  // The table is built once, on first use. Its order decides only the order of the type list
  // handed to Carbon.
  static const std::vector<std::pair<T, EventTypeSpec>> table = {
      {T::keyDown, {keyb, Kind::rawKeyDown}},        {T::keyRepeat, {keyb, Kind::rawKeyRepeat}},
      {T::keyUp, {keyb, Kind::rawKeyUp}},            {T::keyModifiersChanged, {keyb, Kind::rawKeyModifiersChanged}},
      {T::mouseDown, {mous, Kind::mouseDown}},       {T::mouseUp, {mous, Kind::mouseUp}},
      {T::mouseMoved, {mous, Kind::mouseMoved}},     {T::mouseDragged, {mous, Kind::mouseDragged}},
      {T::mouseEntered, {mous, Kind::mouseEntered}}, {T::mouseExited, {mous, Kind::mouseExited}},
      {T::mouseWheelMoved, {mous, Kind::mouseWheelMoved}}, {T::mouseScroll, {mous, Kind::mouseScroll}},
  };
  return table;
}

}  // namespace

CarbonLocalEventMonitor::CarbonLocalEventMonitor(std::set<EventType> events, Target target, Callback callback)
    : events(std::move(events)),
      useGlobalEventDispatcher(target == Target::eventDispatcher),
      callback(std::move(callback)) {}

// The handler's user data is this monitor: it must not outlive it.
CarbonLocalEventMonitor::~CarbonLocalEventMonitor() { stop(); }

CarbonLocalEventMonitor& CarbonLocalEventMonitor::start() {
  // Calling start again while a handler is installed adds no second handler.
  if (eventHandler) return *this;
  auto target = useGlobalEventDispatcher ? platform::GetEventDispatcherTarget() : platform::GetApplicationEventTarget();
  // When no target is available, nothing is installed and eventHandler stays empty, so a later
  // start can try again.
  if (!target) return *this;
  std::vector<EventTypeSpec> list;
  for (auto& [type, carbonType] : eventTypes())
    if (events.count(type)) list.push_back(carbonType);
  // If none of the requested types is in the table, no handler is installed.
  if (list.empty()) return *this;
  eventHandler = platform::InstallEventHandler(target, &carbonLocalEventHandler, list, this);
  return *this;
}

void CarbonLocalEventMonitor::stop() {
  if (!eventHandler) return;
  platform::RemoveEventHandler(*eventHandler);
  // Resetting the handler makes a second stop do nothing and lets start install a new one.
  eventHandler.reset();
}

bool CarbonLocalEventMonitor::dispatchEvent(platform::EventRef event) {
  auto appKitEvent = platform::eventWithEventRef(event);
  // When the event cannot be converted, or there is no callback, the event is reported as not
  // handled, so Carbon passes it on.
  if (!appKitEvent || !callback) return false;
  return callback(*appKitEvent);
}

platform::OSStatus carbonLocalEventHandler(platform::EventHandlerCallRef, platform::EventRef event, void* userData) {
  if (!event || !userData) return platform::noErr;
  auto* monitor = static_cast<CarbonLocalEventMonitor*>(userData);
  return monitor->dispatchEvent(event) ? platform::noErr : platform::eventNotHandledErr;
}

}  // namespace orvane
