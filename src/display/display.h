// One screen known to the system: built-in panel, external monitor,
// television, AirPlay receiver, a virtual display, or one that went away and is
// remembered (a memento). Only the display-list reconciliation creates displays;
// the device list owns them. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/device.h"
#include "display/display_resolution.h"
#include "display/display_streams.h"
#include "display/i2c_services.h"
#include "platform/core/value.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/color.h"
#include "platform/widgets/window.h"

namespace orvane {

class ResolutionSlider;
class Controller;
class Color;

// Whether a mode, HDR or rotation switch leaves the protection records as they
// are (the protections' own restore) or brings them up to date.
enum class KeepProtections : bool { no, yes };

// The pieces of a mode's menu title.
struct ResolutionTitleStyle {
  bool includeRefreshAndDepth = false;
  bool includeModeNumber = false;
  bool includeDPI = false;
  bool refreshFirst = false;
  bool depthFirst = false;
};

// What saveProtections does with each protection record.
enum class ProtectionState { remove, record };

// Where readEDID reads from, and how much.
enum class EDIDSource { registry, i2c };
enum class EDIDLength { requested, automatic };

// Whether a display is virtual (made by a program) and whether it is one of
// the app's own virtual displays.
enum class IsVirtual : bool { no, yes };
enum class IsDummy : bool { no, yes };

// The vendor number of the app's own virtual displays.
inline constexpr std::uint32_t kDummyVendorNumber = 0xF0F0;
// Apple's vendor number.
inline constexpr std::uint32_t kAppleVendorNumber = 0x610;

// The second identity a display may be known by, and whether it is the one in use.
struct DisplayAlternateIdentity {
  bool isAlternateIdentity = false;
  std::optional<std::string> uuidAlternate;
  std::optional<std::uint32_t> vendorNumberAlternate;
  std::optional<std::uint32_t> modelNumberAlternate;
  std::optional<std::uint32_t> serialAlternate;
};

// A display's place in a mirror set, as the window server last reported it.
struct DisplayMirroring {
  bool isInMirrorSet = false;
  bool isMirrorSource = false;
  bool isMirrorTarget = false;
  std::uint32_t mirrorSourceDisplayId = 0;
  std::vector<std::uint32_t> mirrorTargetDisplayIdList;
  // The display whose picture this one shows: the mirror source, else itself.
  std::uint32_t effectiveDisplayId = 0;
};

// What the app switched off on a display for a while and puts back later:
// night shift and true tone turned off by an HDR switch, the ambient-light
// compensation held off while a brightness control moves or the colour tables
// upscale, and the brightness and backlight the screensaver dimming changed.
struct DisplayRestoreState {
  bool blueLightWasTurnedOffByHDRSwitch = false;
  bool trueToneWasTurnedOffByHDRSwitch = false;
  bool autoBrightnessDisabledForControllerSeek = false;
  bool autoBrightnessDisabledForUpscaling = false;
  bool backlightScreenSaverOff = false;
  std::optional<float> dimBrightnessOnScreensaverRestoreValue;
};

// The current mode's size, density, depth and refresh, as the mode table last
// took them; the pixel size is the size doubled for a HiDPI mode.
struct DisplayCurrentMode {
  std::uint32_t width = 0, height = 0, bitsPerSample = 0, refreshRate = 0;
  std::string refreshString;
  std::uint32_t pixelWidth = 0, pixelHeight = 0;
  bool isHiDPI = false;
};

// The native and the default mode with their sizes, as the mode table reported
// them or their fallbacks chose them.
struct DisplayReferenceModes {
  std::int64_t nativeResolutionModeNumber = 0;
  std::int32_t nativeWidth = 0, nativeHeight = 0;
  std::int64_t defaultResolutionModeNumber = 0;
  std::int32_t defaultWidth = 0, defaultHeight = 0;
};

class Display : public Device {
 public:
  // The class name every per-display settings key carries.
  static constexpr std::string_view kClassName = "Display";

  // The last EDID read of the display.
  struct EDID {
    std::optional<platform::Data> data;
    std::optional<bool> i2c;  // whether the read was asked to use I2C
    std::optional<bool> success;
  };

  // Chooses the settings identity (the UUID, or the serial identity when there
  // is no UUID or "alwaysUseSerialForDisplayPrefsId" is set), logs it and
  // reads the display's attributes.
  Display(std::uint32_t identifier, std::optional<std::string> uuid, std::string name,
          std::optional<std::uint32_t> vendorNumber, std::optional<std::uint32_t> modelNumber,
          std::optional<std::uint32_t> serial, IsVirtual isVirtual, IsDummy isDummy,
          std::optional<platform::Dictionary> infoDictionary);
  ~Display() override;

  // The name with every whitespace character removed, then vendor, model and
  // serial in decimal (0 for an absent vendor or model, the display ID for an
  // absent serial), with no separators.
  static std::string serialIdentity(std::string_view name, std::optional<std::uint32_t> vendorNumber,
                                    std::optional<std::uint32_t> modelNumber, std::optional<std::uint32_t> serial,
                                    std::uint32_t identifier);

