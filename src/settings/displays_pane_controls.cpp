// The last section of the Displays pane for an online display: which roads
// the app may take to control it (DDC, Apple hardware brightness, software
// adjustments, combined brightness), how it talks DDC/CI to the display
// (timing, start-up behaviour, each control's range, skew, inversion,
// neutral value and VCP codes, the input list, audio matching and mute
// methods), screensaver dimming, the upscale peak calibration and a group of
// advanced options. Every row is rebuilt from the settings store and the
// display's controller map.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/prefs.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "platform/widgets/slider.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_composite.h"
#include "settings/displays_pane_rows.h"
#include "settings/pane_bindings.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_sections.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

// Help-text rows: one line, two lines, three lines.
constexpr double kHelp1 = 16;
constexpr double kHelp2 = 28;
constexpr double kHelp3 = 42;

// The controls of the DDC control settings, in the order they are listed.
const std::vector<Control>& perControlDDCList() {
  // Built once, on first use: the DDC control list without none, followed by four hardware
  // controls. This order is the order of the per-control rows.
  static const std::vector<Control> list = [] {
    std::vector<Control> out;
    for (Control control : DDC::controlList())
      if (control != Control::none) out.push_back(control);
    for (Control control : {Control::hardwareFactoryReset, Control::hardwareInputSource, Control::hardwarePower,
                            Control::hardwareBacklight})
      out.push_back(control);
    return out;
  }();
  return list;
}

bool isInDDCControlList(Control control) {
  const auto& list = DDC::controlList();
  // none is never a member, even if the list contains it.
  return control != Control::none && std::find(list.begin(), list.end(), control) != list.end();
}

// The label of a control's rows: "DDC " + its name + ":", where the name
// spells the raw value in words ("redHardwareBlackLevel" is "Red Hardware
// Black Level") and " Hardware" is left out.
std::string ddcControlLabel(Control control) {
  // For example, "hardwareInputSource" becomes "Hardware Input Source", giving "DDC Hardware Input
  // Source:", and the loop below turns it into "DDC Input Source:".
  const std::string raw(rawValue(control));
  std::string name;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (i == 0)
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (std::isupper(static_cast<unsigned char>(c)))
      name += std::string(" ") + c;
    else
      name += c;
  }
  std::string label = "DDC " + name + ":";
  const std::string hardware = " Hardware";
  // Searches from the start again after each erase, so every occurrence is removed.
  for (auto at = label.find(hardware); at != std::string::npos; at = label.find(hardware)) label.erase(at, hardware.size());
  return label;
}

// A stored fraction as its percentage field shows it: times 100, truncated;
// `whenNotFinite` for NaN or infinity, and the integer range's ends for a
// number beyond them.
std::string percentageText(double fraction, std::int64_t whenNotFinite) {
  // NaN or infinity shows the caller's fallback, which is 100 for the neutral value and 50 for the
  // dim level.
  if (!std::isfinite(fraction)) return std::to_string(whenNotFinite);
  // The fraction is a Float: it is scaled as one, so 0.29 shows 29.
  const float shown = static_cast<float>(fraction) * 100.0f;
  // Converting a float outside the int64 range is undefined, so numbers at or beyond ±2^63 are
  // clamped to the ends of the range first.
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63
  if (shown >= kLimit) return std::to_string(std::numeric_limits<std::int64_t>::max());
  if (shown <= -kLimit) return std::to_string(std::numeric_limits<std::int64_t>::min());
  // Truncates toward zero, so 0.295 shows 29 and -0.015 shows -1.
  return std::to_string(static_cast<std::int64_t>(std::trunc(shown)));
}

class ControlSettingsRows;

// One fixed checkbox row of a row table, shown when `shown` (if any) answers
// true; the display's tag is added when the row is built.
struct ControlTableRow {
  // A null test means the row is always shown.
  bool (*shown)(const ControlSettingsRows&);
  GUI::CheckboxRowParams row;
};

