// The DDC back end's switches: the backlight (with its lock and cool-off),
// power, and the monitor's input sources with the per-display custom list.
#include <algorithm>
#include <charconv>
#include <limits>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"

namespace orvane {
namespace {

// How long a waiting background switch sleeps between looks at whether it was dropped.
constexpr double kBacklightWaitSlice = 0.25;
// The 32-bit unsigned maximum divided by 1000: 4294967 ms, about 71.6 minutes.
constexpr std::int64_t kMaxCoolOffMilliseconds = std::numeric_limits<std::uint32_t>::max() / 1000;


// A whole decimal number within [lowest, highest], optionally signed; nothing else.
template <class T>
std::optional<T> parseDecimal(const std::string& text) {
  std::string_view digits = text;
  // from_chars takes a leading '-' but not '+', so one '+' is stripped here; "++5" and "+-5" are
  // refused.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) return std::nullopt;
  }
  if (digits.empty()) return std::nullopt;
  T number{};
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Out-of-range values and trailing text both fail: for int16_t, "40000" and "12a" give empty.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return number;
}

// Null when the key is absent; otherwise whatever asString yields for the value.
const std::string* textEntry(const platform::Dictionary& dictionary, const char* key) {
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : it->second.asString();
}

// True only for a dictionary whose values are all text; an empty dictionary passes.
bool isTextDictionary(const platform::Value& value) {
  const auto* dictionary = value.asDictionary();
  if (!dictionary) return false;
  return std::all_of(dictionary->begin(), dictionary->end(), [](const auto& entry) { return entry.second.isString(); });
}

}  // namespace

// Values 1 through 31 in order; priorities run 1 to 4 and none is 0, so every default input is
// offered.
const std::vector<DDC::InputSource>& DDC::ddcInputSources() {
  static const std::vector<InputSource> sources = {
      {1, "VGA 1", 2, "input_vga"},
      {2, "VGA 2", 2, "input_vga"},
      {3, "DVI 1", 2, "input_dvi"},
      {4, "DVI 2", 2, "input_dvi"},
      {5, "Composite 1", 3, "input_component"},
      {6, "Composite 2", 3, "input_component"},
      {7, "S-Video 1", 3, "input_svideo"},
      {8, "S-Video 2", 3, "input_svideo"},
      {9, "Tuner 1", 3, "input_tuner"},
      {10, "Tuner 2", 3, "input_tuner"},
      {11, "Tuner 3", 3, "input_tuner"},
      {12, "Component 1", 3, "input_component"},
      {13, "Component 2", 3, "input_component"},
      {14, "Component 3", 3, "input_component"},
      {15, "DisplayPort 1", 1, "input_displayport"},
      {16, "DisplayPort 2", 1, "input_displayport"},
      {17, "HDMI 1", 1, "input_hdmi"},
      {18, "HDMI 2", 1, "input_hdmi"},
      {19, "HDMI 3", 1, "input_hdmi"},
      {20, "Other 1", 4, ""},
      {21, "Other 2", 4, ""},
      {22, "Other 3", 4, ""},
      {23, "Other 4", 4, ""},
      {24, "Other 5", 4, ""},
      {25, "USB-C / TB 1", 1, "input_usbc"},
      {26, "USB-C / TB 2", 1, "input_usbc"},
      {27, "USB-C / TB 3", 1, "input_usbc"},
      {28, "Other 6", 4, ""},
      {29, "Other 7", 4, ""},
      {30, "Other 8", 4, ""},
      {31, "Other 9", 4, ""},
  };
  return sources;
}

// The stored low value is the on value and the high value the off value, defaulting to 1 and 4.
std::pair<std::uint16_t, std::uint16_t> DDC::backlightValues() const {
  return {storedRaw(PrefKey::ddcControlLowValue, Control::hardwareBacklight, kBacklightOnValue),
          storedRaw(PrefKey::ddcControlHighValue, Control::hardwareBacklight, kBacklightOffValue)};
}

bool DDC::setBacklight(std::optional<bool> on, BacklightForce forced, BacklightWait wait) {
  const bool force = forced == BacklightForce::yes;
  const bool synchronous = wait == BacklightWait::yes;
  auto owner = device.lock();
  auto* target = dynamic_cast<Display*>(owner.get());
  const bool state = target ? target->backlightState : true;
  // With `on` empty or the backlight unavailable only the recorded state is returned, true when
  // the owner is not a Display.
  if (isUnavailable(Control::hardwareBacklight) || !on) return state;
  if (target) {
    // A request equal to the recorded state is dropped unless forced; with no Display owner only
    // an unforced "on" is dropped.
    if (*on == target->backlightState && !force) return target->backlightState;
  } else if (*on && !force) {
    return true;
  }
  // The waiting path calls queueWrite directly on the caller's thread, without the backlight lock
  // or any cool-off.
  if (synchronous) {
    const auto [onValue, offValue] = backlightValues();
    queueWrite(Control::hardwareBacklight, *on ? onValue : offValue);
  } else {
    // The background block holds a shared pointer to this controller and the app delegate taken
    // now, so both stay alive until it runs.
    auto self = std::static_pointer_cast<DDC>(shared_from_this());
    const bool wanted = *on;
    platform::globalQueue(platform::QoS::background).async([self, wanted, delegate = app] {
      self->switchBacklight(wanted, delegate);
    });
  }
  // With no Display owner there is no state to record, and the call reports on.
  if (!target) return true;
  // Recorded now, so quick requests are judged against the newest one.
  target->backlightState = *on;
  return *on;
}

