/*
 * Drives a display's hardware brightness as a controller with a single control, through the
 * platform graphics calls. make records the current reading, builds the slider and registers a
 * change callback keyed by the display identifier. Every write goes asynchronously onto one shared
 * serial queue. seek moves the seeker value toward the target in steps on the main queue, and a
 * token lets only the running sequence go on. While it runs, auto-brightness is suspended, and its
 * restore is scheduled at the end. Outside changes arrive through the callback, reach the main
 * thread, and after a delay refresh the record unless a seek runs, then ask the combined
 * brightness to sync.
 */
#include "controls/apple.h"

#include <cmath>
#include <cstdio>

#include "base/app_state.h"
#include "base/log.h"
#include "controls/combined.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/clock.h"
#include "platform/graphics/native_brightness.h"
#include "ui/controller_slider.h"

namespace orvane {
namespace {

// The caller must keep `hold` alive while it uses the returned pointer. The result is null when
// the device is gone or is not a Display.
const Display* asDisplay(const std::weak_ptr<Device>& device, std::shared_ptr<Device>& hold) {
  hold = device.lock();
  return dynamic_cast<const Display*>(hold.get());
}

// Formats a value from 0 to 1 as a whole percent, so 0.456 gives "46%".
std::string percent(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", value * 100.0f);
  return buf;
}

// The registration's callback: the observer value is the display ID. The
// service may call from any queue; the lookup belongs to the main thread.
void appleBrightnessChangeCallback(std::uintptr_t observer, platform::DisplayID) {
  // make registers the display identifier as the observer value, so it is read back here as the
  // display to look up.
  const auto displayID = static_cast<std::uint32_t>(observer);
  if (platform::isMainThread()) {
    Apple::handleBrightnessChange(displayID);
    return;
  }
  platform::mainQueue().async([displayID] { Apple::handleBrightnessChange(displayID); });
}

}  // namespace

std::shared_ptr<Apple> Apple::make(const std::shared_ptr<Device>& device) {
  // The queue brightness is set on is made with the first controller, at
  // launch, so that its thread runs before the first change.
  appleQueue();
  std::shared_ptr<Apple> apple(new Apple());
  apple->device = device;
  constexpr Control c = Control::hardwareBrightness;
  apple->record(c) = {.value = apple->currentBrightness(),
                      .minValue = 0,
                      .maxValue = 1,
                      .neutralValue = 1,
                      .icon = "sun.max.fill"};
  apple->refresh();
  auto slider = ControllerSlider::create(apple, c, std::nullopt, percent, "Brightness (Apple):");
  slider->setRange(std::nullopt, std::nullopt);
  slider->minScrollWheelValue = 0.15f;
  slider->applyScrollWheelMinimum();
  // The identifier serves both as the display and as the observer value the callback reads. A
  // device that is not a Display gets no notifications.
  if (auto* display = dynamic_cast<Display*>(device.get()))
    platform::registerForBrightnessChangeNotifications(display->identifier, display->identifier,
                                                       appleBrightnessChangeCallback);
  return apple;
}

Apple::~Apple() = default;

platform::Queue Apple::appleQueue() {
  static platform::Queue queue = platform::makeSerialQueue("appleQueue");
  return queue;
}

const std::vector<Control>& Apple::supportedControls() const {
  static const std::vector<Control> list = {Control::hardwareBrightness};
  return list;
}

const std::vector<Control>& Apple::smoothedControls() const { return supportedControls(); }

float Apple::currentBrightness() const {
  std::shared_ptr<Device> hold;
  const Display* display = asDisplay(device, hold);
  // Without a display the reading is full brightness, 1. A failed platform read gives 0.
  if (!display) return 1.0f;
  float brightness = 0;
  if (platform::displayBrightness(display->identifier, brightness) != platform::GraphicsStatus::success)
    brightness = 0;
  return brightness;
}

bool Apple::setBrightness(float brightness) {
  std::shared_ptr<Device> hold;
  const Display* display = asDisplay(device, hold);
  if (!display) return false;
  const std::uint32_t id = display->identifier;
  // The write and its change notice run in order on the serial queue. The id and brightness are
  // captured by value, so the device need not outlive the call. Returning true means the write was
  // queued, not that it was applied.
  appleQueue().async([id, brightness] {
    platform::setDisplayBrightness(id, brightness);
    platform::displayBrightnessChanged(id, brightness);
  });
  return true;
}

void Apple::applyValue(Control) {
  // With no value recorded, full brightness (1) is written.
  setBrightness(recordOf(Control::hardwareBrightness).value.value_or(1.0f));
}

void Apple::applySeekerValues() {
  std::shared_ptr<Device> hold = device.lock();
  if (auto* display = dynamic_cast<Display*>(hold.get())) display->suspendAutoBrightnessForControllerSeek();
  setBrightness(recordOf(Control::hardwareBrightness).seekerValue.value_or(1.0f));
}

void Apple::didFinishSeeking() {
  std::shared_ptr<Device> hold = device.lock();
  if (auto* display = dynamic_cast<Display*>(hold.get()))
    display->scheduleAutoBrightnessRestoreAfterSeek(Control::hardwareBrightness);
}

bool Apple::isSeeking(std::optional<Control>) const {
  constexpr Control c = Control::hardwareBrightness;
  // Seeking means smoothing is on and the seeker differs from the target by more than
  // kSeekTolerance. The target falls back to the neutral value, then to 1.
  if (!smoothingEnabled) return false;
  if (auto owner = device.lock(); owner && owner->prefsBool(PrefKey::disableVideoControlSmoothing)) return false;
  const ControlRecord& r = recordOf(c);
  const float target = r.value.value_or(r.neutralValue.value_or(1.0f));
  const float seeker = r.seekerValue.value_or(target);
  return std::fabs(target - seeker) > kSeekTolerance;
}

void Apple::seek(Transition transition, std::int64_t token) {
  constexpr Control c = Control::hardwareBrightness;
  Token& t = *seekerToken;
  // While the app sleeps no step runs, and the token is left as it was.
  if (app && app->isSleep) return;
  t.lastAccess = platform::secondsSinceReferenceDate();
  // Stricter than the base: a new request while a sequence runs is refused;
  // the running sequence reads the value again at each step.
  const bool admitted = t.value ? token == *t.value : token == -1;
  if (!admitted) return;
  const std::int64_t number = t.value.value_or(0) + 1;
  t.value = number;

  std::shared_ptr<Device> hold = device.lock();
  auto* display = dynamic_cast<Display*>(hold.get());
  const float current = currentBrightness();
  ControlRecord& r = record(c);
  const float target = r.value.value_or(r.neutralValue.value_or(1.0f));

  // An instant change jumps to the target and ends the sequence. It neither suspends
  // auto-brightness nor schedules its restore.
  if (transition == Transition::instant) {
    r.seekerValue = target;
    setBrightness(r.value.value_or(1.0f));
    t.value.reset();
    return;
  }
  const float seeker = r.seekerValue.value_or(target);
  // The display is no longer where the last step put it: someone else changed
  // the brightness, and the sequence ends where the display is.
  const bool outside = std::fabs(seeker - current) > kSeekTolerance;
  const float goal = outside ? current : target;
  const float start = outside ? current : seeker;
  const bool smoothing =
      smoothingEnabled && !(hold && hold->prefsBool(PrefKey::disableVideoControlSmoothing));
  bool moved = false;
  // Each step covers kSeekFraction of the remaining distance from start to goal. Within tolerance,
  // or with smoothing off, the seeker lands on the goal and the sequence ends below.
  if (smoothing && std::fabs(goal - start) > kSeekTolerance) {
    r.seekerValue = start + (goal - start) * kSeekFraction;
    moved = true;
  } else {
    r.seekerValue = goal;
  }
  if (display) display->suspendAutoBrightnessForControllerSeek();
  setBrightness(*r.seekerValue);
  if (moved) {
    std::weak_ptr<Controller> weak = weak_from_this();
    // The next step holds a strong reference until it runs. If the controller is already gone, the
    // sequence ends here instead.
    if (auto self = weak.lock()) {
      platform::mainQueue().asyncAfter(kSeekInterval, [self, number] { self->seek(Transition::smoothed, number); });
      return;
    }
  }
  // A change made outside replaces the target: the sequence is over, and the
  // compensation restore must not wait for a value the display left.
  if (outside) r.value = r.seekerValue;
  // Clearing the token lets refresh and scheduleRefresh read again and lets a new request with -1
  // start.
  t.value.reset();
  t.lastAccess = platform::secondsSinceReferenceDate();
  if (display) display->scheduleAutoBrightnessRestoreAfterSeek(c);
}

void Apple::refresh() {
  // A running seek owns the record, and a reading taken between its steps would overwrite the
  // seeker.
  if (seekerToken->value) return;
  constexpr Control c = Control::hardwareBrightness;
  const float brightness = currentBrightness();
  record(c).value = brightness;
  record(c).seekerValue = brightness;
  if (auto slider = recordOf(c).slider) slider->refresh();
  storeReading(c, brightness);
}

void Apple::scheduleRefresh() {
  if (seekerToken->value) return;
  std::weak_ptr<Controller> weak = weak_from_this();
  // The refresh runs after kRefreshDelay. The weak capture keeps a removed controller from being
  // kept alive.
  platform::mainQueue().asyncAfter(kRefreshDelay, [weak] {
    auto self = std::dynamic_pointer_cast<Apple>(weak.lock());
    if (!self) return;
    self->refresh();
    // The display's combined brightness derives its value from the new reading.
    auto display = std::dynamic_pointer_cast<Display>(self->device.lock());
    if (!display) return;
    auto it = display->controller.find(Control::combinedBrightness);
    if (it == display->controller.end()) return;
    if (auto combined = std::dynamic_pointer_cast<Combined>(it->second)) combined->scheduleSync();
  });
}

// Runs on the main thread. Displays without an Apple controller under hardwareBrightness ignore
// the change.
void Apple::handleBrightnessChange(std::uint32_t displayID) {
  auto display = displayWithID(displayID);
  if (!display) return;
  auto it = display->controller.find(Control::hardwareBrightness);
  if (it == display->controller.end()) return;
  if (auto apple = std::dynamic_pointer_cast<Apple>(it->second)) apple->scheduleRefresh();
}

void removeAppleControllers(Device& device) {
  // Unregisters once, only when an Apple controller exists, with the same identifier pair make
  // used, then erases every Apple controller from the map.
  auto first = firstController<Apple>(device);
  if (first)
    if (auto* display = dynamic_cast<Display*>(&device))
      platform::unregisterForBrightnessChangeNotifications(display->identifier, display->identifier);
  for (auto it = device.controller.begin(); it != device.controller.end();) {
    if (std::dynamic_pointer_cast<Apple>(it->second))
      it = device.controller.erase(it);
    else
      ++it;
  }
}

}  // namespace orvane