// The rows of the control settings section of one display, built in the
// section's order. Each add... function adds one group of rows.
class ControlSettingsRows : public DisplaySectionRows {
 public:
  // ddc_ may be null when no DDC controller exists. The DDC-disabled flag is read once here, so
  // every row of one build sees the same value.
  ControlSettingsRows(DisplaysViewController& pane, PaneGrid& build, Display& display)
      : DisplaySectionRows(pane, build, display),
        ddc_(ddcController(display)),
        disableDDC_(display.prefsBool(PrefKey::disableDDC)) {}

  // DDC on or off, and whether it came up; whether the DDC sections follow.
  bool addDDCSwitchRows();
  void addDDCCommunicationRows();
  void addDDCControlRows();
  void addDDCInputSourceRows();
  void addDDCAudioRows();
  void addDDCBrightnessRows();
  // The fixed switches of the roads to the display's brightness and picture.
  void addBrightnessRoadRows();
  void addScreensaverDimmingRows();
  void addCalibrationRows();
  void addAdvancedControlRows();

  // What the row tables ask.
  Display& display() const { return display_; }
  bool available(Control control) const {
    // Always false without a DDC controller; otherwise true unless the control is flagged
    // unavailable for that controller.
    return ddc_ && !ddc_->prefsBool(PrefKey::ddcControlIsUnavailable, control);
  }
  bool hardwareBrightnessPossible() const {
    // Apple-capable displays qualify on that alone. Other real displays need DDC enabled and
    // hardware brightness available.
    return display_.isAppleCapable ||
           (display_.isNonAppleRealDisplay && !disableDDC_ && available(Control::hardwareBrightness));
  }
  bool ddcDisabled() const { return disableDDC_; }

 private:
  void addTableRows(const std::vector<ControlTableRow>& rows);

  void addControlSupportRow(Control control);
  void addSwitchValueRows(Control control, std::int64_t on, std::int64_t off);
  void addValueRangeRows(Control control);
  void addBacklightRows(Control control);
  void addPowerRows(Control control);
  void addControlCodeRows(Control control);
  void addAudioDeviceNameRows();
  void addMuteMethodRows();

  // The whole per-controller key of a setting of the DDC controller.
  std::string controllerKey(PrefKey key, Control control) const { return prefsKey(key, ddc_->prefsKey(control)); }
  CompositeRow composite() const { return CompositeRow(tag_, self_); }
  // A per-device integer field: the stored one, else the default.
  void deviceField(CompositeRow& row, PrefKey key, std::int64_t fallback, double width) const {
    // prefsExists tells a stored 0 apart from an absent setting, which shows the default instead.
    const std::int64_t shown = display_.prefsExists(key) ? display_.prefsInteger(key) : fallback;
    row.field(std::to_string(shown), std::string(rawValue(key)), "displaySaveInt:", width);
  }
  // A per-controller integer field: identifier = the whole key.
  void controllerField(CompositeRow& row, PrefKey key, Control control, std::int64_t fallback, double width) const {
    // The field's identifier is the whole per-controller key, so controlSaveInt: can write the
    // value back under the same key.
    const std::string whole = controllerKey(key, control);
    const std::string shown = std::to_string(prefs().objectExists(whole) ? prefs().integerForKey(whole) : fallback);
    row.field(shown, whole, "controlSaveInt:", width);
  }
  void radio(const std::string& label, const std::string& title, PrefKey key, std::int64_t value,
             std::optional<std::string> help, double helpHeight) {
    // A radio is on when the stored integer equals its value. paneControlTag combines the
    // display's tag with the value; when it gives nothing, the plain tag is used.
    height_ += GUI::addRadioRow(grid_, {.label = label,
                                        .title = title,
                                        .helpText = std::move(help),
                                        .helpRowHeight = helpHeight,
                                        .state = display_.prefsInteger(key) == value,
                                        .key = key,
                                        .tag = paneControlTag(tag_, value).value_or(tag_),
                                        .action = "radioButtonDisplay:",
                                        .small = true});
  }

  std::shared_ptr<DDC> ddc_;
  const bool disableDDC_;
};

bool displayBool(const ControlSettingsRows& c, PrefKey key) { return c.display().prefsBool(key); }
constexpr const char* kSetup = "toggleDisplayPreferenceWithSetupControllers:";

