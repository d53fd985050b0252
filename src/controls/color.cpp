/*
 * Builds each display's red, green and blue transfer tables in software from the tables first read
 * from the system and the seeker values of eight controls, and writes them back to the system.
 * make reads the original tables, restores the stored values and refreshes; every seek step then
 * lands in applySeekerValues, which checks that the system still holds what was last written,
 * rebuilds the tables from the originals, applies brightness and gain, gamma, temperature and
 * contrast in that order, clamps them and writes them. The untouched flag, the last read's sample
 * count and the originals are shared by these steps, and restoreColorTables and resetColorTable
 * make every other display's controller reread or rewrite after the system settings are restored.
 */
#include "controls/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/color_space.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/gamma.h"
#include "platform/system/system_info.h"
#include "ui/controller_slider.h"
#include "ui/gui_confirm.h"
#include "ui/native_osd.h"

namespace orvane {

// Counts integrity failures of all displays together; the warning dialog appears only when the
// count reaches exactly 3.
int colorInterferenceCount = 0;

namespace {

// Held around every table write so that writes never overlap.
platform::Semaphore& colorTableSemaphore() {
  // A count of 1 lets one writer in at a time, across every display's controller.
  static platform::Semaphore semaphore(1);
  return semaphore;
}

// The largest entry; 1 for an empty table.
float colorTablePeak(const std::vector<float>& table) {
  if (table.empty()) return 1.0f;
  return *std::max_element(table.begin(), table.end());
}

// At most 1, then at least 0; a NaN becomes 0.
float clampLevel(float v) {
  if (!(v >= 0.0f)) return 0.0f;
  return std::min(v, 1.0f);
}

// The box shows value × scale with no decimals: contrast's scale 100/0.9 turns 0.9 into 100%,
// temperature's 200 turns 0.5 into 100%.
std::function<std::string(float)> percentOf(float scale) {
  return [scale](float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f%%", value * scale);
    return std::string(buf);
  };
}

}  // namespace

// Apple-capable or Apple-made, on a system of at least 10.15.4, with a potential EDR above 7.
bool isXDRClassDisplay(const Display& display) {
  return (display.isAppleCapable || display.isAppleMade) && platform::isOperatingSystemAtLeast(10, 15, 4) &&
         display.potentialEDR() > 7.0f;
}

// Only a non-Apple, non-dummy display with HDR that the system reports as HDR-enabled.
bool isNonAppleDisplayInHDRMode(const Display& display) {
  return display.hasHDR && !display.isAppleCapable && !display.isAppleMade && !display.isDummy &&
         platform::displayIsHDREnabled(display.identifier);
}

std::shared_ptr<Color> colorController(const Device& device) { return firstController<Color>(device); }

void removeColorControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device) {
  removeControllersOfType<Color>(snapshot, device);
}

// The same list serves as supported and smoothed controls, so every one of them moves through the
// seek loop.
const std::vector<Control>& Color::controlList() {
  static const std::vector<Control> list = {Control::softwareBrightness, Control::gamma,   Control::gain,
                                            Control::rGamma,             Control::gGamma,  Control::bGamma,
                                            Control::temperature,        Control::contrast};
  return list;
}

const std::vector<Control>& Color::supportedControls() const { return controlList(); }
const std::vector<Control>& Color::smoothedControls() const { return controlList(); }

Color::~Color() = default;

// The device is held weakly; a gone device or one that is not a Display gives null, and most
// methods then do nothing.
std::shared_ptr<Display> Color::display() const {
  return std::dynamic_pointer_cast<Display>(device.lock());
}

// One control of the gamma tables as it is set up.
struct Color::ControlRow {
  Control control;
  const char* icon;
  float value, min, max, neutral;
  std::optional<float> starting;  // none: the stored value
  const char* label;
  float boxScale;  // the value box shows the value times this, as a percentage
  bool snapsToZero;
};

// shared_from_this needs the controller to be owned by a shared_ptr already, which make ensures
// before calling. Snap tolerance is an eightieth of the range: gamma's 1.6 gives 0.02.
void Color::setUpControl(const ControlRow& row) {
  record(row.control) = {.value = row.value,
                         .minValue = row.min,
                         .maxValue = row.max,
                         .neutralValue = row.neutral,
                         .startingValue = row.starting,
                         .icon = row.icon};
  auto slider =
      ControllerSlider::create(shared_from_this(), row.control, std::nullopt, percentOf(row.boxScale), row.label);
  slider->setRange(std::nullopt, std::nullopt);
  if (row.snapsToZero) {
    slider->snapTo = {{"", 0.0f}};
    slider->snapTolerance = (row.max - row.min) / 80.0f;
  }
}

