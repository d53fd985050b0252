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
  return control != Control::none && std::find(list.begin(), list.end(), control) != list.end();
}

// The label of a control's rows: "DDC " + its name + ":", where the name
// spells the raw value in words ("redHardwareBlackLevel" is "Red Hardware
// Black Level") and " Hardware" is left out.
std::string ddcControlLabel(Control control) {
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
  for (auto at = label.find(hardware); at != std::string::npos; at = label.find(hardware)) label.erase(at, hardware.size());
  return label;
}

// A stored fraction as its percentage field shows it: times 100, truncated;
// `whenNotFinite` for NaN or infinity, and the integer range's ends for a
// number beyond them.
std::string percentageText(double fraction, std::int64_t whenNotFinite) {
  if (!std::isfinite(fraction)) return std::to_string(whenNotFinite);
  // The fraction is a Float: it is scaled as one, so 0.29 shows 29.
  const float shown = static_cast<float>(fraction) * 100.0f;
  constexpr float kLimit = 9223372036854775808.0f;  // 2^63
  if (shown >= kLimit) return std::to_string(std::numeric_limits<std::int64_t>::max());
  if (shown <= -kLimit) return std::to_string(std::numeric_limits<std::int64_t>::min());
  return std::to_string(static_cast<std::int64_t>(std::trunc(shown)));
}

}  // namespace