const std::vector<ControlTableRow> kDDCBrightnessRows = {
    {[](const ControlSettingsRows& c) { return c.available(Control::hardwareBrightness); },
     {.title = "Enable hardware brightness control",
      .helpText = "Let the application control display hardware backlight.",
      .key = PrefKey::disableHardwareBrightness,
      .inverted = true,
      .action = kSetup}},
    {[](const ControlSettingsRows& c) {
       // Shown only while hardware brightness is enabled, that is while the first row of the table
       // is checked, and only on an HDR display.
       return c.available(Control::hardwareBrightness) && !displayBool(c, PrefKey::disableHardwareBrightness) &&
              c.display().hasHDR;
     },
     {.title = "Allow DDC hardware brightness control in HDR mode",
      .helpText = "Some displays do not support DDC brightness control in HDR mode. Enabling this for "
                  "compatible displays allows brightness control while preserving unclipped HDR content.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::forceDDCBrightnessWithHDR,
      .action = kSetup}},
};

const std::vector<ControlTableRow> kBrightnessRoadRows = {
    {nullptr,
     {.label = "Video and audio control settings:",
      .title = "Enable software-based video adjustments",
      .helpText = "Software control allows dimming even without hardware support provides various other video "
                  "adjustments. Required for combined brightness and XDR/HDR upscaling.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::disableSoftwareAdjustments,
      .inverted = true,
      .action = kSetup}},
    {[](const ControlSettingsRows& c) {
       // Combined brightness needs hardware brightness to be possible and both hardware brightness
       // and software adjustments to be enabled.
       return c.hardwareBrightnessPossible() && !displayBool(c, PrefKey::disableSoftwareAdjustments) &&
              !displayBool(c, PrefKey::disableHardwareBrightness);
     },
     {.title = "Combined brightness",
      .helpText = "Combine hardware brightness control, software dimming and "
                  "XDR/HDR upscaling into one unified brightness control.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::disableCombinedBrightness,
      .inverted = true,
      .action = kSetup}},
};

