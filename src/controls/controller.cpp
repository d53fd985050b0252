/*
 * Gives every controller its shared behaviour: per-control records of value, range, seeker value
 * and slider, persisted under keys built from the control, the class name and the device prefs id.
 * setValue checks the input, stores the value, and then either applies it at once or, for smoothed
 * controls, starts seek. seek moves each seeker value a fraction of the way per interval, calling
 * applySeekerValues, until it reaches the target and didFinishSeeking closes the run. seekerToken
 * numbers the running sequence so that only its latest step continues. While the app sleeps, seeks
 * stop and value changes are noted so that takeBackChangesMadeAsleep can undo them.
 */
#include "controls/controller.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "platform/core/dispatch.h"
#include "ui/controller_slider.h"
#include "ui/native_osd.h"

namespace orvane {
namespace {

const std::vector<Control>& noControls() {
  static const std::vector<Control> none;
  return none;
}

bool contains(const std::vector<Control>& list, Control control) {
  return std::find(list.begin(), list.end(), control) != list.end();
}

bool isDimmingControl(Control control) {
  return control == Control::softwareBrightness || control == Control::combinedBrightness;
}

// The restore modes of "restoreControlSettingsMode".
constexpr std::int64_t kRestoreNothing = 1;
constexpr std::int64_t kRestoreNonBrightnessOnly = 2;

}  // namespace

Controller::Controller() : seekerToken(std::make_shared<Token>()) {}

Controller::~Controller() = default;

// Unknown controls read as one shared empty record, so reading never adds a control to records.
const ControlRecord& Controller::recordOf(Control control) const {
  static const ControlRecord none;
  auto it = records.find(control);
  return it == records.end() ? none : it->second;
}

const std::vector<Control>& Controller::supportedControls() const { return noControls(); }
const std::vector<Control>& Controller::smoothedControls() const { return noControls(); }
const std::vector<Control>& Controller::toggleControls() const { return noControls(); }

bool Controller::isSupported(Control control) const { return contains(supportedControls(), control); }
bool Controller::isSmoothed(Control control) const { return contains(smoothedControls(), control); }
bool Controller::isToggle(Control control) const { return contains(toggleControls(), control); }

// Clamps into the range only when value, minimum and maximum are all set and disregardMinMaxValues
// is clear, e.g. 1.4 in 0–1 gives 1; without a value, the neutral value or 0 stands in.
float Controller::effectiveValue(Control control) const {
  const auto v = recordOf(control).value;
  const auto lo = recordOf(control).minValue;
  const auto hi = recordOf(control).maxValue;
  if (!disregardMinMaxValues && v && lo && hi) return std::min(std::max(*v, *lo), *hi);
  if (v) return *v;
  return recordOf(control).neutralValue.value_or(0.0f);
}

float Controller::effectiveSeekerValue(Control control) const {
  const auto v = recordOf(control).seekerValue;
  const auto lo = recordOf(control).minValue;
  const auto hi = recordOf(control).maxValue;
  if (!disregardMinMaxValues && v && lo && hi) return std::min(std::max(*v, *lo), *hi);
  if (v) return *v;
  return recordOf(control).neutralValue.value_or(0.0f);
}

std::string Controller::devicePrefsId() const {
  auto owner = device.lock();
  return owner ? owner->prefsId() : std::string();
}

std::string Controller::prefsKey(Control control) const {
  return controllerPrefsKey(control, className(), devicePrefsId());
}

bool Controller::prefExists(PrefKey key, Control control) const { return prefsExists(key, prefsKey(control)); }

float Controller::prefsFloat(PrefKey key, Control control) const {
  return prefs().floatForKey(orvane::prefsKey(key, prefsKey(control)));
}

bool Controller::prefsBool(PrefKey key, Control control) const {
  return prefs().boolForKey(orvane::prefsKey(key, prefsKey(control)));
}

void Controller::setPrefsInteger(std::int64_t integer, PrefKey key, Control control) {
  prefs().set(orvane::prefsKey(key, prefsKey(control)), platform::Value(static_cast<long long>(integer)));
}

bool Controller::hasStoredValue(Control control) const { return prefs().objectExists(prefsKey(control)); }

std::optional<float> Controller::storedValue(Control control) const {
  const std::string key = prefsKey(control);
  const auto stored = prefs().object(key);
  if (!stored) return std::nullopt;
  const auto number = stored->isNumber() ? stored->numberAsDouble() : std::nullopt;
  // The check runs on the float, so a stored double too large for a float, which turns infinite on
  // the cast, is rejected too.
  if (!number || !std::isfinite(static_cast<float>(*number))) {
    // Left in place: the setting is not lost, only not used.
    log("Ignoring stored value under " + key + " because it is not a number: " + stored->description());
    return std::nullopt;
  }
  return static_cast<float>(*number);
}

void Controller::removeStoredValues() {
  for (Control control : supportedControls()) prefs().remove(prefsKey(control));
}

void Controller::storeValue(Control control, float number) { prefs().set(prefsKey(control), platform::Value(number)); }

void Controller::storeReading(Control control, float number) {
  // A first reading, where none was stored, gives way to a settings file met later.
  if (hasStoredValue(control))
    storeValue(control, number);
  else
    prefs().setFirst(prefsKey(control), platform::Value(number));
}

bool Controller::restoreValue(Control control) {
  const std::int64_t mode = prefs().integerForKey(orvane::prefsKey(PrefKey::restoreControlSettingsMode));
  const bool safeMode = app && app->safeMode;
  // In these modes the stored value is replaced by the current one, or removed when there is none,
  // and nothing is set. Mode 2 affects only softwareBrightness and combinedBrightness.
  if (safeMode || mode == kRestoreNothing || (mode == kRestoreNonBrightnessOnly && isDimmingControl(control))) {
    if (auto current = recordOf(control).value)
      storeValue(control, *current);
    else
      prefs().remove(prefsKey(control));
    return false;
  }
  auto stored = storedValue(control);
  if (!stored) return false;
  float restored = *stored;
  if (isDimmingControl(control) && !appPrefsBool(PrefKey::allowRestoreFullDimming))
    restored = std::max(restored, kRestoreDimmingFloor);
  return setValue(control, ControlInput(restored));
}

void Controller::restoreValues() {
  for (Control control : supportedControls()) restoreValue(control);
}

bool Controller::setValue(std::optional<Control> control, std::optional<ControlInput> input, Transition transition) {
  if (!control || !isSupported(*control)) return false;
  const Control c = *control;
  // NaN or infinity has no place on any scale: nothing is stored and nothing sent.
  if (const float* f = input ? std::get_if<float>(&*input) : nullptr; f && !std::isfinite(*f)) {
    log("Refusing the value " + describe(*f) + " for " + describe(c) + ": it is not a finite number");
    return false;
  }
  // Toggles accept a bool or a float (any non-zero is on), store 1 or 0 and apply at once without
  // seeking; without input they stay unchanged and return false.
  if (isToggle(c)) {
    std::optional<bool> on;
    if (input) {
      if (const bool* b = std::get_if<bool>(&*input)) on = *b;
      if (const float* f = std::get_if<float>(&*input)) on = *f != 0;
    }
    if (!on) return false;
    record(c).value = *on ? 1.0f : 0.0f;
    storeValue(c, *on ? 1.0f : 0.0f);
    applyValue(c);
    return true;
  }
  std::optional<float> next;
  if (input)
    if (const float* f = std::get_if<float>(&*input)) next = *f;
  // A missing or bool input re-sends the current value.
  if (!next) next = recordOf(c).value;
  if (!next) return false;
  // Noted before the record is overwritten, because the note keeps the value from before.
  noteChangeWhileAsleep(c, *next);
  record(c).value = *next;
  if (auto slider = recordOf(c).slider) slider->refresh();
  storeValue(c, *next);
  // Smoothed controls start a new seek sequence (token -1); all others are applied directly.
  if (isSmoothed(c))
    seek(transition, -1);
  else
    applyValue(c);
  return true;
}

std::optional<ControlValue> Controller::getValue(Control control) const {
  if (isToggle(control)) {
    const float v = recordOf(control).value.value_or(0.0f);
    // A toggle reads as on only when its value truncates to 1: 1.7 is on, while 0.9 and 2 are off.
    return ControlValue(std::isfinite(v) && std::trunc(v) == 1.0f);
  }
  if (auto v = recordOf(control).value) return ControlValue(*v);
  return std::nullopt;
}

std::optional<ControlValue> Controller::getTypedValue(Control control, ControlValueType type) const {
  auto v = getValue(control);
  if (!v) return std::nullopt;
  const bool isBool = std::holds_alternative<bool>(*v);
  // A value of the wrong kind for the requested type gives nothing, so floatValue is empty for
  // toggles.
  if (isBool != (type == ControlValueType::boolean)) return std::nullopt;
  return v;
}

std::optional<float> Controller::floatValue(Control control) const {
  auto v = getTypedValue(control, ControlValueType::number);
  return v ? std::optional<float>(std::get<float>(*v)) : std::nullopt;
}

bool Controller::toggle(Control control) {
  if (!isToggle(control)) return false;
  auto current = getValue(control);
  const bool* on = current ? std::get_if<bool>(&*current) : nullptr;
  // A toggle with no value turns on.
  const bool next = on ? !*on : true;
  setValue(control, ControlInput(next));
  return next;
}

void Controller::syncSeekerToValue(std::optional<Control> control, bool skipSeek) {
  auto sync = [this](Control c) {
    if (auto v = recordOf(c).value)
      record(c).seekerValue = *v;
    else if (auto it = records.find(c); it != records.end())
      it->second.seekerValue.reset();
  };
  if (control)
    sync(*control);
  else
    for (Control c : supportedControls()) sync(c);
  // With each seeker equal to its value, the seek that follows has nothing to move; it finishes at
  // once, applies the seeker values and calls didFinishSeeking.
  if (!skipSeek) seek(Transition::smoothed, -1);
}

void Controller::noteChangeWhileAsleep(Control control, float next) {
  if (!app || !app->isSleep || !heldWhileAsleep(control)) return;
  // The value before: the output shows it, or, where the sleep stopped a
  // ramp towards it, goes on to it after the wake.
  const auto before = recordOf(control).value;
  if (!before) return;
  const auto stored = hasStoredValue(control) ? storedValue(control) : std::nullopt;
  // try_emplace keeps the value and stored setting from before the first change made asleep, while
  // later changes update only left.
  asleepChanges_.try_emplace(control, AsleepChange{*before, stored, next}).first->second.left = next;
}

void Controller::takeBackChangesMadeAsleep() {
  for (const auto& [control, change] : std::exchange(asleepChanges_, {})) {
    // Set since (a reading of the hardware): the value is the output's again.
    if (recordOf(control).value != change.left) continue;
    record(control).value = change.before;
    if (change.stored)
      storeValue(control, *change.stored);
    else
      prefs().remove(prefsKey(control));
    if (auto slider = recordOf(control).slider) slider->refresh();
  }
}

bool Controller::noteSeekStoppedBySleep() {
  // The flag stays set until resumeSeekStoppedBySleep clears it, so later calls keep reporting the
  // stop.
  if (seekerToken->value || isSeeking()) seekStoppedBySleep_ = true;
  return seekStoppedBySleep_;
}

void Controller::stopSeekForSleep() {
  if (!noteSeekStoppedBySleep()) return;
  // With the token cleared, any pending step carries a number that is no longer admitted.
  seekerToken->value.reset();
  seekerToken->lastAccess = platform::secondsSinceReferenceDate();
}

void Controller::resumeSeekStoppedBySleep() {
  if (!std::exchange(seekStoppedBySleep_, false)) return;
  // A sequence that kept its number goes on under it; any other starts anew
  // from where the output was left (one within the tolerance of its target
  // applies the target).
  seek(Transition::smoothed, seekerToken->value.value_or(-1));
}

bool Controller::smoothingAllowed() const {
  // Smoothing needs smoothingEnabled and a device without the disable preference; a missing device
  // counts as allowing it.
  if (!smoothingEnabled) return false;
  auto owner = device.lock();
  return !(owner && owner->prefsBool(PrefKey::disableVideoControlSmoothing));
}

float Controller::seekTarget(Control control) const {
  if (auto v = recordOf(control).value) return *v;
  // Without a value, the target is the neutral value, or 1 when that is unset too.
  return recordOf(control).neutralValue.value_or(1.0f);
}

void Controller::seek(Transition transition, std::int64_t token) {
  Token& t = *seekerToken;
  // While asleep no step runs, and the sequence is dropped.
  if (app && app->isSleep) {
    t.value.reset();
    t.lastAccess = platform::secondsSinceReferenceDate();
    return;
  }
  t.lastAccess = platform::secondsSinceReferenceDate();
  // A request with -1 starts a sequence or takes one over, and a scheduled step proceeds only
  // while its number is still the current one. With step 3 running, setValue's seek(-1) makes it
  // 4, and the pending step carrying 3 is then dropped.
  const bool admitted = t.value ? (token == -1 || token == *t.value) : token == -1;
  if (!admitted) return;
  const std::int64_t number = t.value.value_or(0) + 1;
  t.value = number;

  const bool smoothing = smoothingAllowed();
  bool moved = false;
  for (Control c : supportedControls()) {
    if (!isSmoothed(c)) continue;
    const float target = seekTarget(c);
    // An instant transition jumps every seeker to its target, so moved stays false and the
    // sequence ends below in one pass.
    if (transition == Transition::instant) {
      record(c).seekerValue = target;
      continue;
    }
    const float s = recordOf(c).seekerValue.value_or(target);
    // Each step covers kSeekFraction of the remaining distance; within kSeekTolerance, or with
    // smoothing off, the seeker lands on the target.
    if (smoothing && std::fabs(target - s) > kSeekTolerance) {
      record(c).seekerValue = s + (target - s) * kSeekFraction;
      moved = true;
    } else {
      record(c).seekerValue = target;
    }
  }
  if (moved) {
    applySeekerValues();
    std::weak_ptr<Controller> weak = weak_from_this();
    std::shared_ptr<Controller> self = weak.lock();
    // A controller not held by a shared pointer cannot be kept alive by a
    // pending step; it is finished at once instead of being left half-way.
    if (!self) {
      for (Control c : supportedControls())
        if (isSmoothed(c)) record(c).seekerValue = seekTarget(c);
      t.value.reset();
      applySeekerValues();
      didFinishSeeking();
      return;
    }
    // The scheduled step holds the controller alive and carries its number for the admission
    // check.
    platform::mainQueue().asyncAfter(kSeekInterval, [self, number] { self->seek(Transition::smoothed, number); });
    return;
  }
  // Reached when nothing moved: the sequence ends, the final values are applied and
  // didFinishSeeking runs once.
  t.value.reset();
  t.lastAccess = platform::secondsSinceReferenceDate();
  applySeekerValues();
  didFinishSeeking();
}

bool Controller::isSeeking(std::optional<Control> control) const {
  // With smoothing off, nothing counts as seeking, even when seeker and value differ.
  if (!smoothingAllowed()) return false;
  for (Control c : supportedControls()) {
    if (!isSmoothed(c) || (control && *control != c)) continue;
    const float target = seekTarget(c);
    const float s = recordOf(c).seekerValue.value_or(target);
    if (std::fabs(target - s) > kSeekTolerance) return true;
  }
  return false;
}

bool Controller::stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) {
  const bool up = direction == StepDirection::up;
  const bool fine = size == StepSize::fine;
  const bool silent = feedback == StepFeedback::silent;
  if (!isAvailable()) return false;
  const float lo = recordOf(control).minValue.value_or(0.0f);
  const float hi = recordOf(control).maxValue.value_or(1.0f);
  const float range = hi - lo;
  // An empty (or inverted) range has nowhere to step to.
  if (!(range > 0)) return false;
  // A fine step is 1/64 of the range and a coarse one 4/64, and the value snaps to that grid.
  // Coarse up from 0.5 on 0–1: (0.5 + 0.015625) / 0.0625 = 8.25, ceiled to 9, gives 0.5625. Coarse
  // down gives ceil(-7.75) = -7, so 0.4375.
  const float nudge = (up ? range : -range) / 64.0f;
  const float step = fine ? nudge : nudge * 4.0f;
  const float current = floatValue(control).value_or(hi);
  float next = std::ceil((current + nudge) / step) * step;
  next = std::min(std::max(next, lo), hi);
  const bool accepted = setValue(control, ControlInput(next));
  if (accepted && !silent) {
    std::uint32_t displayID = 0;
    if (auto owner = device.lock())
      if (auto* display = dynamic_cast<Display*>(owner.get())) displayID = display->identifier;
    const float filled = std::trunc((next - lo) / range * 64.0f);
    NativeOSD::show({.displayID = displayID, .control = control, .value = filled});
  }
  // Reports whether the target differed from the value before, whatever setValue returned.
  return next != current;
}

bool Controller::isAtNeutral() const {
  for (const auto& [control, r] : records)
    if (r.neutralValue && std::fabs(*r.neutralValue - r.value.value_or(1.0f)) > 0.01f) return false;
  return true;
}

}  // namespace orvane
