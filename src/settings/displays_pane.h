// The Displays pane: a strip at the top with a button for every display and
// every virtual display (the device selector), and below it the grid of the
// settings of the one device selected in the strip. The strip and the grid
// are rebuilt whole after every change.
//
// The pane's work is spread over several files, one per group of sections
// and handlers: the frame and the strip (displays_pane.cpp), the information
// and general section (displays_pane_information.cpp), EDID retrieval and
// export (displays_pane_edid.cpp), the toggle and choice handlers
// (displays_pane_toggles.cpp), the value handlers (displays_pane_values.cpp),
// the configuration override section (displays_pane_overrides.cpp), its
// handlers and banner (displays_pane_override_actions.cpp) and the custom
// EDID override (displays_pane_custom_edid.cpp). The control settings section
// is in displays_pane_controls.cpp, the DDC input source list in
// displays_pane_inputs.cpp and the upscale peak calibration in
// displays_pane_calibration.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/control.h"
#include "base/pref_key.h"
#include "controls/ddc.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/text_field.h"
#include "settings/pane_bindings.h"
#include "settings/pane_view_controller.h"

namespace orvane {

class Device;
class Display;

class DisplaysViewController : public PaneViewController {
 public:
  // The strip: an entry is 120 wide on a pitch of 124 points, after a
  // 44-point lead and before a 40-point tail; the strip is 78 high.
  static constexpr double kStripLead = 44;
  static constexpr double kStripPitch = 124;
  static constexpr double kStripTail = 40;
  static constexpr double kStripHeight = 78;
  // A chevron click scrolls the strip by this much, animated over this long.
  static constexpr double kStripScrollStep = 120;
  static constexpr double kStripScrollDuration = 0.25;

  DisplaysViewController();
  std::string kind() const override { return "displaysViewController"; }

  // Outlets of the strip (the grid's scroll view and document are the pane's own).
  std::shared_ptr<platform::ScrollView> deviceSelectorScrollerView;
  std::shared_ptr<platform::View> deviceSelectorScrolledView;
  // The tag number of the device whose settings are shown (-1 matches none,
  // so the first build selects the strip's first entry). Kept in memory only.
  std::int64_t selectedDeviceNumber = -1;
  // The custom resolution fields of the override section, by display ID.
  std::map<std::uint32_t, std::shared_ptr<platform::TextField>> addManualResolutionWidth;
  std::map<std::uint32_t, std::shared_ptr<platform::TextField>> addManualResolutionHeight;
  // The banner over the pane while override changes wait to be applied.
  std::shared_ptr<platform::Box> overrideWarning;
  // True while an apply of the override configuration runs (one at a time):
  // the override controls and the banner's buttons are disabled meanwhile.
  bool isApplyingOverrides = false;
  // The strip's chevrons.
  std::shared_ptr<platform::Button> scrollLeftButton;
  std::shared_ptr<platform::Button> scrollRightButton;
  // The upscale-peak calibration: the display under calibration and what it restores.
  std::optional<std::uint32_t> calibratingDisplayId;
  bool isCalibrationDefaultEnvironment = true;
  std::optional<bool> calibrationRestoreNightShiftState;
  std::optional<bool> calibrationRestoreTrueToneState;
  std::map<Control, float> calibrationRestoreColorSettings;
  std::optional<float> calibrationValue;

  // Refills the strip and rebuilds the grid for the selected device; nothing
  // while the view or an outlet is missing. A rebuild asked for while one
  // runs (a field that commits when the rebuild ends its editing, a
  // calibration the rebuild ends) is not nested: it runs once, from the top,
  // when the running one has finished.
  void rebuildPane() override;

  // The sections of the grid; each adds its rows and their heights to `build`.
  virtual void addInformationSection(PaneGrid& build, Display& display);
  virtual void addConfigurationOverrideSection(PaneGrid& build, Display& display);
  virtual void addControlSettingsSection(PaneGrid& build, Display& display);
  // Inside the control settings: the rows of the open DDC input source
  // section, and the upscale peak calibration of a display with a colour controller.
  virtual void addInputSourceRows(PaneGrid& build, Display& display, DDC& ddc);
  virtual void addCalibrationRows(PaneGrid& build, Display& display);
  // Places or removes the banner over the pane's view; the height it occupies (0 when none).
  virtual double addApplyChangesBanner();
  // A text row of EDID bytes in the view the app-wide `formatKey` chooses,
  // and the pop-up that chooses it; the height they add.
  virtual double addEDIDDataRows(platform::GridView& grid, const std::string& text, const std::string& label,
                                 PrefKey formatKey);
  // Scrolls the strip by `delta` points (kept within the strip), animated.
  virtual void scrollDeviceSelectorBy(double delta);