const std::vector<ControlTableRow> kAdvancedControlRows = {
    {[](const ControlSettingsRows& c) {
       // Also shown while the option is already set, so it can always be turned back off.
       return c.display().isAppleCapable || c.display().isAppleMade || displayBool(c, PrefKey::forceAsThirdParty);
     },
     {.title = "Treat as generic third-party (non-Apple) display",
      .helpText = "Treat this display (identified as Apple-made) as generic and allow DDC control to be enabled. "
                  "Might cause permanent issues on some older Apple displays!",
      .helpRowHeight = kHelp2,
      .key = PrefKey::forceAsThirdParty,
      .action = kSetup,
      .small = true}},
    {[](const ControlSettingsRows& c) {
       return !displayBool(c, PrefKey::disableSoftwareAdjustments) && c.display().isVirtual && !c.display().isDummy;
     },
     {.title = "Force support for color table manipulation",
      .helpText = "Useful for DisplayLink attached monitors using driver version v1.7.0 and up with "
                  "color-temperature support enabled.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::forceColorManipulation,
      .action = kSetup,
      .small = true}},
    {[](const ControlSettingsRows& c) {
       // Hidden when colour manipulation is disabled for all displays app-wide, even if this
       // display is capable.
       return !displayBool(c, PrefKey::disableSoftwareAdjustments) && c.display().isColorTableCapable &&
              !appPrefsBool(PrefKey::disableColorManipulationForAllDisplays);
     },
     {.title = "Enable color table manipulation",
      .helpText = "This allows advanced dimming, color adjustments and other features like XDR/HDR upscaling. "
                  "Note: color table changes clip HDR content when in active use.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::disableColorManipulation,
      .inverted = true,
      .action = kSetup,
      .small = true}},
    {[](const ControlSettingsRows& c) {
       // Needs DDC enabled, DDC contrast available and colour manipulation allowed, so that both
       // roads exist to choose between.
       return c.display().isNonAppleRealDisplay && !c.ddcDisabled() && c.available(Control::hardwareContrast) &&
              c.display().isColorManipulationAllowed();
     },
     {.title = "Prefer software contrast control",
      .helpText = "Prefer software over hardware (DDC) for contrast control via main slider and keyboard.",
      .helpRowHeight = kHelp1,
      .key = PrefKey::preferSoftwareContrastControl,
      .action = "toggleDisplayPreferenceWithMenuUpdate:",
      .small = true}},
    {nullptr,
     {.title = "Smooth transitions",
      .helpText = "Disabling this allows more direct video adjustments by removing graceful transition "
                  "smoothing. Also reduces the number of operations for DDC control.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::disableVideoControlSmoothing,
      .inverted = true,
      .action = kSetup,
      .small = true}},
    {[](const ControlSettingsRows& c) {
       // Hidden while screensaver dimming is on; the two screensaver behaviours are not offered
       // together.
       return c.available(Control::hardwareBacklight) && !displayBool(c, PrefKey::isDimBrightnessOnScreenSaver);
     },
     {.title = "Turn off (non-main) display backlight on screen saver",
      .helpText = "Activated only when the display is not set as main so it does not interfere with the lock "
                  "screen. Most displays do not support turning the backlight off or back on via DDC.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::ddcBacklightOffWhenScreenSaverNonMain,
      .action = "toggleDisplayPreference:",
      .small = true}},
    {[](const ControlSettingsRows& c) {
       // Needs a combined controller, DDC brightness and backlight control, and combined
       // brightness enabled.
       return combinedController(c.display()) && c.available(Control::hardwareBrightness) &&
              c.available(Control::hardwareBacklight) && !displayBool(c, PrefKey::disableCombinedBrightness);
     },
     {.title = "Turn off display backlight when combined brightness is set to zero",
      .helpText = "Works with combined brightness and DDC hardware control. Most displays do not support "
                  "turning the backlight off or back on via DDC.",
      .helpRowHeight = kHelp2,
      .key = PrefKey::ddcBacklightOffWhenCombinedDimmedToZero,
      .action = "toggleDisplayPreference:",
      .small = true}},
};

// Works on a copy of each row so the static tables stay unchanged; the display's tag is filled in
// per build.
void ControlSettingsRows::addTableRows(const std::vector<ControlTableRow>& rows) {
  for (const ControlTableRow& entry : rows) {
    if (entry.shown && !entry.shown(*this)) continue;
    GUI::CheckboxRowParams row = entry.row;
    row.tag = tag_;
    height_ += GUI::addCheckboxRow(grid_, row);
  }
}

bool ControlSettingsRows::addDDCSwitchRows() {
  // Only non-Apple real displays get the DDC switch; all others skip every DDC section.
  if (!display_.isNonAppleRealDisplay) return false;
  height_ += GUI::addCheckboxRow(
      grid_, {.label = "Hardware control:",
              .title = "Enable DDC control",
              .helpText = "DDC allows for hardware backlight, display volume control and other features. Requires "
                          "compatible external display and connection.",
              .helpRowHeight = kHelp2,
              .key = PrefKey::disableDDC,
              .inverted = true,
              .tag = tag_,
              .action = "toggleDisplayPreferenceWithSetupControllers:"});
  // DDC is turned on, but no controller exists, so a warning row is shown instead of the DDC
  // sections.
  if (!disableDDC_ && !ddc_)
    height_ += GUI::addTextRow(grid_, {.text = "⚠️ Unable to enable DDC due to display or connection issues.",
                                       .small = true});
  return !disableDDC_ && ddc_;
}

