// Upscale peak calibration: the user finds by eye the largest software
// brightness a display can show as extended brightness. The pane puts the
// display into a neutral state (brightness at 1.0 and, in a neutral
// environment, colour adjustments at neutral with Night Shift and True Tone
// off), shows a trial peak the user moves, and at the end stores the chosen
// value as the display's upscale peak override and restores what it changed.
// One calibration runs at a time; its state lives in the pane controller.
#include <algorithm>
#include <cstdio>

#include "base/prefs.h"
#include "controls/blue_light.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/graphics/screens.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/stack_view.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_composite.h"
#include "settings/displays_pane_rows.h"
#include "ui/controller_slider.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_sections.h"

namespace orvane {
namespace {

// The calibration slider's range: from 1.0 to the larger of this and twice the automatic peak.
constexpr float kCalibrationSliderMinimum = 1.0f;
constexpr float kCalibrationSliderLeastMaximum = 4.0f;

// Sets a control of the controller and moves its slider to the new value.
void setAndShow(Controller& controller, Control control, float value) {
  controller.setValue(control, ControlInput(value));
  if (auto slider = controller.recordOf(control).slider) slider->refresh();
}

// Formats with two decimals, so 1.5 shows "1.50"; snprintf cuts off any text longer than the
// buffer instead of writing past it.
std::string peakText(float peak) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(peak));
  return text;
}

}  // namespace

// Always adds the disclosure row. When it is open, the rows depend on whether this display is the
// one being calibrated: if not, a summary of the current peak, the environment checkbox and a
// Start button; if so, the trial slider, help text and the Automatic, Done and Cancel buttons.
// Each rebuildPane call during a calibration comes back here to redraw the slider.
void DisplaysViewController::addCalibrationRows(PaneGrid& build, Display& display) {
  auto& grid = *build.grid;
  const std::int64_t tag = display.tagNumber;
  auto self = shared_from_this();
  GUI::addDisclosureRow(build.height, build.sections, grid,
                        {.title = "Show upscale peak calibration",
                         .key = PrefKey::showUpscalePeakCalibration,
                         .tag = tag,
                         .action = "toggleDisplayPreference:"});
  // A collapsed disclosure adds nothing more and does not reach closeSection.
  if (!display.prefsBool(PrefKey::showUpscalePeakCalibration)) return;
  auto color = colorController(display);

  // True both when no calibration runs and when a different display is being calibrated; both
  // cases get the summary rows.
  if (calibratingDisplayId != display.identifier) {
    // Only an override above 1.0 is reported as calibrated; any other stored value is shown as
    // automatic.
    const bool calibrated = display.prefsFloat(PrefKey::upscalePeakOverride) > 1.0f;
    build.height += GUI::addTextRow(
        grid, {.label = "Upscale peak:",
               .text = peakText(color ? color->upscalePeak(false) : 1.0f) + (calibrated ? " (calibrated)" : " (automatic)"),
               .small = true});
    build.height += GUI::addCheckboxRow(grid, {.title = "Calibrate in a neutral environment",
                                               .state = isCalibrationDefaultEnvironment,
                                               .identifier = "calibrationDefaultEnvironment",
                                               .action = "toggleCalibrationDefaultEnvironment:",
                                               .small = true});
    auto start = smallPaneButton("Start Calibration", "startCalibrate:", tag, self);
    // One calibration at a time: a second start would overwrite what the first restores.
    start->isEnabled = !calibratingDisplayId;
    build.height += addButtonRow(grid, start, 16);
  } else {
    const float automatic = color ? color->upscalePeak(true) : 1.0f;
    // For example, an automatic peak of 1.6 gives max(4.0, 3.2) = 4.0, and one of 2.5 gives 5.0,
    // so the slider always reaches at least twice the automatic peak.
    const float maximum = std::max(kCalibrationSliderLeastMaximum, 2 * automatic);
    // calibrationValue survives rebuilds, so a moved slider or a press of Automatic keeps its
    // position; before either, the slider starts at the current peak.
    const float shown = calibrationValue.value_or(color ? color->upscalePeak(false) : 1.0f);
    auto slider = platform::Slider::make(shown, kCalibrationSliderMinimum, maximum, self, "calibrationSliderCallback:");
    // Continuous, so calibrationSliderCallback runs on every movement and the display follows the
    // knob live.
    slider->isContinuous = true;
    slider->setFrameSize({300, 18});
    slider->identifier = std::string(rawValue(PrefKey::upscalePeakOverride));
    slider->tag = tag;
    auto row = CompositeRow(tag, self);
    row.view(slider, 300);
    build.height += row.addTo(grid, "Upscale peak:");
    build.height += GUI::addHelpTextRow(
        grid, "Raise the peak until a white area stops getting brighter, then press Done.", 16);
    auto buttons = platform::StackView::withViews({smallPaneButton("Automatic", "autoCalibrate:", tag, self),
                                                   smallPaneButton("Done", "doneCalibrate:", tag, self),
                                                   smallPaneButton("Cancel", "cancelCalibrate:", tag, self)});
    buttons->orientation = platform::UserInterfaceOrientation::horizontal;
    buttons->layoutSubtreeIfNeeded();
    build.height += GUI::addViewRow(grid, "", buttons, true, 0, 18);
  }
  GUI::closeSection(build.height, build.sections, grid);
}

