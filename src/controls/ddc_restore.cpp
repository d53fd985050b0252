// The DDC back end's life up to the moment its values are trusted: creation
// with its controls and sliders, reads on the global DDC queue, and the one
// restore per controller.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/app_state.h"
#include "base/log.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "ui/controller_slider.h"
#include "ui/menu_slider_items.h"

namespace orvane {
namespace {

// One control the factory sets up: its icons, the neutral value used when nothing is stored, the
// slider label, and the control its slider icon toggles (volume's icon toggles mute).
struct ControlRow {
  Control control;
  const char* icon;
  const char* iconPressed;  // empty: none
  float neutral;
  const char* label;        // empty: no slider
  std::optional<Control> iconToggles;
};

const std::vector<ControlRow>& controlRows() {
  static const std::vector<ControlRow> rows = {
      {Control::hardwareBrightness, "sun.max.fill", "", 1.0f, "Brightness (DDC):", std::nullopt},
      {Control::hardwareContrast, "circle.righthalf.fill", "", 0.75f, "Contrast (DDC):", std::nullopt},
      {Control::redHardwareGain, "r.circle", "", 0.5f, "Red Gain (DDC):", std::nullopt},
      {Control::greenHardwareGain, "g.circle", "", 0.5f, "Green Gain (DDC):", std::nullopt},
      {Control::blueHardwareGain, "b.circle", "", 0.5f, "Blue Gain (DDC):", std::nullopt},
      {Control::redHardwareBlackLevel, "r.circle.fill", "", 0.5f, "Red Black Level (DDC):", std::nullopt},
      {Control::greenHardwareBlackLevel, "g.circle.fill", "", 0.5f, "Green Black Level (DDC):", std::nullopt},
      {Control::blueHardwareBlackLevel, "b.circle.fill", "", 0.5f, "Blue Black Level (DDC):", std::nullopt},
      {Control::volume, "speaker", "speaker.fill", 1.0f, "Volume (DDC):", Control::mute},
      {Control::mute, "speaker.slash", "speaker.slash.fill", 0.0f, "", std::nullopt},
  };
  return rows;
}

}  // namespace

std::shared_ptr<DDC> DDC::make(const std::shared_ptr<Display>& display) {
  std::shared_ptr<DDC> ddc(new DDC());
  ddc->device = display;
  for (const ControlRow& row : controlRows()) {
    const Control c = row.control;
    float neutral = row.neutral;
    // A finite stored neutral replaces the row's own; mute ignores any stored neutral and keeps 0.
    if (c != Control::mute && ddc->prefExists(PrefKey::scaleNeutralValue, c)) {
      const float stored = ddc->prefsFloat(PrefKey::scaleNeutralValue, c);
      if (std::isfinite(stored))
        neutral = stored;
      else
        log("Ignoring the stored neutral value of " + describe(c) + " because it is not a number");
    }
    // Clamped after the stored override, so a stored 1.5 becomes 1 and a stored -0.2 becomes 0.
    neutral = std::clamp(neutral, 0.0f, 1.0f);
    // A stored value wins; without one the control starts at its neutral, e.g. contrast at 0.75.
    const float value = ddc->storedValue(c).value_or(neutral);
    const auto pressed = *row.iconPressed ? std::optional<std::string>(row.iconPressed) : std::nullopt;
    // Mute gets a record with no seeker, range or slider; it is reached through the toggle on
    // volume's slider icon.
    if (c == Control::mute) {
      ddc->record(c) = {.value = value, .neutralValue = neutral, .icon = row.icon, .iconPressed = pressed};
      continue;
    }
    constexpr float kMin = 0.0f, kMax = 1.0f;
    ddc->record(c) = {.value = value,
                      .seekerValue = value,
                      .minValue = kMin,
                      .maxValue = kMax,
                      .neutralValue = neutral,
                      .icon = row.icon,
                      .iconPressed = pressed};
    auto slider = ControllerSlider::create(ddc, c, row.iconToggles, percentText, row.label);
    // Snaps within 1/80 of the 0...1 range, that is within 0.0125.
    slider->snapTolerance = (kMax - kMin) / 80.0f;
    // Only an interior neutral becomes a snap point, so brightness and volume, neutral at 1 by
    // default, get none.
    if (neutral != kMin && neutral != kMax) slider->snapTo[""] = neutral;
    slider->setRange(std::nullopt, std::nullopt);
  }
  return ddc;
}

// Empty while the app holds DDC traffic, for `none` or an unavailable control, or with no codes,
// no I2C service or no service port; only the first of the control's codes is read.
std::optional<IntelI2C::VCPReading> DDC::read(Control control) {
  if (app && app->holdsDDCTraffic()) return std::nullopt;
  auto target = display();
  if (!target || control == Control::none || isUnavailable(control)) return std::nullopt;
  const Timing t = timing(*target);
  const std::vector<std::uint8_t> codes = commandCodes(control);
  const auto port = servicePort();
  if (codes.empty() || !intelDDC || !port) return std::nullopt;
  const IntelService service = *port;
  std::optional<IntelI2C::VCPReading> reading;
  // Writes queued earlier, for any display, go out first.
  globalDDCQueue().sync([&] {
    // retrySleep goes in as the send delay; readVCP makes at least one attempt even when tries is
    // 0.
    reading = IntelI2C::readVCP(service.service, service.replyTransactionType, codes.front(), t.tries, t.readSleep,
                                t.retrySleep, t.writeSleep, service.isDP2HDMIMCDP);
  });
  return reading;
}

// Once restoreCompleted is set, later calls return at once; smoothing stays off while values are
// set below and is turned back on before the sliders refresh.
void DDC::restore() {
  if (restoreCompleted) return;
  smoothingEnabled = false;
  auto owner = device.lock();
  // With no owning device the mode is 0; any mode other than 1 or 2, and mode 1 in safe mode,
  // changes no values and only refreshes sliders.
  const std::int64_t mode = owner ? owner->prefsInteger(PrefKey::ddcRestoreMode) : 0;
  // Mode 2 hands each available control's recorded value to restoreValue.
  if (mode == 2) {
    for (Control c : controlList())
      if (!isUnavailable(c)) restoreValue(c);
  } else if (mode == 1 && !(app && app->safeMode)) {
    for (Control c : controlList()) {
      if (isUnavailable(c)) continue;
      const auto reading = read(c);
      // The reading is matched against the mute switch's on and off raw values; a failed or
      // unmatched reading keeps the current boolean value, else leaves the control unmuted.
      if (c == Control::mute) {
        const auto [on, off] = switchValues(Control::mute);
        bool muted = false;
        if (reading && reading->current == on)
          muted = true;
        else if (reading && reading->current == off)
          muted = false;
        else if (auto current = getValue(Control::mute); current && std::holds_alternative<bool>(*current))
          muted = std::get<bool>(*current);
        record(Control::mute).value = muted ? 1.0f : 0.0f;
      } else if (reading) {
        // An empty range gives no normalised value and leaves the record unchanged.
        if (auto normalized = toNormalizedValue(c, reading->current)) record(c).value = *normalized;
      }
    }
    // Moves the seekers to the values just read.
    syncSeekerToValue(std::nullopt, true);
  }
  smoothingEnabled = true;
  for (Control c : controlList()) {
    if (c == Control::mute || isUnavailable(c)) continue;
    if (auto slider = recordOf(c).slider) slider->refresh();
  }
  // While muted, the volume slider is flagged minValued and refreshed.
  if (auto muted = getValue(Control::mute); muted && std::holds_alternative<bool>(*muted) && std::get<bool>(*muted)) {
    if (auto slider = recordOf(Control::volume).slider) {
      slider->minValued = true;
      slider->refresh();
    }
  }
  // Set whichever mode ran, even when every read failed, so a second call does nothing.
  restoreCompleted = true;
}

}  // namespace orvane
