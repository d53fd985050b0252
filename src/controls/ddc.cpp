// The DDC back end's value mapping and write path: raw ranges, skew and code
// lists, the per-control coalescing on the controller's write queue, the sends
// on the global DDC queue, the direct writes, and volume with mute.
#include "controls/ddc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "ui/controller_slider.h"
#include "ui/native_osd.h"

namespace orvane {
namespace {

// The largest delay, in milliseconds, whose microseconds fit the transport's 32-bit delays.
constexpr std::int64_t kMaxDelayMilliseconds = std::numeric_limits<std::uint32_t>::max() / 1000;
// The largest try count: the transport counts tries in 8 bits.
constexpr std::int64_t kMaxAttempts = 254;

// The display's timing setting in milliseconds when stored, else the default; at least 1.
std::uint32_t delayMicroseconds(const Display& display, PrefKey key, std::int64_t fallback) {
  // A stored setting is taken in milliseconds; the fallback is used only when the display stores
  // nothing under the key.
  std::int64_t ms = display.prefsExists(key) ? display.prefsInteger(key) : fallback;
  if (ms > kMaxDelayMilliseconds)
    log("The stored " + describe(key) + " of " + describe(ms) + " is too long, using " + describe(kMaxDelayMilliseconds));
  // Zero or negative settings become 1 ms. Too-long ones become kMaxDelayMilliseconds: 4294967295
  // / 1000 = 4294967 ms.
  ms = std::clamp<std::int64_t>(ms, 1, kMaxDelayMilliseconds);
  // The product is at most 4294967000 µs, so the cast to 32 bits cannot wrap.
  return static_cast<std::uint32_t>(ms * 1000);
}


// One piece of "ddcControlCodeList": hexadecimal digits, optionally after a plus sign, 1...255.
std::optional<std::uint8_t> parseCodePiece(std::string_view piece) {
  // A single leading plus is dropped, so "+" alone turns empty and is refused.
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  unsigned value = 0;
  // Digits accumulate in base 16, checked after each one. "1f" gives 1*16+15 = 31, and "100" is
  // refused once it reaches 256. Leading zeros are accepted: "0010" gives 16.
  for (char c : piece) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * 16 + digit;
    if (value > 255) return std::nullopt;
  }
  // Zero is refused, so "0" and "00" yield nothing.
  if (value == 0) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

// Only space characters are trimmed, from both ends; tabs stay and make a piece unparsable.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// Each controller gets its own serial queue, which guards its pending and last-sent maps. Its
// backlight semaphore starts with a count of 1.
DDC::DDC()
    : writeDDCQueue(platform::makeSerialQueue("Write DDC queue")),
      backlightSemaphore(std::make_shared<platform::Semaphore>(1)) {
  // The global queue is made with the first controller, at launch, so that
  // its thread runs before the first write rather than starting inside it.
  globalDDCQueue();
}

DDC::~DDC() = default;

// The function-local static is built once, so every DDC controller shares this one queue. Sends to
// all monitors therefore run one after another.
platform::Queue DDC::globalDDCQueue() {
  static const platform::Queue queue = platform::makeSerialQueue("Global DDC queue");
  return queue;
}

// The command-only controls (factory reset, input source, power, backlight) are absent here. They
// are reached through trigger and sendCommand.
const std::vector<Control>& DDC::controlList() {
  static const std::vector<Control> list = {
      Control::none,          Control::hardwareBrightness, Control::hardwareContrast,        Control::volume,
      Control::mute,          Control::redHardwareGain,    Control::greenHardwareGain,       Control::blueHardwareGain,
      Control::redHardwareBlackLevel, Control::greenHardwareBlackLevel, Control::blueHardwareBlackLevel};
  return list;
}

// The command brightness is written with.
static constexpr DDCCommand ddcBrightnessCommand = DDCCommand::luminance;

// These are the VCP codes used when a control has no stored code list. Power and backlight share
// the powerMode code.
const std::map<Control, DDCCommand>& DDC::ddcDefaultCommands() {
  static const std::map<Control, DDCCommand> commands = {
      {Control::none, DDCCommand::none},
      {Control::hardwareBrightness, ddcBrightnessCommand},
      {Control::hardwareContrast, DDCCommand::contrast},
      {Control::volume, DDCCommand::audioSpeakerVolume},
      {Control::mute, DDCCommand::audioMuteScreenBlank},
      {Control::redHardwareGain, DDCCommand::videoGainRed},
      {Control::greenHardwareGain, DDCCommand::videoGainGreen},
      {Control::blueHardwareGain, DDCCommand::videoGainBlue},
      {Control::redHardwareBlackLevel, DDCCommand::videoBlackLevelRed},
      {Control::greenHardwareBlackLevel, DDCCommand::videoBlackLevelGreen},
      {Control::blueHardwareBlackLevel, DDCCommand::videoBlackLevelBlue},
      {Control::hardwareFactoryReset, DDCCommand::restoreFactoryDefaults},
      {Control::hardwareInputSource, DDCCommand::inputSelect},
      {Control::hardwarePower, DDCCommand::powerMode},
      {Control::hardwareBacklight, DDCCommand::powerMode},
  };
  return commands;
}

// The table is built once with 21 entries. For i = 0...9, skew i-10 maps to negative[i] and skew
// 10-i to its reciprocal. For example, skew -5 gives 0.5, skew 5 gives 2.0, and skew 0 gives 1.
const std::map<int, float>& DDC::ddcSkewExponents() {
  static const std::map<int, float> exponents = [] {
    const float negative[] = {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};  // skew -10 ... -1
    std::map<int, float> table{{0, 1.0f}};
    for (int i = 0; i < 10; ++i) {
      const int skew = i - 10;
      table[skew] = negative[i];
      table[-skew] = 1.0f / negative[i];
    }
    return table;
  }();
  return exponents;
}

const std::vector<Control>& DDC::supportedControls() const { return controlList(); }

const std::vector<Control>& DDC::smoothedControls() const {
  static const std::vector<Control> list = {Control::hardwareBrightness};
  return list;
}

const std::vector<Control>& DDC::toggleControls() const {
  static const std::vector<Control> list = {Control::mute};
  return list;
}

// This is empty when the device has gone or is not a Display.
std::shared_ptr<Display> DDC::display() const { return std::dynamic_pointer_cast<Display>(device.lock()); }

bool DDC::isUnavailable(Control control) const { return prefsBool(PrefKey::ddcControlIsUnavailable, control); }

// This is empty when no per-control setting exists. Otherwise the integer is read from the key
// built from the setting and prefsKey(control).
std::optional<std::int64_t> DDC::storedInteger(PrefKey key, Control control) const {
  if (!prefExists(key, control)) return std::nullopt;
  return prefs().integerForKey(orvane::prefsKey(key, prefsKey(control)));
}

// A missing setting gives the fallback, negative values give 0, and values above 65535 are logged
// and capped.
std::uint16_t DDC::storedRaw(PrefKey key, Control control, std::uint16_t fallback) const {
  const auto stored = storedInteger(key, control);
  if (!stored) return fallback;
  if (*stored > 65535) {
    log("The stored " + describe(key) + " of " + describe(control) + " is " + describe(*stored) +
        ", beyond the largest DDC value; using 65535");
    return 65535;
  }
  return static_cast<std::uint16_t>(std::max<std::int64_t>(*stored, 0));
}

// The defaults are 10 ms write and read sleeps, a 5 ms retry sleep, 2 cycles and 4 retries. Cycles
// are clamped to 1...255.
DDC::Timing DDC::timing(const Display& display) const {
  Timing t;
  t.writeSleep = delayMicroseconds(display, PrefKey::ddcWriteSleepMilliseconds, 10);
  t.readSleep = delayMicroseconds(display, PrefKey::ddcReadSleepMilliseconds, 10);
  t.retrySleep = delayMicroseconds(display, PrefKey::ddcRetrySleepMilliseconds, 5);
  const std::int64_t cycles =
      display.prefsExists(PrefKey::ddcWriteNumOfCycles) ? display.prefsInteger(PrefKey::ddcWriteNumOfCycles) : 2;
  if (cycles > 255) log("The stored ddcWriteNumOfCycles of " + describe(cycles) + " is too many, using 255");
  t.cycles = static_cast<std::uint8_t>(std::clamp<std::int64_t>(cycles, 1, 255));
  const std::int64_t attempts =
      display.prefsExists(PrefKey::ddcRetryNumOfAttempts) ? display.prefsInteger(PrefKey::ddcRetryNumOfAttempts) : 4;
  if (attempts > kMaxAttempts)
    log("The stored ddcRetryNumOfAttempts of " + describe(attempts) + " is too many, using " + describe(kMaxAttempts));
  // Tries count the first attempt as well as the retries. 4 retries give 5 tries, and the cap of
  // 254 keeps 255 within 8 bits.
  t.tries = static_cast<std::uint8_t>(std::clamp<std::int64_t>(attempts, 0, kMaxAttempts) + 1);
  return t;
}

// The list is read as comma-separated pieces. "10, +12,zz" yields 16 and 18 and logs "zz". An
// empty piece, as in "a,,b", is logged and skipped too.
std::vector<std::uint8_t> DDC::commandCodes(Control control) const {
  std::vector<std::uint8_t> codes;
  if (prefExists(PrefKey::ddcControlCodeList, control)) {
    const std::string key = orvane::prefsKey(PrefKey::ddcControlCodeList, prefsKey(control));
    const std::string list = prefs().stringForKey(key).value_or("");
    std::string_view rest = list;
    // The loop ends only through the break on the last piece; an empty stored list yields no
    // pieces at all.
    while (!list.empty()) {
      const auto comma = rest.find(',');
      const std::string_view piece = trimBlanks(rest.substr(0, comma));
      if (auto code = parseCodePiece(piece))
        codes.push_back(*code);
      else
        log("Ignoring VCP code \"" + std::string(piece) + "\" in the code list of " + describe(control));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  // A stored list is used only if at least one piece parsed; otherwise the default command
  // applies.
  if (!codes.empty()) return codes;
  // A control missing from the default map gets no codes, so flushWrite and writeNow send it
  // nothing.
  if (auto it = ddcDefaultCommands().find(control); it != ddcDefaultCommands().end()) codes.push_back(rawValue(it->second));
  return codes;
}

// The default range is 0...100. Low may be stored above high, which reverses the scale.
std::pair<std::uint16_t, std::uint16_t> DDC::valueRange(Control control) const {
  return {storedRaw(PrefKey::ddcControlLowValue, control, 0), storedRaw(PrefKey::ddcControlHighValue, control, 100)};
}

// The defaults are 1 and 2. mute writes the first and unmute the second.
std::pair<std::uint16_t, std::uint16_t> DDC::switchValues(Control control) const {
  return {storedRaw(PrefKey::ddcControlLowValue, control, 1), storedRaw(PrefKey::ddcControlHighValue, control, 2)};
}

namespace {
// An unset skew, or one outside -10...10, gives exponent 1, a linear mapping.
float skewExponent(std::optional<std::int64_t> skew) {
  if (!skew || *skew < -10 || *skew > 10) return 1.0f;
  return DDC::ddcSkewExponents().at(static_cast<int>(*skew));
}
}  // namespace

// The normalized value is optionally inverted, clamped to 0...1, raised to the skew exponent and
// placed on the raw range. For example, 0.25 with skew -5 (exponent 0.5) on 0...100 gives
// pow(0.25, 0.5) = 0.5, which is 50.
std::uint16_t DDC::toRawValue(Control control, float value) const {
  float v = value;
  if (prefsBool(PrefKey::ddcControlIsInvertedScale, control)) v = 1.0f - v;
  const float e = skewExponent(storedInteger(PrefKey::ddcControlSkew, control));
  const auto [low, high] = valueRange(control);
  // NaN counts as 0 here: it must not reach the monitor.
  if (!(v > 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  // When high is below low the span is negative, so raw values run downward from low.
  const float span = static_cast<float>(high) - static_cast<float>(low);
  const float raw = std::round(static_cast<float>(low) + span * std::pow(v, e));
  // Clamping between the smaller and larger bound covers both orders of the range and any rounding
  // past a bound.
  return static_cast<std::uint16_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(raw), std::min(low, high), std::max(low, high)));
}

// This is the inverse of toRawValue: the ratio on the range, the reciprocal exponent, then the
// inversion. Raw 50 on 0...100 with exponent 0.5 gives pow(0.5, 2) = 0.25, matching the example
// above.
std::optional<float> DDC::toNormalizedValue(Control control, std::uint16_t raw) const {
  const auto [low, high] = valueRange(control);
  if (low == high) {
    log("The DDC range of " + describe(control) + " is empty (low and high are both " + describe(low) +
        "), so the monitor's value " + describe(raw) + " cannot be placed on it");
    return std::nullopt;
  }
  const float e = skewExponent(storedInteger(PrefKey::ddcControlSkew, control));
  // Clamped before the power: a value outside the range would give a negative base.
  float ratio = (static_cast<float>(raw) - static_cast<float>(low)) / (static_cast<float>(high) - static_cast<float>(low));
  ratio = std::clamp(ratio, 0.0f, 1.0f);
  float n = std::pow(ratio, 1.0f / e);
  if (prefsBool(PrefKey::ddcControlIsInvertedScale, control)) n = 1.0f - n;
  // The final clamp keeps the inverted result within 0...1.
  return std::clamp(n, 0.0f, 1.0f);
}

// The app state is used as the delegate unless a caller passes its own.
void DDC::queueWrite(Control control, std::uint16_t raw) { queueWrite(control, raw, app.get()); }

// Only the newest value per control is kept in writeDDCNextValue, and a flush is scheduled on the
// shared queue. Several writes queued before a flush coalesce. For example, 40, 41 and 42 lead the
// first flush to send 42, and the later flushes find nothing new.
void DDC::queueWrite(Control control, std::uint16_t raw, const AppState* delegate) {
  // The delegate's flags are atomics: this runs on the main thread and on the
  // background queue of the backlight switches alike.
  if (delegate && delegate->holdsDDCTraffic()) return;
  if (control == Control::none || isUnavailable(control)) return;
  // When nothing owns the controller any more, nothing is queued. The closures hold self, so the
  // controller lives until they run.
  auto self = std::static_pointer_cast<DDC>(weak_from_this().lock());
  if (!self) return;
  writeDDCQueue.asyncBarrier([self, control, raw] { self->writeDDCNextValue[control] = raw; });
  globalDDCQueue().asyncBarrier([self, control] { self->flushWrite(control); });
}

// This runs on the global queue. The sync read comes after the barrier that stored the value,
// because the controller's queue is serial.
void DDC::flushWrite(Control control) {
  auto target = display();
  if (!target || control == Control::none) return;
  const std::vector<std::uint8_t> codes = commandCodes(control);
  std::uint16_t next = kNothingPending;
  std::uint16_t last = kNothingPending;
  writeDDCQueue.sync([&] {
    if (auto it = writeDDCNextValue.find(control); it != writeDDCNextValue.end()) next = it->second;
    if (auto it = writeDDCLastSavedValue.find(control); it != writeDDCLastSavedValue.end()) last = it->second;
  });
  // The flush stops when nothing is pending or when the pending value equals the one last sent.
  if (next == kNothingPending || next == last) return;
  auto self = std::static_pointer_cast<DDC>(shared_from_this());
  // This barrier is queued before the next flush's sync read, so that read already sees this value
  // as sent.
  writeDDCQueue.asyncBarrier([self, control, next] { self->writeDDCLastSavedValue[control] = next; });
  // Every code in the list gets the same raw value.
  for (std::uint8_t code : codes) writeVCP(*target, code, next);
}

// The mutex lets flushes on the global queue read the port while another thread sets it.
void DDC::setServicePort(const std::optional<IntelService>& service) {
  std::lock_guard lock(serviceMutex_);
  servicePort_ = service;
}

std::optional<IntelService> DDC::servicePort() const {
  std::lock_guard lock(serviceMutex_);
  return servicePort_;
}

// Nothing is sent without intelDDC or a service port. The timing is read again for every write, so
// a changed setting applies from the next send.
void DDC::writeVCP(const Display& target, std::uint8_t code, std::uint16_t raw) const {
  const auto service = servicePort();
  if (!intelDDC || !service) return;
  const Timing t = timing(target);
  IntelI2C::writeVCP(service->service, code, raw, t.retrySleep, t.writeSleep, t.cycles, service->isDP2HDMIMCDP);
}

// This bypasses both queues and the coalescing, writing on the calling thread. It does nothing in
// safe mode.
void DDC::writeNow(std::uint8_t code, std::uint16_t raw) {
  if (app && app->safeMode) return;
  auto target = display();
  if (!target) return;
  writeVCP(*target, code, raw);
}

// Only the factory reset is triggered, by writing 1 to each of its codes.
bool DDC::trigger(Control control) {
  if (control != Control::hardwareFactoryReset) return false;
  for (std::uint8_t code : commandCodes(control)) writeNow(code, 1);
  return true;
}

// These four controls take a raw value directly; every other control is refused with false.
bool DDC::sendCommand(Control control, std::uint16_t raw) {
  switch (control) {
    case Control::hardwareFactoryReset:
    case Control::hardwareInputSource:
    case Control::hardwarePower:
    case Control::hardwareBacklight:
      for (std::uint8_t code : commandCodes(control)) writeNow(code, raw);
      return true;
    default:
      return false;
  }
}

// Only available smoothed controls (hardwareBrightness here) are written. Through the coalescing,
// a flush that falls behind the seek steps sends only the latest step.
void DDC::applySeekerValues() {
  for (Control control : supportedControls())
    if (isSmoothed(control) && !isUnavailable(control))
      queueWrite(control, toRawValue(control, effectiveSeekerValue(control)));
}

namespace {
// This is true only for a stored switch state of true; a number or an empty value counts as off.
bool isOn(const std::optional<ControlValue>& value) {
  const bool* on = value ? std::get_if<bool>(&*value) : nullptr;
  return on && *on;
}
}  // namespace

void DDC::applyValue(Control control) {
  // Mute is applied through the configured mute or unmute method, not as a plain write.
  if (control == Control::mute) {
    if (isOn(getValue(Control::mute)))
      mute();
    else
      unmute();
    return;
  }
  if (isUnavailable(control)) return;
  const float v = effectiveValue(control);
  if (control != Control::volume) {
    queueWrite(control, toRawValue(control, v));
    return;
  }
  // The volume counts as lowest only when a minimum is set and the value equals it exactly.
  const auto lowest = recordOf(Control::volume).minValue;
  const bool atLowest = lowest && v == *lowest;
  auto owner = device.lock();
  // While muted, a lowest volume leaves the mute on. A higher one clears the mute first, and
  // nothing more is written when mute is unavailable.
  if (isOn(getValue(Control::mute))) {
    if (atLowest) return;
    setValue(Control::mute, ControlInput(false));
    if (isUnavailable(Control::mute)) return;
    // Every unmute method but unmuteOnly has written the volume already.
    if (owner && static_cast<DDCUnmuteMethod>(owner->prefsInteger(PrefKey::ddcMethodForUnmute)) !=
                     DDCUnmuteMethod::unmuteOnly)
      return;
    queueWrite(Control::volume, toRawValue(Control::volume, v));
    return;
  }
  // Reaching the lowest volume while unmuted mutes instead of writing the volume when
  // ddcMethodZeroVolume is 0 or no device exists.
  if (atLowest && (!owner || owner->prefsInteger(PrefKey::ddcMethodZeroVolume) == 0)) {
    setValue(Control::mute, ControlInput(true));
    return;
  }
  queueWrite(Control::volume, toRawValue(Control::volume, v));
}

void DDC::mute() {
  auto owner = device.lock();
  // An unavailable mute can only lower the volume. Without a device the method is muteOnly, and an
  // unknown stored method falls to the default case.
  const DDCMuteMethod method =
      isUnavailable(Control::mute) ? DDCMuteMethod::lowestVolumeOnly
      : !owner                     ? DDCMuteMethod::muteOnly
                                   : static_cast<DDCMuteMethod>(owner->prefsInteger(PrefKey::ddcMethodForMute));
  const std::uint16_t on = switchValues(Control::mute).first;
  // Without a minimum volume, 0 is mapped to raw.
  const std::uint16_t lowest = toRawValue(Control::volume, recordOf(Control::volume).minValue.value_or(0.0f));
  // The two writes of a method reach the monitor in the order given, because both flushes go onto
  // the one serial global queue.
  switch (method) {
    case DDCMuteMethod::lowestVolumeThenMute:
      queueWrite(Control::volume, lowest);
      queueWrite(Control::mute, on);
      break;
    case DDCMuteMethod::lowestVolumeOnly:
      queueWrite(Control::volume, lowest);
      break;
    case DDCMuteMethod::muteThenLowestVolume:
      queueWrite(Control::mute, on);
      queueWrite(Control::volume, lowest);
      break;
    case DDCMuteMethod::muteOnly:
    default:
      queueWrite(Control::mute, on);
      break;
  }
  // The volume slider is marked as at its minimum and shows the mute icon, or an empty symbol when
  // there is none.
  if (auto slider = recordOf(Control::volume).slider) {
    slider->minValued = true;
    slider->refresh();
    slider->setIconSymbol(recordOf(Control::mute).icon.value_or(""));
  }
}

void DDC::unmute() {
  auto owner = device.lock();
  // The level is the current volume, so unmuting restores what the slider holds.
  const std::uint16_t off = switchValues(Control::mute).second;
  const std::uint16_t level = toRawValue(Control::volume, effectiveValue(Control::volume));
  const DDCUnmuteMethod method =
      isUnavailable(Control::mute) ? DDCUnmuteMethod::volumeOnly
      : !owner                     ? DDCUnmuteMethod::unmuteOnly
                                   : static_cast<DDCUnmuteMethod>(owner->prefsInteger(PrefKey::ddcMethodForUnmute));
  switch (method) {
    case DDCUnmuteMethod::unmuteThenVolume:
      queueWrite(Control::mute, off);
      queueWrite(Control::volume, level);
      break;
    case DDCUnmuteMethod::volumeOnly:
      queueWrite(Control::volume, level);
      break;
    case DDCUnmuteMethod::volumeThenUnmute:
      queueWrite(Control::volume, level);
      queueWrite(Control::mute, off);
      break;
    case DDCUnmuteMethod::unmuteOnly:
    default:
      queueWrite(Control::mute, off);
      break;
  }
  // The slider leaves the minimum state and shows the volume icon again.
  if (auto slider = recordOf(Control::volume).slider) {
    slider->minValued = false;
    slider->refresh();
    slider->setIconSymbol(recordOf(Control::volume).icon.value_or(""));
  }
}

bool DDC::toggle(Control control) {
  // The base class flips the state. For mute, the OSD then shows what changed.
  const bool state = Controller::toggle(control);
  if (control != Control::mute) return state;
  const auto target = display();
  // Display ID 0 is passed when the controller has no display.
  const std::uint32_t displayID = target ? target->identifier : 0;
  float level = 0;
  Control shown = Control::mute;
  // Muting shows the mute symbol at 0. Unmuting shows the volume scaled by 64, so 0.5 shows as 32.
  // A missing or non-finite volume shows 0.
  if (!state) {
    shown = Control::volume;
    if (auto volume = floatValue(Control::volume); volume && std::isfinite(*volume)) level = *volume * 64.0f;
  }
  NativeOSD::show({.displayID = displayID, .control = shown, .value = level});
  return state;
}

// This is empty when no controller in the device's map is a DDC.
std::shared_ptr<DDC> ddcController(const Device& device) { return firstController<DDC>(device); }

// Only entries present in the snapshot are erased, even if the device's map has changed since it
// was taken.
void removeDDCControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device) {
  removeControllersOfType<DDC>(snapshot, device);
}

}  // namespace orvane