  // Toggle and choice handlers.
  void radioButton(platform::Object* sender);
  void popUpButton(platform::Object* sender);
  void toggleDisplayPreferenceWithSetupControllers(platform::Object* sender);
  void toggleDisplayAppPreferenceWithSetupControllers(platform::Object* sender);
  void toggleDevicePreference(platform::Object* sender);
  void toggleDisplayPreference(platform::Object* sender);
  void toggleDevicePreferenceWithMenuUpdate(platform::Object* sender);
  void toggleDisplayPreferenceWithMenuUpdate(platform::Object* sender);
  void radioButtonDisplay(platform::Object* sender);
  // Override editing.
  void overrideTogglePreference(platform::Object* sender);
  void overrideRadioButton(platform::Object* sender);
  void overrideSaveInt(platform::Object* sender);
  void overrideSaveString(platform::Object* sender);
  void overrideAddResolution(platform::Object* sender);
  void overrideRemoveResolution(platform::Object* sender);
  // EDID retrieval and export.
  void retrieveEDID(platform::Object* sender);
  void saveEDID(platform::Object* sender);
  // Custom EDID override.
  void uploadCustomEDID(platform::Object* sender);
  void uploadCustomEDIDbase64(platform::Object* sender);
  void deleteCustomEDID(platform::Object* sender);
  void saveCustomEDID(platform::Object* sender);
  // The override banner.
  void applyOverrides(platform::Object* sender);
  void cancelOverrides(platform::Object* sender);
  void dismissBanner(platform::Object* sender);
  void activateOverride(platform::Object* sender);
  // Opens the platform maker's page on System Integrity Protection in the browser.
  void openCSRInfo(platform::Object* sender);
  // Value handlers.
  void controlTogglePreference(platform::Object* sender);
  void controlTogglePreferenceWithoutSetup(platform::Object* sender);
  void controlSaveInt(platform::Object* sender);
  void controlSavePercentageFloatWithDDCSetup(platform::Object* sender);
  void controlSaveIntSlider(platform::Object* sender);
  void controlSaveCustomDDCCommands(platform::Object* sender);
  void displaySaveInt(platform::Object* sender);
  void displaySaveIntWithMenuUpdate(platform::Object* sender);
  void displaySavePercentageFloat(platform::Object* sender);
  void displaySaveString(platform::Object* sender);
  void displaySaveStringWithMenuUpdate(platform::Object* sender);
  void audioDeviceNameOverrideCurrent(platform::Object* sender);
  // DDC input source list.
  void resetDdcInputSources(platform::Object* sender);
  void hideAllDdcInputSources(platform::Object* sender);
  void selectDdcInputIcon(platform::Object* sender);
  void savetDdcInputDescription(platform::Object* sender);
  void selectDdcDdcInputVisibility(platform::Object* sender);
  // Upscale peak calibration; doneCalibrate with no sender ends a running one
  // (as cancelled when calibrationValue is empty).
  void startCalibrate(platform::Object* sender);
  void doneCalibrate(platform::Object* sender);
  void autoCalibrate(platform::Object* sender);
  void cancelCalibrate(platform::Object* sender);
  void calibrationSliderCallback(platform::Object* sender);
  void toggleCalibrationDefaultEnvironment(platform::Object* sender);
  // The status menu's on/off switch behaviour of a display.
  void displayOnOffFunction(platform::Object* sender);

  // The strip's own actions: show the device of the sender's tag; scroll by
  // the sender's tag (-1 or 1) times the scroll step.
  void selectDevice(platform::Object* sender);
  void scrollDeviceSelector(platform::Object* sender);

  const ActionTable& actionTable() const override;

 protected:
  // The strip's decoration and chevrons, built once when the view loads.
  void preparePane() override;

 private:
  // One rebuild, from the top.
  void rebuildOnce();
  // The devices of the strip, in strip order.
  std::vector<std::shared_ptr<Device>> stripList() const;
  // Adds the strip entry of `device` at `x` to `content`.
  void addStripEntry(platform::View& content, const std::shared_ptr<Device>& device, double x);
  // The rows of the shown device.
  void addDeviceRows(PaneGrid& build);
  // The rows of a dummy without a live virtual display.
  void addDisconnectedDummyRows(PaneGrid& build, const Device& dummy);
  // `radioButton:` and `popUpButton:`: the sender's tag, or its selected
  // item's, stored at its identifier; then a rebuild.
  enum class IntSource { tag, selectedItem };
  void saveIntFromSender(platform::Object* sender, IntSource source);
  // The shared body of the Bool toggles: the device found among the displays
  // (mementos excluded), among every device, or not needed; the key per
  // device or the identifier itself.
  enum class Lookup { none, display, anyDevice };
  enum class KeyForm { perDevice, identifier };
  void toggle(platform::Object* sender, Lookup lookup, KeyForm keyForm, FollowUp followUp);
  // The shared body of the input list edits: the effective list of the
  // sender's display saved with `change` applied to the input the sender's
  // tag names (or to every input), then the panes and the menu rebuilt.
  struct InputEdit {
    std::function<void(DDC::InputSource&)> change;
    bool allInputs = false;
  };
  void editInputSources(platform::Object* sender, const InputEdit& edit);
  // The Displays pane, the Keyboard pane (its input shortcuts) and the status menu.
  void rebuildInputSourcePanes();

  bool rebuilding_ = false;
  bool rebuildAgain_ = false;
};

}  // namespace orvane