  // Identity.
  std::uint32_t identifier = 0;
  std::string name;     // may carry a " (n)" suffix that tells equal names apart
  std::string rawName;  // the name as the system reported it
  bool isDummy = false;
  bool isVirtual = false;
  std::optional<platform::Screen> screen;  // the screen showing this display, as last matched
  std::optional<platform::Dictionary> infoDictionary;
  std::optional<std::string> uuid;
  std::optional<std::uint32_t> vendorNumber;
  std::optional<std::uint32_t> modelNumber;
  DisplayAlternateIdentity alternateIdentity;
  std::int64_t displayConfigurationId = 0;
  bool isOnline = true;
  // The display has gone from the system and is remembered with its settings.
  bool isMemento = false;
  bool isAppDisconnected = false;

  // Kind and capabilities.
  bool isAppleCapable = false;
  bool isAppleMade = false;
  bool isNonAppleRealDisplay = false;
  bool isOverrideCapable = false;
  std::string overridePrefsId;
  bool isColorTableCapable = false;
  bool isBuiltIn = false;
  bool canChangeOrientation = false;
  bool hasHDR = false;
  bool hasAutoBrightness = false;
  bool hasUnderscanSupport = false;
  bool isTV = false;
  bool isAirPlay = false;
  float configuredPotentialEDR = 1.0f;
  float configuredReferenceEDR = 1.0f;

  // Mirroring.
  DisplayMirroring mirroring;

  // Modes.
  std::map<std::int64_t, DisplayResolution> resolutions;
  std::int64_t resolutionModeNumber = 0;
  std::optional<std::int64_t> previousResolutionModeNumber;
  std::map<std::int64_t, DisplayResolution> resolutionAlternatives;
  DisplayCurrentMode currentMode;
  DisplayReferenceModes referenceModes;
  bool hasHiDPI = false, hasVRR = false;
  std::map<std::int64_t, DisplayResolutionFavorite> resolutionFavorites;

  // Transport and EDID.
  std::optional<Arm64Service> arm64ServicePort;  // never set in this build
  std::optional<IntelService> intelServicePort;  // its service is held by the display
  EDID edid;
  bool isCustomEdidApplied = false;
  std::int64_t customEdidAppliedConfigurationId = 0;

  // State other parts of the app keep per display.
  DisplayRestoreState restoreState;
  std::shared_ptr<ResolutionSlider> resolutionSlider;
  // The display's stream windows (virtual/stream_windows.h); none until
  // something first asks for them.
  DisplayStreamsHandle streams;
  bool backlightState = true;
  std::int64_t minUnderscan = 8800;  // ten-thousandths
  std::int64_t maxUnderscan = 10000;

  // Releases the held framebuffer I2C service, if any.
  virtual void releaseIntelServicePort();
  // Builds or refreshes the controller map.
  virtual void setupControllers();
  // Stores a given info dictionary, then recomputes the kind, capability, EDR,
  // mirroring and HDR fields and rebuilds the mode table.
  virtual void updateAttributes(std::optional<platform::Dictionary> newInfoDictionary = std::nullopt);
  // Whether the display's screen has its origin at (0, 0).
  virtual bool isMainDisplay() const;

  // The display's symbol: the custom one when set and known, else by kind.
  std::optional<platform::Image> iconImage(std::uint8_t renderingMode, const std::vector<platform::Color>& paletteColors,
                                          double pointSize, double padding) const override;
  // The custom displayed name when not empty, else `name`.
  std::string displayedName() const override;
  // Removes every underscan controller from the map.
  void removeUnderscanControllers();
  // Mirroring fields from the window server.
  void updateMirrorState();
  // A non-Apple physical display in HDR mode whose brightness stays in software.
  bool isNonAppleHDR() const;
  // Extended-dynamic-range values of the display's screen, each at least 1.0.
  float currentEDR() const;
  float potentialEDR() const;
  float referenceEDR() const;

  // Closes the display's windows and gives back its service before it leaves
  // the device list (windows and controllers only point back at the display).
  void tearDown();

  // Mode table (display_modes.cpp). Rebuilds every mode field from the window server.
  void updateResolutions();
  // Whether `mode` has the current mode's size, density and safety (false when
  // the table does not hold the current mode).
  bool isAlternativeOfCurrentResolution(const DisplayResolution& mode) const;
  // The menu title of a mode; "Unknown" when the table does not hold it.
  std::string resolutionTitle(std::int64_t modeNumber, const ResolutionTitleStyle& style) const;