// The device must be set before readOriginalTables, which reads through display(); originals are
// read before the stored values are restored so that the first rebuild starts from the system's
// tables.
std::shared_ptr<Color> Color::make(const std::shared_ptr<Device>& device) {
  std::shared_ptr<Color> color(new Color());
  color->device = device;
  updateColorEnforcerWindow();
  // The controls of the gamma tables, in the order they are set up: each one's
  // value, range and neutral value, the value it starts from when restored
  // (none: the stored one), its icon and label, and the factor its value box
  // shows the value by as a percentage. A control centred on 0 snaps to it.
  static constexpr ControlRow kControlRows[] = {
      // control, icon, value, min, max, neutral, starting, label, box scale, snaps to zero
      {Control::softwareBrightness, "sun.haze.fill", 1, 0, 1, 1, std::nullopt, "Brightness (Software):", 100, false},
      {Control::gain, "bolt.circle", 0, -1, 1, 0, 0, "Gain:", 100, true},
      {Control::contrast, "circle.righthalf.fill", 0, -0.9f, 0.9f, 0, 0, "Contrast:", 100 / 0.9f, true},
      {Control::temperature, "thermometer.sun.fill", 0, -0.5f, 0.5f, 0, 0, "Color Temperature:", 200, true},
      {Control::gamma, "sparkles", 0, -0.8f, 0.8f, 0, 0, "Gamma:", 100 / 0.8f, true},
      {Control::rGamma, "r.circle", 0, -0.8f, 0.8f, 0, 0, "Gamma (Red):", 100 / 0.8f, true},
      {Control::gGamma, "g.circle", 0, -0.8f, 0.8f, 0, 0, "Gamma (Green):", 100 / 0.8f, true},
      {Control::bGamma, "b.circle", 0, -0.8f, 0.8f, 0, 0, "Gamma (Blue):", 100 / 0.8f, true},
  };
  for (const ControlRow& row : kControlRows) color->setUpControl(row);
  if (auto& slider = color->record(Control::softwareBrightness).slider) {
    slider->minScrollWheelValue = 0.15f;
    slider->applyScrollWheelMinimum();
  }
  color->readOriginalTables();
  // An original peak above 1.01 makes every online display's tables be written back as read, the
  // system's color settings be restored, and each registered Color controller reread its originals
  // before this one restores its values.
  if (color->colorTableOriginalPeak > 1.01f) {
    log("Inappropriate color table peak found for original color table - restoring default settings");
    restoreColorTables(OriginalTables::read, Reapply::skip, TableRewrite::rewrite);
  }
  color->restoreValues();
  color->refresh();
  return color;
}

// Compares optionals, so a seeker value and neutral that are both absent count as equal.
bool Color::differs(Control control) const { return recordOf(control).seekerValue != recordOf(control).neutralValue; }