void DisplaysViewController::addControlSettingsSection(PaneGrid& build, Display& display) {
  auto& grid = *build.grid;
  double& height = build.height;
  const std::int64_t tag = display.tagNumber;
  auto self = shared_from_this();
  const auto ddc = ddcController(display);
  const bool disableDDC = display.prefsBool(PrefKey::disableDDC);
  auto available = [&](Control control) {
    return ddc && !ddc->prefsBool(PrefKey::ddcControlIsUnavailable, control);
  };
  // The whole per-controller key of a setting of the DDC controller.
  auto controllerKey = [&](PrefKey key, Control control) { return prefsKey(key, ddc->prefsKey(control)); };
  auto disclosure = [&](const std::string& title, PrefKey key) {
    GUI::addDisclosureRow(height, build.sections, grid,
                          {.title = title, .key = key, .tag = tag, .action = "toggleDisplayPreference:"});
    return display.prefsBool(key);
  };
  auto close = [&] { GUI::closeSection(height, build.sections, grid); };
  auto composite = [&] { return CompositeRow(tag, self); };
  // A per-device integer as its field shows it: the stored one, else the default.
  auto deviceInt = [&](PrefKey key, std::int64_t fallback) {
    return std::to_string(display.prefsExists(key) ? display.prefsInteger(key) : fallback);
  };
  auto deviceField = [&](CompositeRow& row, PrefKey key, std::int64_t fallback, double width) {
    row.field(deviceInt(key, fallback), std::string(rawValue(key)), "displaySaveInt:", width);
  };
  // A per-controller integer field: identifier = the whole key.
  auto controllerField = [&](CompositeRow& row, PrefKey key, Control control, std::int64_t fallback, double width) {
    const std::string whole = controllerKey(key, control);
    const std::string shown = std::to_string(prefs().objectExists(whole) ? prefs().integerForKey(whole) : fallback);
    row.field(shown, whole, "controlSaveInt:", width);
  };
  auto radio = [&](const std::string& label, const std::string& title, PrefKey key, std::int64_t value,
                   std::optional<std::string> help, double helpHeight) {
    height += GUI::addRadioRow(grid, {.label = label,
                                      .title = title,
                                      .helpText = std::move(help),
                                      .helpRowHeight = helpHeight,
                                      .state = display.prefsInteger(key) == value,
                                      .key = key,
                                      .tag = paneControlTag(tag, value).value_or(tag),
                                      .action = "radioButtonDisplay:",
                                      .small = true});
  };

  // Step 1: DDC on or off, and whether it came up.
  bool ddcSections = false;
  if (display.isNonAppleRealDisplay) {
    height += GUI::addCheckboxRow(
        grid, {.label = "Hardware control:",
               .title = "Enable DDC control",
               .helpText = "DDC allows for hardware backlight, display volume control and other features. Requires "
                           "compatible external display and connection.",
               .helpRowHeight = kHelp2,
               .key = PrefKey::disableDDC,
               .inverted = true,
               .tag = tag,
               .action = "toggleDisplayPreferenceWithSetupControllers:"});
    if (!disableDDC && !ddc)
      height += GUI::addTextRow(grid, {.text = "⚠️ Unable to enable DDC due to display or connection issues.",
                                       .small = true});
    ddcSections = !disableDDC && ddc;
  }

  if (ddcSections) {
    // Step 2: communication.
    if (disclosure("Show DDC communication settings", PrefKey::ddcShowCustomSettings)) {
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
        deviceField(row, PrefKey::ddcWriteNumOfCycles, 2, 35);
        row.text(" time(s), with a delay of ", 130);
        deviceField(row, PrefKey::ddcWriteSleepMilliseconds, 10, 45);
        row.text("  milliseconds", 100);
        height += row.addTo(grid, "DDC communication:");
      }
      {
        auto row = composite();
        row.text("Try again on failure", 110);
        deviceField(row, PrefKey::ddcRetryNumOfAttempts, 4, 35);
        row.text(" more times after waiting for", 160);
        deviceField(row, PrefKey::ddcRetrySleepMilliseconds, 5, 45);
        row.text("  milliseconds", 100);
        height += row.addTo(grid, "");
      }
      {
        auto row = composite();
        row.text("Wait", 30);
        deviceField(row, PrefKey::ddcReadSleepMilliseconds, 10, 45);
        row.text("  milliseconds for the display's response on read", 300);
        height += row.addTo(grid, "");
      }
      close();
    }

    // Step 3: each control's range, skew, inversion, neutral value and codes.
    if (disclosure("Show DDC control settings", PrefKey::ddcShowCustomControlSettings)) {
      for (Control control : perControlDDCList()) {
        const std::string unavailableKey = controllerKey(PrefKey::ddcControlIsUnavailable, control);
        height += GUI::addCheckboxRow(grid, {.label = ddcControlLabel(control),
                                             .title = "Supported by the display",
                                             .state = !prefs().boolForKey(unavailableKey),
                                             .key = PrefKey::ddcControlIsUnavailable,
                                             .item = ddc->prefsKey(control),
                                             .itemInIdentifier = true,
                                             .inverted = true,
                                             .tag = tag,
                                             .action = "controlTogglePreference:",
                                             .small = true});
        if (control == Control::mute) {
          auto row = composite();
          row.text("ON value is", 70);
          controllerField(row, PrefKey::ddcControlLowValue, control, 1, 30);
          row.text(", OFF value is", 80);
          controllerField(row, PrefKey::ddcControlHighValue, control, 2, 30);
          row.text(" (default is 1 and 2)", 200);
          height += row.addTo(grid, "");
        } else if (isInDDCControlList(control)) {
          {
            auto row = composite();
            row.text("Use DDC value range", 120);
            controllerField(row, PrefKey::ddcControlLowValue, control, 0, 50);
            row.text("-", 15);
            controllerField(row, PrefKey::ddcControlHighValue, control, 100, 50);
            row.text(" (low - high, default is 0-100)", 200);
            height += row.addTo(grid, "");
          }
          {
            const std::string skewKey = controllerKey(PrefKey::ddcControlSkew, control);
            auto slider = platform::Slider::make(static_cast<double>(prefs().integerForKey(skewKey)), -10, 10, self,
                                                 "controlSaveIntSlider:");
            slider->setFrameSize({150, 18});
            slider->numberOfTickMarks = 3;
            slider->allowsTickMarkValuesOnly = false;
            slider->identifier = skewKey;
            slider->tag = tag;
            auto row = composite();
            row.text("DDC mapping skew (gamma):", 180);
            row.view(slider, 150);
            height += row.addTo(grid, "");
          }
          const std::string invertedKey = controllerKey(PrefKey::ddcControlIsInvertedScale, control);
          height += GUI::addCheckboxRow(grid, {.title = "Invert value scale",
                                               .state = prefs().boolForKey(invertedKey),
                                               .key = PrefKey::ddcControlIsInvertedScale,
                                               .item = ddc->prefsKey(control),
                                               .itemInIdentifier = true,
                                               .tag = tag,
                                               .action = "controlTogglePreference:",
                                               .small = true});
          {
            const auto neutral = ddc->recordOf(control).neutralValue;
            auto row = composite();
            row.text("Default/neutral scale value is", 160);
            row.field(!neutral ? "100" : percentageText(*neutral, 100),
                      controllerKey(PrefKey::scaleNeutralValue, control), "controlSavePercentageFloatWithDDCSetup:",
                      35);
            row.text(" %", 50);
            height += row.addTo(grid, "");
          }
        } else if (control == Control::hardwareBacklight) {
          {
            auto row = composite();
            row.text("ON value is", 70);
            controllerField(row, PrefKey::ddcControlLowValue, control, 1, 30);
            row.text(", OFF value is", 80);
            controllerField(row, PrefKey::ddcControlHighValue, control, 4, 30);
            row.text(" (default is 1 and 4)", 200);
            height += row.addTo(grid, "");
          }
          auto row = composite();
          row.text("Wait", 30);
          deviceField(row, PrefKey::ddcBacklightCoolOffMilliseconds, 2000, 45);
          row.text("  milliseconds between backlight state change operations", 320);
          height += row.addTo(grid, "");
        } else if (control == Control::hardwarePower) {
          auto row = composite();
          row.text("OFF value is", 70);
          controllerField(row, PrefKey::ddcControlHighValue, control, 5, 30);
          row.text(" (default is 5)", 200);
          height += row.addTo(grid, "");
        }
        // The codes: the stored list, else the control's default code.
        const std::string codesKey = controllerKey(PrefKey::ddcControlCodeList, control);
        std::string codes;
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
        height += row.addTo(grid, "");
      }
      close();
    }

    // Step 4: the input list.
    if (available(Control::hardwareInputSource) &&
        disclosure("Show DDC input source settings", PrefKey::ddcShowCustomInputSourceSettings)) {
      addInputSourceRows(build, display, *ddc);
      close();
    }

    // Step 5: audio.
    if (available(Control::volume) && disclosure("Show DDC audio settings", PrefKey::ddcShowCustomAudioSettings)) {
      {
        auto refresh = std::make_shared<platform::Button>();
        refresh->isBordered = false;
        refresh->buttonType = platform::ButtonType::momentaryChange;
        refresh->image = GUI::symbolImage("arrow.clockwise.circle");
        refresh->alternateImage = GUI::symbolImage("arrow.clockwise.circle.fill");
        refresh->imageScaling = platform::ImageScaling::proportionallyUpOrDown;
        refresh->setFrameSize({16, 16});
        refresh->tag = tag;
        refresh->setTarget(self);
        refresh->action = "audioDeviceNameOverrideCurrent:";
        auto row = composite();
        row.field(display.prefsString(PrefKey::audioDeviceNameOverride).value_or(""),
                  std::string(rawValue(PrefKey::audioDeviceNameOverride)), "displaySaveString:", 200);
        row.view(refresh, 16, 1, 4);
        height += row.addTo(grid, "Matching audio device name:");
      }
      height += GUI::addHelpTextRow(grid,
                                    "If keyboard control is set to the display that matches the current audio device "
                                    "name, this value will be used for audio device matching instead of the display name.",
                                    kHelp2);
      height += GUI::addCheckboxRow(grid, {.label = "OSD:",
                                           .title = "Hide macOS volume OSD on keyboard control",
                                           .helpText = "Hides the macOS volume OSD if the device has audio controls "
                                                       "managed by the app. Useful for displays which has their own "
                                                       "volume OSD that cannot be disabled.",
                                           .helpRowHeight = kHelp2,
                                           .key = PrefKey::disableVolumeOSD,
                                           .tag = tag,
                                           .action = "toggleDisplayPreference:",
                                           .small = true});
      if (available(Control::mute)) {
        struct Choice {
          std::int64_t value;
          const char* title;
        };
        auto group = [&](const std::string& label, PrefKey key, std::initializer_list<Choice> choices) {
          bool first = true;
          for (const auto& choice : choices) {
            radio(first ? label : "", choice.title, key, choice.value, std::nullopt, kHelp1);
            first = false;
          }
        };
        group("Mute method:", PrefKey::ddcMethodForMute,
              {{0, "Set volume level to lowest setting first, then issue mute command"},
               {2, "Issue mute command first, then set volume level to lowest setting"},
               {1, "Set audio volume to lowest setting only"},
               {3, "Issue mute command only"}});
        group("Unmute method:", PrefKey::ddcMethodForUnmute,
              {{0, "Issue unmute command first, then set volume level"},
               {2, "Set volume level first, then issue unmute command"},
               {1, "Set audio volume level only"},
               {3, "Unmute only (except for volume change induced unmute, when set volume as well)"}});
        group("When volume reaches 0%:", PrefKey::ddcMethodZeroVolume,
              {{0, "Use mute/unmute methods"}, {1, "Set volume to lowest setting"}});
      }
      close();
    }

    // Step 6: DDC hardware brightness, and in HDR.
    if (available(Control::hardwareBrightness)) {
      height += GUI::addCheckboxRow(grid, {.title = "Enable hardware brightness control",
                                           .helpText = "Let the application control display hardware backlight.",
                                           .key = PrefKey::disableHardwareBrightness,
                                           .inverted = true,
                                           .tag = tag,
                                           .action = "toggleDisplayPreferenceWithSetupControllers:"});
      if (!display.prefsBool(PrefKey::disableHardwareBrightness) && display.hasHDR)
        height += GUI::addCheckboxRow(
            grid, {.title = "Allow DDC hardware brightness control in HDR mode",
                   .helpText = "Some displays do not support DDC brightness control in HDR mode. Enabling this for "
                               "compatible displays allows brightness control while preserving unclipped HDR content.",
                   .helpRowHeight = kHelp2,
                   .key = PrefKey::forceDDCBrightnessWithHDR,
                   .tag = tag,
                   .action = "toggleDisplayPreferenceWithSetupControllers:"});
    }
  }

  // Step 7: Apple hardware brightness.
  if (display.isAppleCapable)
    height += GUI::addCheckboxRow(grid, {.label = display.isNonAppleRealDisplay ? "" : "Hardware control:",
                                         .title = "Enable brightness control (Apple hardware)",
                                         .helpText = "Let the application control display hardware backlight.",
                                         .key = PrefKey::disableHardwareBrightness,
                                         .inverted = true,
                                         .tag = tag,
                                         .action = "toggleDisplayPreferenceWithSetupControllers:"});

  // Step 8: software adjustments.
  height += GUI::addCheckboxRow(
      grid, {.label = "Video and audio control settings:",
             .title = "Enable software-based video adjustments",
             .helpText = "Software control allows dimming even without hardware support provides various other video "
                         "adjustments. Required for combined brightness and XDR/HDR upscaling.",
             .helpRowHeight = kHelp2,
             .key = PrefKey::disableSoftwareAdjustments,
             .inverted = true,
             .tag = tag,
             .action = "toggleDisplayPreferenceWithSetupControllers:"});

  // Step 9: combined brightness, where hardware brightness is possible.
  const bool disableSoftware = display.prefsBool(PrefKey::disableSoftwareAdjustments);
  const bool hardwareBrightnessPossible =
      display.isAppleCapable ||
      (display.isNonAppleRealDisplay && !disableDDC && available(Control::hardwareBrightness));
  if (hardwareBrightnessPossible && !disableSoftware && !display.prefsBool(PrefKey::disableHardwareBrightness))
    height += GUI::addCheckboxRow(grid, {.title = "Combined brightness",
                                         .helpText = "Combine hardware brightness control, software dimming and "
                                                     "XDR/HDR upscaling into one unified brightness control.",
                                         .helpRowHeight = kHelp2,
                                         .key = PrefKey::disableCombinedBrightness,
                                         .inverted = true,
                                         .tag = tag,
                                         .action = "toggleDisplayPreferenceWithSetupControllers:"});

  // Step 10: dimming on screensaver.
  const bool dimsOnScreenSaver = display.prefsBool(PrefKey::isDimBrightnessOnScreenSaver);
  if (display.controller.contains(Control::hardwareBrightness) ||
      display.controller.contains(Control::softwareBrightness)) {
    height += GUI::addCheckboxRow(grid, {.title = "Dim display brightness on screensaver...",
                                         .key = PrefKey::isDimBrightnessOnScreenSaver,
                                         .tag = tag,
                                         .action = "toggleDisplayPreference:"});
    if (dimsOnScreenSaver) {
      const auto stored = prefs().object(display.prefsKey(PrefKey::dimBrightnessOnScreenSaverTo));
      const auto fraction = stored ? stored->numberAsDouble() : std::nullopt;
      auto row = CompositeRow(tag, self, 20, CompositeRow::PieceFont::normal);
      row.text("... to", 35);
      row.field(stored ? percentageText(fraction.value_or(0), 50) : "50",
                std::string(rawValue(PrefKey::dimBrightnessOnScreenSaverTo)), "displaySavePercentageFloat:", 40);
      row.text("% in terms of the actual brightness method", 350);
      height += row.addTo(grid, "");
      height += GUI::addHelpTextRow(grid,
                                    "Screen brightness is changed to a desired level (when originally higher) upon "
                                    "screensaver start. When the display is set as main the lower limit is 30% for "
                                    "combined or software brightness, 10% for Apple hardware brightness, 0% for DDC "
                                    "hardware brightness.",
                                    kHelp3);
    } else {
      height += GUI::addHelpTextRow(
          grid, "Screen brightness is changed to a desired level (when originally higher) upon screensaver start.",
          kHelp1);
    }
  }

  // The upscale peak calibration of a display with a colour controller.
  if (colorController(display)) addCalibrationRows(build, display);

  // Step 11: the advanced options.
  if (!disclosure("Show advanced control settings", PrefKey::showAdvancedControlSettings)) return;
  auto option = [&](const std::string& title, PrefKey key, bool inverted, const std::string& action,
                    const std::string& help, double helpHeight) {
    height += GUI::addCheckboxRow(grid, {.title = title,
                                         .helpText = help,
                                         .helpRowHeight = helpHeight,
                                         .key = key,
                                         .inverted = inverted,
                                         .tag = tag,
                                         .action = action,
                                         .small = true});
  };
  const std::string setup = "toggleDisplayPreferenceWithSetupControllers:";
  if (display.isAppleCapable || display.isAppleMade || display.prefsBool(PrefKey::forceAsThirdParty))
    option("Treat as generic third-party (non-Apple) display", PrefKey::forceAsThirdParty, false, setup,
           "Treat this display (identified as Apple-made) as generic and allow DDC control to be enabled. Might cause "
           "permanent issues on some older Apple displays!",
           kHelp2);
  if (!disableSoftware && display.isVirtual && !display.isDummy)
    option("Force support for color table manipulation", PrefKey::forceColorManipulation, false, setup,
           "Useful for DisplayLink attached monitors using driver version v1.7.0 and up with color-temperature "
           "support enabled.",
           kHelp2);
  if (!disableSoftware && display.isColorTableCapable &&
      !prefs().boolForKey(prefsKey(PrefKey::disableColorManipulationForAllDisplays)))
    option("Enable color table manipulation", PrefKey::disableColorManipulation, true, setup,
           "This allows advanced dimming, color adjustments and other features like XDR/HDR upscaling. Note: color "
           "table changes clip HDR content when in active use.",
           kHelp2);
  if (display.isNonAppleRealDisplay && !disableDDC && available(Control::hardwareContrast) &&
      display.isColorManipulationAllowed())
    option("Prefer software contrast control", PrefKey::preferSoftwareContrastControl, false,
           "toggleDisplayPreferenceWithMenuUpdate:",
           "Prefer software over hardware (DDC) for contrast control via main slider and keyboard.", kHelp1);
  option("Smooth transitions", PrefKey::disableVideoControlSmoothing, true, setup,
         "Disabling this allows more direct video adjustments by removing graceful transition smoothing. Also reduces "
         "the number of operations for DDC control.",
         kHelp2);
  if (available(Control::hardwareBacklight) && !dimsOnScreenSaver)
    option("Turn off (non-main) display backlight on screen saver", PrefKey::ddcBacklightOffWhenScreenSaverNonMain,
           false, "toggleDisplayPreference:",
           "Activated only when the display is not set as main so it does not interfere with the lock screen. Most "
           "displays do not support turning the backlight off or back on via DDC.",
           kHelp2);
  if (combinedController(display) && available(Control::hardwareBrightness) && available(Control::hardwareBacklight) &&
      !display.prefsBool(PrefKey::disableCombinedBrightness))
    option("Turn off display backlight when combined brightness is set to zero",
           PrefKey::ddcBacklightOffWhenCombinedDimmedToZero, false, "toggleDisplayPreference:",
           "Works with combined brightness and DDC hardware control. Most displays do not support turning the "
           "backlight off or back on via DDC.",
           kHelp2);
  close();
}

}  // namespace orvane