  // Mode switching, rotation and HDR (display_mode_switching.cpp).
  // Switches to the mode permanently in one configuration transaction.
  void setResolution(std::int64_t modeNumber, KeepProtections keep = KeepProtections::no);
  // Switches between HiDPI and low resolution at the nearest size.
  void toggleHighResolution();
  std::optional<std::int64_t> defaultResolutionModeNumberForCurrentRefresh() const;
  // Modes of the default size, with the current refresh text and depth.
  std::map<std::int64_t, DisplayResolution> filterDefaultSizeResolutions(
      const std::map<std::int64_t, DisplayResolution>& table) const;
  // Low-resolution modes of the native size, with the current refresh text and depth.
  std::map<std::int64_t, DisplayResolution> nativeResolutionModes(
      const std::map<std::int64_t, DisplayResolution>& table) const;
  // HiDPI modes of half the native size, with the current refresh text and depth.
  std::map<std::int64_t, DisplayResolution> nativeHiDPIResolutionModes(
      const std::map<std::int64_t, DisplayResolution>& table) const;
  // The mode of the given size and density (or the nearest narrower one),
  // `step` places further along the size order.
  std::optional<std::int64_t> steppedResolutionModeNumber(std::uint32_t width, std::uint32_t height, bool hiDPI,
                                                          std::optional<std::string> refreshString,
                                                          std::optional<std::uint32_t> bitsPerSample,
                                                          std::int64_t step) const;
  void setRotation(std::uint32_t angle);
  void setHDR(bool enable, KeepProtections keep = KeepProtections::no);
  void disableUpscaleAfterHDRChange();
  // Brightness upscaling is never available on the processors this build runs on; logs it.
  bool logUpscaleUnavailable() const;

  // Favourites and the resolution slider (display_resolution_favorites.cpp).
  void loadResolutionFavorites();
  void saveResolutionFavorites() const;
  bool isSliderResolution(const DisplayResolution& mode) const;
  ResolutionList filterSliderResolutions(const ResolutionList& list) const;
  // The slider's stops and the index of the current mode's stop (0 when none).
  std::pair<std::vector<DisplayResolutionSlider>, std::size_t> resolutionSliderEntries() const;

  // Protections (display_protections.cpp). Records (`record`), removes
  // (`remove`) or, without a state, brings up to date the records that exist;
  // all five protections without a key. A rotation of -1 reads the current one.
  void saveProtections(std::optional<PrefKey> key, std::optional<ProtectionState> state, std::int64_t rotation = -1);
  // Puts back what differs from the protection records: the mode, the
  // rotation, the HDR state and the main-display role, in this order.
  void enforceProtections();
  // Reads the EDID into `edid`; a requested length is limited to 1 ... 4096.
  bool readEDID(EDIDSource source, std::int64_t length, EDIDLength lengthMode);

  // Turns the system's ambient-light compensation of this display back on.
  void restoreAmbientLightCompensation();

  // Ambient-light compensation fights manual brightness changes: it is kept
  // off while a brightness controller moves its value smoothly and while the
  // colour tables upscale brightness, and switched back on 2.0 s after.
  enum class SeekSuspension { ignore, honour };
  enum class UpscalingSuspension { ignore, honour };
  enum class ReadBack { read, skip };
  // Switches the compensation (or with `state` empty only asks); whether it is
  // on afterwards, counting a suspension the caller honours as on.
  bool setAutoBrightness(std::optional<bool> state, SeekSuspension seek, UpscalingSuspension upscaling,
                         ReadBack readBack);
  void suspendAutoBrightnessForControllerSeek();
  // After the movement of `control`'s controller ended: the restore, 2.0 s later.
  void scheduleAutoBrightnessRestoreAfterSeek(Control control);
  void restoreAutoBrightnessAfterSeek(const std::shared_ptr<Controller>& moving, Control control);
  void suspendAutoBrightnessForUpscaling();
  void scheduleAutoBrightnessRestoreAfterUpscaling();
  void restoreAutoBrightnessAfterUpscaling(const std::shared_ptr<Color>& color);
  static constexpr double kAutoBrightnessRestoreDelay = 2.0;

  // The control and controller that stand for the display's brightness:
  // combined, else hardware (both not for a non-Apple display in HDR), else
  // software; (combinedBrightness, none) when there is none.
  std::pair<Control, std::shared_ptr<Controller>> brightnessController() const;
  // Whether the display's gamma tables may be used.
  bool isColorManipulationAllowed() const;
  // The device list's own pointer to this display; empty when it is not in the list.
  std::shared_ptr<Display> sharedFromList() const;

 private:
  // The mode table's parts (display_modes.cpp): the current mode's fields,
  // and the default and native sizes when the window server reports none.
  void takeCurrentModeFields();
  void applyDefaultResolutionFallback();
  void applyNativeResolutionFallback();
  // Controller set-ups, in the order setupControllers runs them.
  void setupAppleController();
  void removeAppleControllers();
  void setupDDCController();
  bool hasIntelDDCController() const;
  void removeDDCControllers();
  void setupColorController();
  void setupOverlayController();
  void setupUnderscanController();
  void setupCombinedController();
  void scheduleCombinedSync();

  bool tornDown_ = false;
};

}  // namespace orvane