void ControlSettingsRows::addDDCCommunicationRows() {
  if (!disclosure("Show DDC communication settings", PrefKey::ddcShowCustomSettings)) return;
  // The stored values run 0, 2, 1 in the listed order, so the order of the radios is not the order
  // of the values.
  radio("DDC values on startup:", "Assume last used or default values are valid (recommended)",
        PrefKey::ddcRestoreMode, 0, std::nullopt, kHelp1);
  radio("", "Write last used values to display", PrefKey::ddcRestoreMode, 2,
        "Hold SHIFT during app startup to engage safe mode and prevent writing saved value. With combined control "
        "enabled, DDC brightness might be reapplied even when unselected.",
        kHelp2);
  radio("", "Read values from display", PrefKey::ddcRestoreMode, 1,
        "DDC read is not universally supported by otherwise DDC capable displays.", kHelp1);
  {
    auto row = composite();
    row.text("Send commands", 100);
    // Defaults shown when nothing is stored: 2 cycles and 10 ms.
    deviceField(row, PrefKey::ddcWriteNumOfCycles, 2, 35);
    row.text(" time(s), with a delay of ", 130);
    deviceField(row, PrefKey::ddcWriteSleepMilliseconds, 10, 45);
    row.text("  milliseconds", 100);
    height_ += row.addTo(grid_, "DDC communication:");
  }
  {
    auto row = composite();
    row.text("Try again on failure", 110);
    // Defaults: 4 retries and 5 ms.
    deviceField(row, PrefKey::ddcRetryNumOfAttempts, 4, 35);
    row.text(" more times after waiting for", 160);
    deviceField(row, PrefKey::ddcRetrySleepMilliseconds, 5, 45);
    row.text("  milliseconds", 100);
    height_ += row.addTo(grid_, "");
  }
  auto row = composite();
  row.text("Wait", 30);
  deviceField(row, PrefKey::ddcReadSleepMilliseconds, 10, 45);
  row.text("  milliseconds for the display's response on read", 300);
  height_ += row.addTo(grid_, "");
  closeSection();
}

void ControlSettingsRows::addDDCControlRows() {
  if (!disclosure("Show DDC control settings", PrefKey::ddcShowCustomControlSettings)) return;
  // Each control gets its support row, then value rows chosen by its kind, then its code row. Mute
  // is tested before list membership, so it gets switch rows rather than a value range.
  for (Control control : perControlDDCList()) {
    addControlSupportRow(control);
    if (control == Control::mute)
      addSwitchValueRows(control, 1, 2);
    else if (isInDDCControlList(control))
      addValueRangeRows(control);
    else if (control == Control::hardwareBacklight)
      addBacklightRows(control);
    else if (control == Control::hardwarePower)
      addPowerRows(control);
    addControlCodeRows(control);
  }
  closeSection();
}

void ControlSettingsRows::addControlSupportRow(Control control) {
  const std::string unavailableKey = controllerKey(PrefKey::ddcControlIsUnavailable, control);
  // Inverted: the box is checked while the per-controller unavailable flag is not set.
  height_ += GUI::addCheckboxRow(grid_, {.label = ddcControlLabel(control),
                                         .title = "Supported by the display",
                                         .state = !prefs().boolForKey(unavailableKey),
                                         .key = PrefKey::ddcControlIsUnavailable,
                                         .item = ddc_->prefsKey(control),
                                         .itemInIdentifier = true,
                                         .inverted = true,
                                         .tag = tag_,
                                         .action = "controlTogglePreference:",
                                         .small = true});
}

// The values a switch control writes for on and off, with their defaults.
void ControlSettingsRows::addSwitchValueRows(Control control, std::int64_t on, std::int64_t off) {
  auto row = composite();
  row.text("ON value is", 70);
  // The ON value is stored under the low-value key and the OFF value under the high-value key.
  controllerField(row, PrefKey::ddcControlLowValue, control, on, 30);
  row.text(", OFF value is", 80);
  controllerField(row, PrefKey::ddcControlHighValue, control, off, 30);
  row.text(" (default is " + std::to_string(on) + " and " + std::to_string(off) + ")", 200);
  height_ += row.addTo(grid_, "");
}

