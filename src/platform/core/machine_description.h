// A simulated Mac, as its machine description (JSON)
// gives it, in plain records. Read by machine/machine_loader; each facility of
// the simulation builds its own state from the parts it owns (the window server from the displays, the registry and
// the monitors from each display's "ddc" section, the audio devices, ...).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json_section.h"

namespace platform::machine {

enum class DisplayKind { builtIn, external, television, appleExternal, airPlay };

// One display mode. Short JSON entries give width, height, refresh, hidpi,
// native and default; the rest is derived.
struct ModeDescription {
  int width = 0;          // in points
  int height = 0;
  double refreshRate = 60.0;
  bool hiDPI = false;     // pixels are twice the points
  bool native = false;
  bool isDefault = false;
  int depth = 8;          // bits per channel
  bool usable = true;
  // Optional record fields a fixture can pin; each is derived when absent.
  std::optional<std::uint32_t> number;            // the window server's mode number (index + 1)
  std::optional<std::uint32_t> ioFlags;           // IOKit mode flags (valid, safe, native, default bits)
  std::optional<std::int32_t> ioDisplayModeNumber;
  std::optional<double> scale;                    // backing scale (2 for HiDPI, else 1)
  std::optional<std::uint32_t> refreshInteger;    // whole-Hz rate in the record (nearest whole number)
  std::optional<std::uint32_t> fixedPointRefresh; // 16.16 rate in the record (from refreshRate)
  std::optional<bool> proMotion;                  // the display's "promotion" when absent
  std::optional<double> minimumRefreshRate;       // variable refresh; the display's value when absent
};

struct DisplayDescription {
  std::string name;  // the description's own name for it ("builtin", "dell27", ...), used by plug and unplug
  DisplayKind kind = DisplayKind::external;
  std::uint32_t displayID = 0;
  std::uint32_t vendor = 0xFFFFFFFF;
  std::uint32_t model = 0xFFFFFFFF;
  std::uint32_t serial = 0;
  // Its unit number (CGDisplayUnitNumber), carried in its framebuffer's
  // location. Each display of a machine has its own; the boot gives one that
  // names none the lowest number free.
  std::optional<std::uint32_t> unit;
  std::optional<std::string> uuid;                 // uppercase canonical text; none for some displays
  std::map<std::string, std::string> productName;  // language ("en_US") -> name
  std::optional<std::string> screenName;           // the screen's localised name; the English product name when absent
  std::vector<std::uint8_t> edid;                  // 0, 128 or 256 bytes
  // The display's own EDID when a display override file replaced `edid`
  // (the registry keeps it as "IODisplayEDIDOriginal"); empty otherwise.
  std::optional<std::vector<std::uint8_t>> edidOriginal;
  double originX = 0;                              // global coordinates, top-left of the main display
  double originY = 0;
  bool placeAutomatically = false;                 // no origin given: right of the desktop, top at 0
  std::optional<std::uint32_t> mirrorOf;           // display ID this one mirrors
  bool hardwareMirror = false;                     // when it mirrors, the set is a hardware mirror set
  int rotation = 0;
  bool canRotate = false;
  std::vector<ModeDescription> modes;
  int currentMode = 0;  // index into modes
  int gammaCapacity = 256;
  bool hasNativeBrightness = false;
  double brightness = 1.0;
  bool hasAmbientLightCompensation = false;
  bool ambientLightCompensationEnabled = false;
  bool hdrSupported = false;
  bool hdrEnabled = false;
  bool underscanSupported = false;
  double underscan = 1.0;              // the picture's scale as a fraction (1 = no underscan)
  bool promotion = false;              // variable refresh (ProMotion)
  double minimumRefreshRate = 0.0;
  double edrCurrent = 1.0;             // extended-dynamic-range values of its screen
  double edrPotential = 1.0;
  double edrReference = 1.0;
  bool asleep = false;
  // Extra entries of the display's info dictionaries (JSON scalars, or objects
  // of strings), over the ones derived from the fields above.
  JsonSection info;
  // The DDC/CI monitor behind the display's I2C bus, parsed by the hardware
  // facility (src/platform/hardware); empty when the display has none.
  JsonSection ddc;
  // Registry details of the display's framebuffer service (location text,
  // whether the "service for display number" call answers it, ...), parsed by
  // the registry facility (src/platform/iokit); empty for the defaults.
  JsonSection registry;
};

struct AudioDeviceDescription {
  std::string name;
  bool hasVirtualMainVolume = true;
  bool isDefault = false;
};

// Night shift and true tone of the Mac (CoreBrightness).
struct NightShiftDescription {
  bool supported = true;
  bool enabled = false;
  double strength = 0.5;  // 0 ... 1
};
struct TrueToneDescription {
  bool supported = true;
  bool available = true;
  bool enabled = false;
};

struct MachineDescription {
  std::string sourcePath;  // the file it came from, for messages
  std::optional<std::string> model = std::string("MacBookPro16,1");
  int osMajor = 14, osMinor = 0, osPatch = 0;
  // The System Integrity Protection flags allowed (csr_config_t; 0: protection fully on).
  std::uint32_t csrConfig = 0;
  std::optional<int> initialKeyRepeat;   // global domain "InitialKeyRepeat"
  std::optional<int> keyRepeat;          // global domain "KeyRepeat"
  std::optional<bool> beepFeedback;      // global domain "com.apple.sound.beep.feedback"
  bool clamshellClosed = false;
  // Whether the person has allowed the app to watch and post events
  // (accessibility); a key-event tap needs it.
  bool accessibilityTrusted = false;
  std::vector<DisplayDescription> displays;  // attached at boot
  std::vector<DisplayDescription> spares;    // plugged in later by name
  std::vector<AudioDeviceDescription> audioDevices;
  NightShiftDescription nightShift;
  TrueToneDescription trueTone;
};

}  // namespace platform::machine