void DDC::switchBacklight(bool on, const std::shared_ptr<AppState>& delegate) {
  // Waits in 0.25-second slices so that a queued switch can give up once endBackgroundSwitching
  // has been called.
  while (!backlightSemaphore->wait(kBacklightWaitSlice)) {
    if (backgroundSwitchingEnded) {
      log("Dropping a waiting backlight switch because DDC background work has ended");
      return;
    }
  }
  // Checked again after taking the lock, which is handed back so later waiters also see the flag
  // and drop out.
  if (backgroundSwitchingEnded) {
    backlightSemaphore->signal();
    return;
  }
  const auto [onValue, offValue] = backlightValues();
  queueWrite(Control::hardwareBacklight, on ? onValue : offValue, delegate.get());
  // Turning on releases the lock at once; only turning off keeps it through the cool-off, so the
  // next switch waits that long.
  if (on) {
    backlightSemaphore->signal();
    return;
  }
  // The lock stays held through the cool-off. It is released by a delayed
  // block rather than by sleeping here, so no thread is held up meanwhile.
  std::int64_t coolOff = kDefaultBacklightCoolOffMilliseconds;
  // A stored cool-off replaces the 2000 ms default and is clamped to 0...4294967; e.g. -5 becomes
  // 0 and 5000000 becomes 4294967 with a log line.
  if (auto owner = device.lock(); owner && owner->prefsExists(PrefKey::ddcBacklightCoolOffMilliseconds)) {
    coolOff = owner->prefsInteger(PrefKey::ddcBacklightCoolOffMilliseconds);
    if (coolOff > kMaxCoolOffMilliseconds)
      log("The stored ddcBacklightCoolOffMilliseconds of " + describe(coolOff) + " is too long, using " +
          describe(kMaxCoolOffMilliseconds));
    coolOff = std::clamp<std::int64_t>(coolOff, 0, kMaxCoolOffMilliseconds);
  }
  // The delay is in seconds, e.g. 2000 ms gives 2.0; the block captures only the semaphore, not
  // the controller.
  platform::globalQueue(platform::QoS::background)
      .asyncAfter(static_cast<double>(coolOff) / 1000.0, [semaphore = backlightSemaphore] { semaphore->signal(); });
}

void DDC::powerOff() {
  if (isUnavailable(Control::hardwarePower)) return;
  // Sends the stored high value of hardwarePower, else 5, subject to all of queueWrite's drop
  // rules.
  queueWrite(Control::hardwarePower, storedRaw(PrefKey::ddcControlHighValue, Control::hardwarePower, kPowerOffValue));
}

std::vector<DDC::InputSource> DDC::inputSources() const {
  // The defaults are used unless custom inputs are switched on for the input-source control.
  if (!prefsBool(PrefKey::ddcUseCustomInputSources, Control::hardwareInputSource)) return ddcInputSources();
  const std::string key = orvane::prefsKey(PrefKey::ddcCustomInputSources, prefsKey(Control::hardwareInputSource));
  const auto stored = prefs().object(key);
  const platform::Array* list = stored ? stored->asArray() : nullptr;
  // The whole stored list falls back to the defaults when it is absent, not an array, empty, or
  // holds any entry that is not a text dictionary; a log line is written only when something was
  // stored.
  if (!list || list->empty() || !std::all_of(list->begin(), list->end(), isTextDictionary)) {
    if (stored) log("The custom input sources under " + key + " are not a list of text dictionaries, using the default list");
    return ddcInputSources();
  }
  std::vector<InputSource> sources;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // Every element is a dictionary, as the check above required.
    const platform::Dictionary& entry = *(*list)[i].asDictionary();
    const std::string* value = textEntry(entry, "value");
    const std::string* description = textEntry(entry, "description");
    const std::string* priority = textEntry(entry, "priority");
    const std::string* iconName = textEntry(entry, "iconName");
    // Value and priority are stored as decimal text; the value must fit int16_t and the priority
    // int64_t.
    const auto number = value ? parseDecimal<std::int16_t>(*value) : std::nullopt;
    const auto group = priority ? parseDecimal<std::int64_t>(*priority) : std::nullopt;
    // An unreadable entry is skipped, not the whole list, so the result is empty when every entry
    // fails; the log numbers entries from 1.
    if (!description || !iconName || !number || !group) {
      log("Skipping custom input source " + describe(i + 1) + " under " + key + " because it is incomplete or unreadable");
      continue;
    }
    sources.push_back({*number, *description, *group, *iconName});
  }
  return sources;
}

// Writes each source as a dictionary of text values, the form inputSources reads back; an empty
// vector stores an empty array, which inputSources then replaces with the defaults.
void DDC::saveCustomInputSources(const std::vector<InputSource>& sources) {
  platform::Array list;
  for (const InputSource& source : sources)
    list.emplace_back(platform::Dictionary{{"value", platform::Value(std::to_string(source.value))},
                                           {"description", platform::Value(source.description)},
                                           {"priority", platform::Value(std::to_string(source.priority))},
                                           {"iconName", platform::Value(source.iconName)}});
  prefs().set(orvane::prefsKey(PrefKey::ddcCustomInputSources, prefsKey(Control::hardwareInputSource)),
              platform::Value(std::move(list)));
}

// With the key gone, inputSources returns the defaults without logging, even while custom inputs
// stay switched on.
void DDC::removeCustomInputSources() {
  prefs().remove(orvane::prefsKey(PrefKey::ddcCustomInputSources, prefsKey(Control::hardwareInputSource)));
}

}  // namespace orvane