// A scaled control's value range, skew, inversion and neutral value.
void ControlSettingsRows::addValueRangeRows(Control control) {
  {
    auto row = composite();
    row.text("Use DDC value range", 120);
    controllerField(row, PrefKey::ddcControlLowValue, control, 0, 50);
    row.text("-", 15);
    controllerField(row, PrefKey::ddcControlHighValue, control, 100, 50);
    row.text(" (low - high, default is 0-100)", 200);
    height_ += row.addTo(grid_, "");
  }
  {
    const std::string skewKey = controllerKey(PrefKey::ddcControlSkew, control);
    // A skew from -10 to 10 with three tick marks, which the knob is not forced onto, so any value
    // in between can be chosen.
    auto slider = platform::Slider::make(static_cast<double>(prefs().integerForKey(skewKey)), -10, 10, self_,
                                         "controlSaveIntSlider:");
    slider->setFrameSize({150, 18});
    slider->numberOfTickMarks = 3;
    slider->allowsTickMarkValuesOnly = false;
    slider->identifier = skewKey;
    slider->tag = tag_;
    auto row = composite();
    row.text("DDC mapping skew (gamma):", 180);
    row.view(slider, 150);
    height_ += row.addTo(grid_, "");
  }
  const std::string invertedKey = controllerKey(PrefKey::ddcControlIsInvertedScale, control);
  height_ += GUI::addCheckboxRow(grid_, {.title = "Invert value scale",
                                         .state = prefs().boolForKey(invertedKey),
                                         .key = PrefKey::ddcControlIsInvertedScale,
                                         .item = ddc_->prefsKey(control),
                                         .itemInIdentifier = true,
                                         .tag = tag_,
                                         .action = "controlTogglePreference:",
                                         .small = true});
  const auto neutral = ddc_->recordOf(control).neutralValue;
  auto row = composite();
  row.text("Default/neutral scale value is", 160);
  // With no neutral value the field shows 100; otherwise the fraction as a percentage, so 0.5
  // shows 50.
  row.field(!neutral ? "100" : percentageText(*neutral, 100), controllerKey(PrefKey::scaleNeutralValue, control),
            "controlSavePercentageFloatWithDDCSetup:", 35);
  row.text(" %", 50);
  height_ += row.addTo(grid_, "");
}

void ControlSettingsRows::addBacklightRows(Control control) {
  addSwitchValueRows(control, 1, 4);
  auto row = composite();
  row.text("Wait", 30);
  deviceField(row, PrefKey::ddcBacklightCoolOffMilliseconds, 2000, 45);
  row.text("  milliseconds between backlight state change operations", 320);
  height_ += row.addTo(grid_, "");
}

void ControlSettingsRows::addPowerRows(Control control) {
  auto row = composite();
  row.text("OFF value is", 70);
  controllerField(row, PrefKey::ddcControlHighValue, control, 5, 30);
  row.text(" (default is 5)", 200);
  height_ += row.addTo(grid_, "");
}

// The codes: the stored list, else the control's default code.
void ControlSettingsRows::addControlCodeRows(Control control) {
  const std::string codesKey = controllerKey(PrefKey::ddcControlCodeList, control);
  std::string codes;
  // A stored string is shown as it is, and a stored non-string gives an empty field. Only when
  // nothing is stored does the default code appear, as at least two lowercase hex digits (16 shows
  // "10").
  if (auto stored = prefs().object(codesKey)) {
    if (const std::string* text = stored->asString()) codes = *text;
  } else if (auto code = DDC::ddcDefaultCommands().find(control); code != DDC::ddcDefaultCommands().end()) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(code->second));
    codes = digits;
  }
  auto row = composite();
  row.text("Override control code with", 150);
  row.field(codes, codesKey, "controlSaveCustomDDCCommands:", 100);
  row.text(" (comma delimited hex values)", 200);
  height_ += row.addTo(grid_, "");
}

void ControlSettingsRows::addDDCInputSourceRows() {
  // available() also requires a DDC controller, so dereferencing ddc_ below is reached only when
  // it exists.
  if (!available(Control::hardwareInputSource) ||
      !disclosure("Show DDC input source settings", PrefKey::ddcShowCustomInputSourceSettings))
    return;
  pane_.addInputSourceRows(build_, display_, *ddc_);
  closeSection();
}

