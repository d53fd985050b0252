// The gamma-table colour back end: adjusts a display in software by rewriting
// its red, green and blue transfer tables from the originals the system had
// (brightness, gain, gamma per channel, colour temperature, contrast), checks
// before every write that nobody else changed them, and keeps the app-wide
// colour enforcer window (a nearly transparent window that can carry an
// extended-dynamic-range layer). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "controls/controller.h"
#include "controls/pass_services.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/window.h"

namespace orvane {

class Display;

class Color : public Controller {
 public:
  static constexpr std::string_view kClassName = "Color";
  static constexpr std::size_t kTableSize = 256;

  // One channel: the table to write and the table the system had.
  struct ColorTable {
    std::vector<float> current = std::vector<float>(kTableSize, 0.0f);
    std::vector<float> original = std::vector<float>(kTableSize, 0.0f);
    float originalPeak = 0;
    float currentPeak = 0;
  };

  // A fully prepared controller for the device: its controls and sliders, the
  // original tables read and the stored values restored.
  static std::shared_ptr<Color> make(const std::shared_ptr<Device>& device);
  ~Color() override;

  // softwareBrightness, gamma, gain, rGamma, gGamma, bGamma, temperature, contrast.
  static const std::vector<Control>& controlList();

  bool isHDRUpscale = false;
  ColorTable red, green, blue;
  float colorTableOriginalPeak = 1.0f;
  std::uint32_t colorTableSampleCount = 0;
  bool wasOriginalColorTableEverUpdated = false;
  bool untouched = true;

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  const std::vector<Control>& smoothedControls() const override;
  // Computes the tables from the seeker values and writes them.
  void applySeekerValues() override;
  // Every control to its neutral value, then the system's tables back.
  bool resetToNeutral() override;
  bool stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) override;
  // The software-brightness range and marks, and the value against the tables.
  void refresh() override;

  // The largest software brightness usable with the display's EDR headroom.
  float upscalePeak(bool ignoreOverride) const;
  // Reads the system's tables into `original` and `current`.
  void readOriginalTables();
  // Whether the display's live tables still match `current`.
  bool checkIntegrity() const;
  // Writes `current`; false when nothing was written.
  bool writeTables();
  // The largest current peak over the original peak.
  float currentPeakRatio() const;
  // Gives the tables back to the system (without force only for HDR and XDR
  // displays whose tables were written).
  void resetColorTable(bool force);
  // Installs or removes the EDR layer of the enforcer window as the displays need it.
  static void updateEDREnforcement();

  // The texts of the alert shown on repeated interference.
  static constexpr const char* kInterferenceMessage = "Detected some interference...";
  static constexpr const char* kInterferenceInformation =
      "An other app repeatedly altered screen colors or brightness - this clashes with what Orvane is doing.\n\n"
      "You should exit the other app or enable `Colortable compatibiltiy mode` under Settings(⚙)/Advanced to fix "
      "this!";

 protected:
  Color() = default;

 private:
  std::shared_ptr<Display> display() const;
  struct ControlRow;
  void setUpControl(const ControlRow& row);
  bool differs(Control control) const;
};

// The first Color controller of the device's map; empty when it has none.
std::shared_ptr<Color> colorController(const Device& device);
void removeColorControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device);

// An Apple display with the XDR headroom: Apple-capable or Apple-made, and a
// screen whose potential EDR value is above 7.
bool isXDRClassDisplay(const Display& display);
// A non-Apple HDR display whose HDR mode is on.
bool isNonAppleDisplayInHDRMode(const Display& display);

// The app-wide colour enforcer window.
enum class EnforcerLayer { remove = 0, install = 1 };
std::shared_ptr<platform::Window> updateColorEnforcerWindow();
bool setColorEnforcerLayer(EnforcerLayer mode);
void placeColorEnforcerWindow(std::uint32_t displayID);
void nudgeColorEnforcerWindow();
void closeColorEnforcerWindow();
// The window, empty until created.
std::shared_ptr<platform::Window> colorEnforcerWindow();

}  // namespace orvane