void DisplaysViewController::startCalibrate(platform::Object* sender) {
  // A second start would overwrite the saved colours, Night Shift and True Tone of the running one.
  if (calibratingDisplayId) return;
  auto* control = dynamic_cast<platform::View*>(sender);
  auto display = control ? displayWithTag(control->tag) : nullptr;
  if (!display) return;
  // Gives a white, light-appearance backdrop for the calibration; doneCalibrate resets both.
  if (scrollerView) {
    scrollerView->backgroundColor = platform::Color::white();
    scrollerView->appearance = platform::AppearanceName::aqua;
  }
  calibratingDisplayId = display->identifier;
  if (auto combined = combinedController(*display)) setAndShow(*combined, Control::combinedBrightness, 1.0f);
  auto color = colorController(*display);
  if (color) setAndShow(*color, Control::softwareBrightness, 1.0f);

  if (isCalibrationDefaultEnvironment) {
    calibrationRestoreColorSettings.clear();
    if (color) {
      // Runs after softwareBrightness was set to 1.0, so if that control is in the list it is
      // saved as 1.0; doneCalibrate skips it on restore. Controls without a float value are left
      // out, so the restore never touches them.
      for (Control c : Color::controlList()) {
        auto value = color->getValue(c);
        if (const float* number = value ? std::get_if<float>(&*value) : nullptr)
          calibrationRestoreColorSettings[c] = *number;
        else
          calibrationRestoreColorSettings.erase(c);
      }
      // Each control goes to its neutral value, or is cleared when it has none.
      for (Control c : Color::controlList()) {
        if (auto neutral = color->recordOf(c).neutralValue)
          color->setValue(c, ControlInput(*neutral));
        else
          color->setValue(c, std::nullopt);
      }
      color->resetColorTable(true);
      // Stays set for the whole calibration; only doneCalibrate clears it and refreshes the
      // controller.
      color->disregardMinMaxValues = true;
    }
    // Night Shift is saved as off when it is unsupported or its status cannot be read, but it is
    // switched off in every case.
    bool nightShiftOn = false;
    if (platform::BlueLightClient::supportsBlueLightReduction()) {
      platform::BlueLightStatus status;
      if (blueLightClient().getBlueLightStatus(status)) nightShiftOn = status.enabled();
    }
    calibrationRestoreNightShiftState = nightShiftOn;
    BlueLight::nightShift(0);
    auto& trueTone = trueToneClient();
    // True Tone counts as on only when it is both supported and enabled.
    calibrationRestoreTrueToneState = trueTone.supported() && trueTone.enabled();
    if (trueTone.supported()) trueTone.setEnabled(false);
  }
  rebuildPane();

  // The window comes to the calibrated display, centred on its visible frame.
  auto* window = view() ? view()->window() : nullptr;
  auto screen = platform::screenForDisplay(display->identifier);
  if (!window || !screen) return;
  auto current = window->screen();
  // The window moves only if it and the target screen exist and it is not already on that display.
  if (current && current->displayID == screen->displayID) return;
  const platform::Rect visible = screen->visibleFrame;
  const platform::Size size = window->frame().size;
  // For example, a visible frame at (0, 0) of 1920×1050 and an 800×600 window give an origin of
  // (560, 225).
  window->setFrameOrigin({visible.minX() + visible.size.width / 2 - size.width / 2,
                          visible.minY() + visible.size.height / 2 - size.height / 2});
}