void Color::applySeekerValues() {
  auto owner = display();
  if (!owner) return;
  // A failure restores all displays from freshly read tables and reapplies every touched
  // controller.
  if (!checkIntegrity()) {
    log("Something is wrong with the color table, probably a third party interference");
    restoreColorTables(OriginalTables::read, Reapply::yes, TableRewrite::rewrite);
    ++colorInterferenceCount;
    if (colorInterferenceCount == 3)
      GUI::confirm(kInterferenceMessage, kInterferenceInformation, platform::AlertStyle::critical, std::nullopt, true);
  }
  if (isHDRUpscale && recordOf(Control::softwareBrightness).value.value_or(0.0f) > 1.0f)
    owner->suspendAutoBrightnessForUpscaling();
  else
    owner->scheduleAutoBrightnessRestoreAfterUpscaling();

  // With no seek token value and every control neutral, the tables go back to the system's own
  // (only for HDR or XDR displays, as resetColorTable decides); if they are untouched after that,
  // nothing is written.
  if (!seekerToken->value && isAtNeutral()) {
    resetColorTable(false);
    if (untouched) return;
  }

  ColorTable* channels[3] = {&red, &green, &blue};
  auto repeak = [](ColorTable& t) { t.currentPeak = colorTablePeak(t.current); };
  // Each pass starts again from the originals, so effects never compound across seek steps.
  for (auto* t : channels) {
    t->current = t->original;
    repeak(*t);
  }
  if (differs(Control::softwareBrightness) || differs(Control::gain)) {
    const float b = effectiveSeekerValue(Control::softwareBrightness);
    const float g = effectiveSeekerValue(Control::gain);
    // Gain adds its square with its sign: b = 1, g = 0.5 gives f = 1.25; g = −0.5 gives 0.75.
    // Every entry is scaled by the original peak times f.
    const float f = g >= 0 ? b + g * g : b - g * g;
    for (auto* t : channels) {
      for (float& x : t->current) x = x * t->originalPeak * f;
      repeak(*t);
    }
  }
  if (differs(Control::gamma) || differs(Control::rGamma) || differs(Control::gGamma) || differs(Control::bGamma)) {
    const float g = effectiveSeekerValue(Control::gamma) + 1.0f;
    const Control perChannel[3] = {Control::rGamma, Control::gGamma, Control::bGamma};
    for (int i = 0; i < 3; ++i) {
      ColorTable& t = *channels[i];
      const float p = t.currentPeak;
      // A channel dimmed to black (or below) has no peak to bend the curve to.
      if (!(p > 0.0f)) continue;
      // Gamma uses the peak left by brightness and gain. Example: gamma 0.25 and a channel gamma
      // of 0 give exponent 1 / 1.25 = 0.8, so an entry at half the peak becomes p × 0.5^0.8 ≈
      // 0.574 p, while an entry at the peak stays there.
      const float exponent = 1.0f / ((effectiveSeekerValue(perChannel[i]) + 1.0f) * g);
      for (float& x : t.current) x = p * std::pow(x / p, exponent);
      repeak(t);
    }
  }
  if (differs(Control::temperature)) {
    const float t = effectiveSeekerValue(Control::temperature);
    // Warm (positive) values dim blue and cool ones dim red, green by half as much: t = 0.5 gives
    // 1, 0.75, 0.5; t = −0.5 gives 0.5, 0.75, 1.
    const float factors[3] = {1.0f + std::min(t, 0.0f), 1.0f - std::fabs(t * 0.5f), 1.0f - std::max(t, 0.0f)};
    for (int i = 0; i < 3; ++i) {
      for (float& x : channels[i]->current) x *= factors[i];
      repeak(*channels[i]);
    }
  }
  if (differs(Control::contrast)) {
    const float k = effectiveSeekerValue(Control::contrast);
    for (auto* t : channels) {
      const float p = t->currentPeak;
      // Entries move away from half the current peak: with p = 1 and k = 0.5, 0.8 becomes 0.95 and
      // 0.2 becomes 0.05; a negative k pulls them in.
      for (float& x : t->current) x = x + (x - 0.5f * p) * k;
      repeak(*t);
    }
  }
  for (auto* t : channels) {
    for (float& x : t->current) x = clampLevel(x);
    repeak(*t);
  }
  updateEDREnforcement();
  writeTables();
}

// A read that does not return kTableSize entries counts as intact. The check fails only at an
// entry where all three channels are off by more than 0.02 at once.
bool Color::checkIntegrity() const {
  auto owner = display();
  if (!owner) return true;
  std::vector<float> r(kTableSize), g(kTableSize), b(kTableSize);
  std::uint32_t count = 0;
  platform::displayTransferTables(owner->identifier, r, g, b, count);
  if (count != kTableSize) {
    log("Colortable integrity check aborted due to erroneous sample count");
    return true;
  }
  constexpr float kTolerance = 0.02f;
  for (std::size_t i = 0; i < kTableSize; ++i) {
    if (std::fabs(r[i] - red.current[i]) > kTolerance && std::fabs(g[i] - green.current[i]) > kTolerance &&
        std::fabs(b[i] - blue.current[i]) > kTolerance)
      return false;
  }
  return true;
}

bool Color::writeTables() {
  auto owner = display();
  if (!owner || !wasOriginalColorTableEverUpdated) return false;
  // A read that reported no entries leaves nothing to write: the system's
  // tables stay as they are until a later read gives their length.
  if (colorTableSampleCount == 0) {
    log("Color table of display " + std::to_string(owner->identifier) +
        " not written: the last read of the display's tables reported no entries");
    return false;
  }
  // The enforcer window is placed before the write and nudged after it, both inside the semaphore.
  colorTableSemaphore().wait();
  placeColorEnforcerWindow(owner->identifier);
  platform::setDisplayTransferTables(owner->identifier, colorTableSampleCount, red.current, green.current,
                                     blue.current);
  untouched = false;
  nudgeColorEnforcerWindow();
  colorTableSemaphore().signal();
  return true;
}