void ControlSettingsRows::addDDCAudioRows() {
  if (!available(Control::volume) || !disclosure("Show DDC audio settings", PrefKey::ddcShowCustomAudioSettings))
    return;
  addAudioDeviceNameRows();
  height_ += GUI::addCheckboxRow(grid_, {.label = "OSD:",
                                         .title = "Hide macOS volume OSD on keyboard control",
                                         .helpText = "Hides the macOS volume OSD if the device has audio controls "
                                                     "managed by the app. Useful for displays which has their own "
                                                     "volume OSD that cannot be disabled.",
                                         .helpRowHeight = kHelp2,
                                         .key = PrefKey::disableVolumeOSD,
                                         .tag = tag_,
                                         .action = "toggleDisplayPreference:",
                                         .small = true});
  // The mute method radios appear only when DDC mute is available as well as volume.
  if (available(Control::mute)) addMuteMethodRows();
  closeSection();
}

void ControlSettingsRows::addAudioDeviceNameRows() {
  auto refresh = std::make_shared<platform::Button>();
  refresh->isBordered = false;
  // Momentary change shows the filled symbol while the button is pressed.
  refresh->buttonType = platform::ButtonType::momentaryChange;
  refresh->image = GUI::symbolImage("arrow.clockwise.circle");
  refresh->alternateImage = GUI::symbolImage("arrow.clockwise.circle.fill");
  refresh->imageScaling = platform::ImageScaling::proportionallyUpOrDown;
  refresh->setFrameSize({16, 16});
  refresh->tag = tag_;
  refresh->setTarget(self_);
  refresh->action = "audioDeviceNameOverrideCurrent:";
  auto row = composite();
  row.field(display_.prefsString(PrefKey::audioDeviceNameOverride).value_or(""),
            std::string(rawValue(PrefKey::audioDeviceNameOverride)), "displaySaveString:", 200);
  // Placed 4 points right of the name field and 1 point below the strip's origin.
  row.view(refresh, 16, 1, 4);
  height_ += row.addTo(grid_, "Matching audio device name:");
  height_ += GUI::addHelpTextRow(grid_,
                                 "If keyboard control is set to the display that matches the current audio device "
                                 "name, this value will be used for audio device matching instead of the display name.",
                                 kHelp2);
}

void ControlSettingsRows::addMuteMethodRows() {
  struct Choice {
    std::int64_t value;
    const char* title;
  };
  auto group = [&](const std::string& label, PrefKey key, std::initializer_list<Choice> choices) {
    // Only the first radio of a group carries the group label.
    bool first = true;
    for (const auto& choice : choices) {
      radio(first ? label : "", choice.title, key, choice.value, std::nullopt, kHelp1);
      first = false;
    }
  };
  // Turns an enum value into the integer stored in the settings, which is what radio() compares
  // against.
  auto stored = [](auto method) { return static_cast<std::int64_t>(method); };
  group("Mute method:", PrefKey::ddcMethodForMute,
        {{stored(DDCMuteMethod::lowestVolumeThenMute), "Set volume level to lowest setting first, then issue mute command"},
         {stored(DDCMuteMethod::muteThenLowestVolume), "Issue mute command first, then set volume level to lowest setting"},
         {stored(DDCMuteMethod::lowestVolumeOnly), "Set audio volume to lowest setting only"},
         {stored(DDCMuteMethod::muteOnly), "Issue mute command only"}});
  group("Unmute method:", PrefKey::ddcMethodForUnmute,
        {{stored(DDCUnmuteMethod::unmuteThenVolume), "Issue unmute command first, then set volume level"},
         {stored(DDCUnmuteMethod::volumeThenUnmute), "Set volume level first, then issue unmute command"},
         {stored(DDCUnmuteMethod::volumeOnly), "Set audio volume level only"},
         {stored(DDCUnmuteMethod::unmuteOnly),
          "Unmute only (except for volume change induced unmute, when set volume as well)"}});
  group("When volume reaches 0%:", PrefKey::ddcMethodZeroVolume,
        {{0, "Use mute/unmute methods"}, {1, "Set volume to lowest setting"}});
}

// DDC hardware brightness, and in HDR.
void ControlSettingsRows::addDDCBrightnessRows() { addTableRows(kDDCBrightnessRows); }