// Keeps the value for rebuilds and applies it at once as software brightness, without a
// transition. The value is recorded even when the display or its colour controller can no longer
// be found.
void DisplaysViewController::calibrationSliderCallback(platform::Object* sender) {
  auto* slider = dynamic_cast<platform::Slider*>(sender);
  if (!slider) return;
  calibrationValue = slider->floatValue();
  auto display = calibratingDisplayId ? displayWithID(*calibratingDisplayId) : nullptr;
  if (auto color = display ? colorController(*display) : nullptr)
    color->setValue(Control::softwareBrightness, ControlInput(*calibrationValue), Controller::Transition::instant);
}

void DisplaysViewController::autoCalibrate(platform::Object*) {
  auto display = calibratingDisplayId ? displayWithID(*calibratingDisplayId) : nullptr;
  if (auto color = display ? colorController(*display) : nullptr) {
    // This sets exactly upscalePeak(true), so pressing Done next finds the values equal and
    // removes the override.
    calibrationValue = color->upscalePeak(true);
    color->setValue(Control::softwareBrightness, ControlInput(*calibrationValue), Controller::Transition::instant);
  }
  // The pane is rebuilt even without a colour controller; the slider then keeps its old position.
  rebuildPane();
}

// Ends a calibration. A held value equal to the automatic peak removes the override, so the
// display follows the automatic peak again. Any other held value is stored. Without a held value
// (after Cancel, or if the slider never moved), nothing is written. The restoring steps run in
// every case.
void DisplaysViewController::doneCalibrate(platform::Object*) {
  auto display = calibratingDisplayId ? displayWithID(*calibratingDisplayId) : nullptr;
  auto color = display ? colorController(*display) : nullptr;
  if (color) {
    if (calibrationValue) {
      const std::string key = display->prefsKey(PrefKey::upscalePeakOverride);
      // Exact float equality: only a value that matches the automatic peak exactly clears the
      // override.
      if (*calibrationValue != color->upscalePeak(true))
        prefs().set(key, static_cast<double>(*calibrationValue));
      else
        prefs().remove(key);
    }
    color->disregardMinMaxValues = false;
    color->refresh();
  }
  calibrationValue.reset();
  if (scrollerView) {
    scrollerView->appearance.reset();
    scrollerView->backgroundColor =
        platform::resolveColor(platform::NamedColor::windowBackground, platform::Application::shared()->effectiveAppearance());
  }
  // The toggle is refused while a calibration runs, so this flag still has the value
  // startCalibrate saw and the restore matches what was changed.
  if (isCalibrationDefaultEnvironment) {
    if (color) {
      setAndShow(*color, Control::softwareBrightness, 1.0f);
      if (auto combined = combinedController(*display)) setAndShow(*combined, Control::combinedBrightness, 1.0f);
      for (const auto& [control, kept] : calibrationRestoreColorSettings) {
        // Already set to 1.0 just above.
        if (control == Control::softwareBrightness) continue;
        // Skips a control whose saved value equals its neutral value, since startCalibrate already
        // left it at that neutral value.
        if (color->recordOf(control).neutralValue == kept) continue;
        color->setValue(control, ControlInput(kept));
      }
    }
    calibrationRestoreColorSettings.clear();
    // The outer test checks that a state was saved; the saved bool chooses between on and off.
    if (calibrationRestoreNightShiftState) BlueLight::nightShift(*calibrationRestoreNightShiftState ? 1 : 0);
    if (calibrationRestoreTrueToneState) BlueLight::trueTone(*calibrationRestoreTrueToneState ? 1 : 0);
    calibrationRestoreNightShiftState.reset();
    calibrationRestoreTrueToneState.reset();
  }
  // Cleared last so the rebuild shows the summary rows and Start is enabled again.
  calibratingDisplayId.reset();
  rebuildPane();
}

void DisplaysViewController::cancelCalibrate(platform::Object* sender) {
  // With the value dropped, doneCalibrate writes no override but still restores the display.
  calibrationValue.reset();
  doneCalibrate(sender);
}

void DisplaysViewController::toggleCalibrationDefaultEnvironment(platform::Object*) {
  // Refused during a calibration so startCalibrate and doneCalibrate see the same environment
  // setting.
  if (calibratingDisplayId) return;
  isCalibrationDefaultEnvironment = !isCalibrationDefaultEnvironment;
  rebuildPane();
}

}  // namespace orvane