// The current tables and both peaks are reset to the read ones, so any earlier adjustment is
// dropped until the next applySeekerValues.
void Color::readOriginalTables() {
  auto owner = display();
  if (!owner) return;
  std::uint32_t count = 0;
  platform::displayTransferTables(owner->identifier, red.original, green.original, blue.original, count);
  // Every write uses the length the latest read reported.
  colorTableSampleCount = count;
  for (ColorTable* t : {&red, &green, &blue}) {
    t->current = t->original;
    t->originalPeak = t->currentPeak = colorTablePeak(t->original);
  }
  colorTableOriginalPeak = std::max({red.originalPeak, green.originalPeak, blue.originalPeak});
  wasOriginalColorTableEverUpdated = true;
}

// Peaks of 0.5 now against 1 at the start give 0.5.
float Color::currentPeakRatio() const {
  if (!display()) return 1.0f;
  // Tables that could not be read have no peak to compare with.
  if (!(colorTableOriginalPeak > 0.0f)) return 1.0f;
  return std::max({red.currentPeak, green.currentPeak, blue.currentPeak}) / colorTableOriginalPeak;
}

// Without force, only an HDR non-Apple or XDR-class display that is not already untouched resets,
// and only while the preference allows it.
void Color::resetColorTable(bool force) {
  auto owner = display();
  if (!owner) return;
  if (!force) {
    const bool hdrOrXDR = isNonAppleDisplayInHDRMode(*owner) || isXDRClassDisplay(*owner);
    if (appPrefsBool(PrefKey::disableColorTableResetOnNeutralForHDR) || untouched || !hdrOrXDR) return;
  }
  // Set before the loop so that this controller skips itself; restoring the system's color
  // settings resets the tables of other displays too, so each touched controller rewrites its own
  // at once.
  untouched = true;
  platform::restoreColorSyncSettings();
  for (auto& display : allDisplays()) {
    auto other = colorController(*display);
    if (other && !other->untouched) other->seek(Transition::instant, -1);
  }
  readOriginalTables();
}

// Controls with no neutral value are set to nothing; the forced reset then returns the system's
// tables whatever the display. Always true.
bool Color::resetToNeutral() {
  for (Control c : controlList()) {
    auto n = recordOf(c).neutralValue;
    if (n)
      setValue(c, ControlInput(*n));
    else
      setValue(c, std::nullopt);
  }
  resetColorTable(true);
  return true;
}

void Color::refresh() {
  constexpr Control sb = Control::softwareBrightness;
  auto* s = recordOf(sb).slider.get();
  // In HDR upscale the maximum is the upscale peak and the slider snaps to 1 within a range/80
  // tolerance; otherwise the maximum is the neutral value (1 when none) with no snapping.
  if (isHDRUpscale) {
    record(sb).maxValue = upscalePeak(false);
    if (s) {
      s->snapTo = {{"Neutral", 1.0f}};
      s->snapTolerance = (*recordOf(sb).maxValue - recordOf(sb).minValue.value_or(0.0f)) / 80.0f;
    }
  } else {
    record(sb).maxValue = recordOf(sb).neutralValue.value_or(1.0f);
    if (s) {
      s->snapTo.clear();
      s->snapTolerance = 0;
    }
  }
  // The reference is 1 while the tables are untouched, else the current-to-original peak ratio;
  // when no value is stored, 1 is set.
  const float reference = untouched ? 1.0f : currentPeakRatio();
  auto current = recordOf(sb).value;
  if (!current || *current != reference) setValue(sb, ControlInput(current.value_or(1.0f)));
  if (s) {
    s->setRange(std::nullopt, std::nullopt);
    s->refresh();
  }
}