// Apple hardware brightness, software adjustments, and combined brightness
// where hardware brightness is possible.
void ControlSettingsRows::addBrightnessRoadRows() {
  // When the display is a non-Apple real display, the DDC switch row above already carries the
  // "Hardware control:" label, so this row leaves it empty.
  if (display_.isAppleCapable)
    height_ += GUI::addCheckboxRow(grid_, {.label = display_.isNonAppleRealDisplay ? "" : "Hardware control:",
                                           .title = "Enable brightness control (Apple hardware)",
                                           .helpText = "Let the application control display hardware backlight.",
                                           .key = PrefKey::disableHardwareBrightness,
                                           .inverted = true,
                                           .tag = tag_,
                                           .action = "toggleDisplayPreferenceWithSetupControllers:"});
  addTableRows(kBrightnessRoadRows);
}

void ControlSettingsRows::addScreensaverDimmingRows() {
  // Screensaver dimming is offered only when the display has a hardware or software brightness
  // control.
  if (!display_.controller.contains(Control::hardwareBrightness) &&
      !display_.controller.contains(Control::softwareBrightness))
    return;
  height_ += GUI::addCheckboxRow(grid_, {.title = "Dim display brightness on screensaver...",
                                         .key = PrefKey::isDimBrightnessOnScreenSaver,
                                         .tag = tag_,
                                         .action = "toggleDisplayPreference:"});
  // While dimming is off, only the help text is shown and the level field is left out.
  if (!display_.prefsBool(PrefKey::isDimBrightnessOnScreenSaver)) {
    height_ += GUI::addHelpTextRow(
        grid_, "Screen brightness is changed to a desired level (when originally higher) upon screensaver start.",
        kHelp1);
    return;
  }
  const auto stored = prefs().object(display_.prefsKey(PrefKey::dimBrightnessOnScreenSaverTo));
  // Absent gives "50". A stored value that is not a number gives 0 and shows "0"; NaN shows 50.
  const auto fraction = stored ? stored->numberAsDouble() : std::nullopt;
  // Taller pieces in the normal font, unlike the other composite rows of this section.
  auto row = CompositeRow(tag_, self_, 20, CompositeRow::PieceFont::normal);
  row.text("... to", 35);
  row.field(stored ? percentageText(fraction.value_or(0), 50) : "50",
            std::string(rawValue(PrefKey::dimBrightnessOnScreenSaverTo)), "displaySavePercentageFloat:", 40);
  row.text("% in terms of the actual brightness method", 350);
  height_ += row.addTo(grid_, "");
  height_ += GUI::addHelpTextRow(grid_,
                                 "Screen brightness is changed to a desired level (when originally higher) upon "
                                 "screensaver start. When the display is set as main the lower limit is 30% for "
                                 "combined or software brightness, 10% for Apple hardware brightness, 0% for DDC "
                                 "hardware brightness.",
                                 kHelp3);
}

// The upscale peak calibration of a display with a colour controller.
void ControlSettingsRows::addCalibrationRows() {
  if (colorController(display_)) pane_.addCalibrationRows(build_, display_);
}

void ControlSettingsRows::addAdvancedControlRows() {
  if (!disclosure("Show advanced control settings", PrefKey::showAdvancedControlSettings)) return;
  addTableRows(kAdvancedControlRows);
  closeSection();
}

}  // namespace

// The DDC sections, including the DDC brightness table, are built only when DDC is enabled and its
// controller came up. The remaining groups are always attempted, in this order, and each decides
// for itself whether it shows anything.
void DisplaysViewController::addControlSettingsSection(PaneGrid& build, Display& display) {
  ControlSettingsRows rows(*this, build, display);
  if (rows.addDDCSwitchRows()) {
    rows.addDDCCommunicationRows();
    rows.addDDCControlRows();
    rows.addDDCInputSourceRows();
    rows.addDDCAudioRows();
    rows.addDDCBrightnessRows();
  }
  rows.addBrightnessRoadRows();
  rows.addScreensaverDimmingRows();
  rows.addCalibrationRows();
  rows.addAdvancedControlRows();
}

}  // namespace orvane