// Only software brightness in HDR upscale with a maximum above 1 stops at 1; everything else steps
// as the base controller does.
bool Color::stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) {
  const bool up = direction == StepDirection::up;
  const bool fine = size == StepSize::fine;
  const bool silent = feedback == StepFeedback::silent;
  const bool stopsAtNeutral = !appPrefsBool(PrefKey::disableOSDStopOnHDRNeutral) &&
                              control == Control::softwareBrightness && isHDRUpscale &&
                              recordOf(control).maxValue.value_or(0.0f) > 1.0f;
  if (!stopsAtNeutral) return Controller::stepValue(control, direction, size, feedback);
  const float lo = recordOf(control).minValue.value_or(0.0f);
  const float hi = recordOf(control).maxValue.value_or(1.0f);
  const float nudge = (up ? 1.0f : -1.0f) * (hi - lo) / 64.0f;
  const float step = fine ? nudge : 4.0f * nudge;
  const float v = floatValue(control).value_or(hi);
  // Example: range 0..2, coarse step 0.125 (four 1/64 nudges), up from 0.97: ceil(1.00125 / 0.125)
  // = 9 gives 1.125, cut back to 1 because it would cross 1; the next step up from 1 gives 1.125.
  float target = std::clamp(std::ceil((v + nudge) / step) * step, lo, hi);
  if (v > 1.0f && target < 1.0f) target = 1.0f;
  if (v < 1.0f && target > 1.0f) target = 1.0f;
  if (setValue(control, ControlInput(target)) && !silent) {
    auto owner = display();
    const std::uint32_t id = owner ? owner->identifier : 0;
    const float filled = std::trunc(64.0f * (target - lo) / (hi - lo));
    if (appPrefsBool(PrefKey::showOSDColorTableManipulatedBrightnessIndicator)) {
      const std::string symbol = target > 1.0f ? "chevron.up" : target < 1.0f ? "chevron.down" : "";
      const double offset = target > 1.0f ? 1.0 : target < 1.0f ? -1.0 : 0.0;
      NativeOSD::showWithIndicator(id, control, filled, symbol, offset);
    } else {
      NativeOSD::show({.displayID = id, .control = control, .value = filled});
    }
  }
  // True when the target differs from where the step started, so a step held at a bound reports
  // false.
  return target != v;
}

// An override above 1 wins unless ignored. Otherwise the screen's maximum EDR (at least 1) is
// taken as extended linear gray and converted to extended gray, and the largest component is the
// peak.
float Color::upscalePeak(bool ignoreOverride) const {
  auto owner = display();
  if (!owner) return 1.0f;
  if (!ignoreOverride) {
    const float stored = owner->prefsFloat(PrefKey::upscalePeakOverride);
    if (stored > 1.0f) return stored;
  }
  auto screen = screenForDisplayID(owner->identifier);
  const double q = std::max(1.0, screen ? screen->maximumEDR : 1.0);
  // The linear headroom as a gamma-encoded level.
  std::optional<double> peak;
  if (auto linear = platform::colorSpaceCreateWithName(platform::ColorSpaceName::extendedLinearGray))
    if (auto gray = platform::colorSpaceCreateWithName(platform::ColorSpaceName::extendedGray)) {
      const double components[] = {q, 1.0};
      if (auto color = platform::colorCreate(linear, components))
        if (auto converted = platform::colorCreateCopyByMatchingToColorSpace(gray, color)) {
          const auto& c = converted->components();
          if (!c.empty()) peak = *std::max_element(c.begin(), c.end());
        }
    }
  if (!peak) {
    // Used when the conversion gives nothing: at q = 1 the non-Apple curve gives 1.0 and the Apple
    // one about 0.96 (raised to the floor); at q = 2 the non-Apple one gives 1.37.
    peak = owner->isAppleMade ? -0.0065 * q * q + 0.25 * q + 0.7171199 : -0.01 * q * q + 0.4 * q + 0.61;
  }
  const bool xdrFloor = appPrefsBool(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded) && isXDRClassDisplay(*owner);
  // The floor is 1.1 for XDR-class displays when that preference is on, else 1.
  return static_cast<float>(std::max(*peak, xdrFloor ? 1.1 : 1.0));
}

void restoreColorTables(OriginalTables originals, Reapply reapply, TableRewrite rewrite) {
  // Writes each online display's system tables back exactly as read, with the count the read
  // reported; a failed read leaves that display alone.
  if (rewrite == TableRewrite::rewrite) {
    for (auto id : onlineDisplayIDs()) {
      std::vector<float> r(Color::kTableSize), g(Color::kTableSize), b(Color::kTableSize);
      std::uint32_t count = 0;
      if (platform::displayTransferTables(id, r, g, b, count) == platform::GraphicsStatus::success)
        platform::setDisplayTransferTables(id, count, r, g, b);
    }
  }
  platform::restoreColorSyncSettings();
  for (auto& display : allDisplays()) {
    auto color = colorController(*display);
    if (!color) continue;
    if (originals == OriginalTables::read) color->readOriginalTables();
    // Token −1 with an instant transition rewrites at once; untouched controllers are skipped so
    // the system's own tables stay.
    if (reapply == Reapply::yes && !color->untouched) color->seek(Controller::Transition::instant, -1);
  }
}

}  // namespace orvane
