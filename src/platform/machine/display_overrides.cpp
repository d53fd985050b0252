// Reads a display's override file and shows the display as it says. A file
// is checked whole before any of it applies: one that is not a property list,
// is larger than any real override, holds a key of the wrong type or data of
// the wrong length, or adds more scaled sizes than kMaxScaledSizes changes
// nothing, and a log line names it and says why.
//
// The keys taken, each in the form an override file gives it:
//   "DisplayProductName"      text: the display's product name (the info
//                             dictionaries, the registry and the screen's name)
//   "DisplayIsTV"             Boolean: the display is a television or not
//   "IODisplayEDID"           data, whole 128-byte blocks: the EDID the
//                             system records (the registry and the info
//                             dictionaries); the registry keeps the display's
//                             own as "IODisplayEDIDOriginal", and the monitor
//                             still serves its own over I2C
//   "DisplayPixelDimensions"  data, width and height: the native size
//   "default-resolution"      data, width, height and refresh rate: the default mode
//   "scale-resolutions"       list of data: added scaled modes, each a size
//                             (8 bytes) or a size with its flag words (16 bytes),
//                             a HiDPI mode when the flags hold kHiDPIFlag; at
//                             most kMaxScaledSizes of them
// Every number in the data is a 32-bit big-endian word. Other keys (the
// vendor and product numbers, "target-default-ppmm") change nothing here.
#include "platform/machine/display_overrides.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/detail/reset_hooks.h"
#include "platform/core/unicode_text.h"
#include "platform/core/log_sink.h"
#include "platform/core/paths.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/plist_io.h"
#include "platform/graphics/display_modes.h"
#include "platform/sim/machine.h"
#include "platform/system/system_info.h"

namespace platform::sim {
// A namespace of its own: the platform is built a few files to a unit, and
// these names must meet no other file's.
namespace override_files {
namespace {

using machine::DisplayDescription;
using machine::DisplayKind;
using machine::ModeDescription;

// The flag word of a scaled-resolution entry that makes it a HiDPI mode.
constexpr std::uint32_t kHiDPIFlag = 0x00200000;
// An EDID is whole blocks of 128 bytes, at most 256 of them.
constexpr std::size_t kEDIDBlock = 128;
constexpr std::size_t kMaxEDIDBytes = 256 * kEDIDBlock;
// The largest side of a mode the machine takes, in points (as a description's modes).
constexpr std::uint32_t kMaxSide = 32767;

struct Size {
  std::uint32_t width = 0, height = 0;
};

struct ScaledSize {
  Size pixels;
  bool hiDPI = false;
};

struct DefaultMode {
  Size size;
  std::uint32_t refreshRate = 0;  // whole Hz; 0: any rate
};

// What one override file asks of the displays of its vendor and model.
struct DisplayOverride {
  std::optional<std::string> productName;
  std::optional<bool> isTV;
  std::optional<std::vector<std::uint8_t>> edid;
  std::optional<Size> pixelDimensions;
  std::optional<DefaultMode> defaultResolution;
  std::optional<std::vector<ScaledSize>> scaleResolutions;
};

struct ReadLog {
  std::mutex mutex;
  std::vector<DisplayOverrideRead> reads;
  ReadLog() {
    core_detail::registerResetHook("machine.display_overrides", [this] {
      std::lock_guard lock(mutex);
      reads.clear();
    });
  }
};

ReadLog& readLog() {
  static ReadLog log;
  return log;
}

// Keeps the latest read of each file for each display, in the order first read.
void noteRead(DisplayOverrideRead read) {
  auto& log = readLog();
  std::lock_guard lock(log.mutex);
  for (auto& earlier : log.reads)
    if (earlier.file == read.file && earlier.display == read.display) {
      earlier = std::move(read);
      return;
    }
  log.reads.push_back(std::move(read));
}

std::string hex(std::uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", n);
  return text;
}

// The file the app installs for the vendor and model (a number the display
// does not report counts as 0), in the folder of the system's version.
std::string overrideFile(const DisplayDescription& d) {
  auto known = [](std::uint32_t n) { return n == 0xFFFFFFFF ? 0u : n; };
  const std::string folder = isOperatingSystemAtLeast(10, 15) ? "/Library/Displays/Contents/Resources/Overrides"
                                                              : "/System/Library/Displays/Contents/Resources/Overrides";
  return folder + "/DisplayVendorID-" + hex(known(d.vendor)) + "/DisplayProductID-" + hex(known(d.model));
}

std::vector<std::uint32_t> words(const Data& data) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 4 <= data.size(); i += 4)
    out.push_back(static_cast<std::uint32_t>(data[i]) << 24 | static_cast<std::uint32_t>(data[i + 1]) << 16 |
                  static_cast<std::uint32_t>(data[i + 2]) << 8 | data[i + 3]);
  return out;
}

// A key's data of one of the lengths allowed, as its words, or why not.
Result<std::vector<std::uint32_t>> dataWords(const Value& value, const std::string& key,
                                             std::initializer_list<std::size_t> lengths) {
  const Data* data = value.asData();
  if (!data) return failure(key + " is not data");
  if (std::find(lengths.begin(), lengths.end(), data->size()) == lengths.end()) {
    std::string allowed;
    for (std::size_t n : lengths) allowed += (allowed.empty() ? "" : " or ") + std::to_string(n);
    return failure(key + " holds " + std::to_string(data->size()) + " bytes, not " + allowed);
  }
  return words(*data);
}

// A size of the machine's modes: both sides from 1 to kMaxSide.
Result<Size> sizeOf(std::uint32_t width, std::uint32_t height, const std::string& key) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    return failure(key + " holds the size " + std::to_string(width) + "x" + std::to_string(height) +
                   ", not one from 1x1 to " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide));
  return Size{width, height};
}

// The size a key's data of one of the lengths allowed starts with, with its words.
struct SizedWords {
  Size size;
  std::vector<std::uint32_t> words;
};
Result<SizedWords> sizedWords(const Value& value, const std::string& key, std::initializer_list<std::size_t> lengths) {
  auto w = dataWords(value, key, lengths);
  if (!w) return failure(w.error());
  auto size = sizeOf((*w)[0], (*w)[1], key);
  if (!size) return failure(size.error());
  return SizedWords{*size, std::move(*w)};
}

Result<std::vector<ScaledSize>> scaleResolutions(const Value& value) {
  const Array* entries = value.asArray();
  if (!entries) return failure("scale-resolutions is not a list");
  if (entries->size() > kMaxScaledSizes)
    return failure("scale-resolutions holds " + std::to_string(entries->size()) + " sizes, more than the " +
                   std::to_string(kMaxScaledSizes) + " a display override may add");
  std::vector<ScaledSize> sizes;
  sizes.reserve(entries->size());
  for (std::size_t i = 0; i < entries->size(); ++i) {
    const std::string key = "scale-resolutions[" + std::to_string(i) + "]";
    auto entry = sizedWords((*entries)[i], key, {8, 16});
    if (!entry) return failure(entry.error());
    const auto& [size, w] = *entry;
    const bool hiDPI = w.size() == 4 && (w[3] & kHiDPIFlag) != 0;
    // A HiDPI mode shows its pixels at half the size in points.
    if (hiDPI && (size.width < 2 || size.height < 2))
      return failure(key + " is a HiDPI size of " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                     " pixels, under one point");
    sizes.push_back({size, hiDPI});
  }
  return sizes;
}

// The override the dictionary of a file gives, or why not: a key it takes has
// the wrong type, length or value.
Result<DisplayOverride> overrideFrom(const Dictionary& dict) {
  DisplayOverride o;
  for (const auto& [key, value] : dict) {
    if (key == "DisplayProductName") {
      const std::string* name = value.asString();
      if (!name) return failure("DisplayProductName is not text");
      if (platform::holdsNul(*name)) return failure("DisplayProductName holds a NUL character");
      o.productName = *name;
    } else if (key == "DisplayIsTV") {
      if (!value.isBool()) return failure("DisplayIsTV is not a Boolean");
      o.isTV = *value.asBool();
    } else if (key == "IODisplayEDID") {
      const Data* edid = value.asData();
      if (!edid) return failure("IODisplayEDID is not data");
      if (edid->empty() || edid->size() % kEDIDBlock != 0 || edid->size() > kMaxEDIDBytes)
        return failure("IODisplayEDID holds " + std::to_string(edid->size()) +
                       " bytes, not whole EDID blocks of 128 (at most " + std::to_string(kMaxEDIDBytes) + ")");
      o.edid = *edid;
    } else if (key == "DisplayPixelDimensions") {
      auto dimensions = sizedWords(value, key, {8});
      if (!dimensions) return failure(dimensions.error());
      o.pixelDimensions = dimensions->size;
    } else if (key == "default-resolution") {
      auto resolution = sizedWords(value, key, {12});
      if (!resolution) return failure(resolution.error());
      o.defaultResolution = DefaultMode{resolution->size, resolution->words[2]};
    } else if (key == "scale-resolutions") {
      auto sizes = scaleResolutions(value);
      if (!sizes) return failure(sizes.error());
      o.scaleResolutions = std::move(*sizes);
    }
  }
  return o;
}

// The display name an EDID's base block gives in its name descriptor (tag
// 0xFC), its ISO 8859-1 text trimmed of blanks and the line end; empty when
// the block has no valid header or no such descriptor.
std::optional<std::string> edidDisplayName(const std::vector<std::uint8_t>& edid) {
  static constexpr std::uint8_t kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  if (edid.size() < kEDIDBlock || !std::equal(std::begin(kHeader), std::end(kHeader), edid.begin())) return std::nullopt;
  for (std::size_t at = 54; at + 18 <= 126; at += 18) {
    if (edid[at] != 0 || edid[at + 1] != 0 || edid[at + 3] != 0xFC) continue;
    std::string name;
    for (std::size_t i = at + 5; i < at + 18; ++i) platform::appendUtf8(name, edid[i]);  // Latin-1
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::nullopt;
    name = name.substr(first, name.find_last_not_of(" \t\r\n") - first + 1);
    if (platform::holdsNul(name)) return std::nullopt;
    return name;
  }
  return std::nullopt;
}

// Whether a mode is a HiDPI one (its pixels twice its points).
bool isHiDPI(const ModeDescription& m) { return m.scale.value_or(m.hiDPI ? 2.0 : 1.0) >= 2.0; }

// Sets or clears a flag of a mode, in its flag word when the description pins one.
void setModeFlag(ModeDescription& m, bool ModeDescription::*field, std::uint32_t bit, bool on) {
  m.*field = on;
  if (m.ioFlags) *m.ioFlags = on ? (*m.ioFlags | bit) : (*m.ioFlags & ~bit);
}

// The rate of the modes the override adds: the native mode's, else the
// default's, else the current one's.
double addedModesRefreshRate(const DisplayDescription& d) {
  for (bool ModeDescription::*flag : {&ModeDescription::native, &ModeDescription::isDefault})
    for (const auto& m : d.modes)
      if (m.*flag) return m.refreshRate;
  return d.modes.empty() ? 60.0 : d.modes[static_cast<std::size_t>(d.currentMode)].refreshRate;
}

// Adds modes to a display unless it has one of the same size, density and
// rate. The modes are indexed once, so that each addition finds its twin
// without walking the list: a file of thousands of sizes costs in proportion
// to their number. The rate of the added modes is the one the display gives
// when the adder is made.
class ModeAdder {
 public:
  explicit ModeAdder(DisplayDescription& d) : d_(d), rate_(addedModesRefreshRate(d)) {
    index_.reserve(d.modes.size());
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < d.modes.size(); ++i) {
      const auto& m = d.modes[i];
      highest = std::max(highest, m.number.value_or(static_cast<std::uint32_t>(i + 1)));
      // The first of twins is the one found.
      index_.try_emplace(Key{static_cast<std::uint32_t>(m.width), static_cast<std::uint32_t>(m.height), isHiDPI(m),
                             m.refreshRate},
                         i);
    }
    nextNumber_ = highest + 1;
  }

  // The index of the display's mode of `points` and density at the added
  // modes' rate, added when it has none.
  std::size_t add(Size points, bool hiDPI) {
    const auto [at, added] = index_.try_emplace(Key{points.width, points.height, hiDPI, rate_}, d_.modes.size());
    if (!added) return at->second;
    ModeDescription m;
    m.width = static_cast<int>(points.width);
    m.height = static_cast<int>(points.height);
    m.refreshRate = rate_;
    m.hiDPI = hiDPI;
    m.number = nextNumber_++;
    d_.modes.push_back(m);
    return at->second;
  }

 private:
  struct Key {
    std::uint32_t width, height;
    bool hiDPI;
    double rate;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      const std::size_t size = static_cast<std::size_t>(k.width) << 32 ^ static_cast<std::size_t>(k.height) << 1 ^
                               static_cast<std::size_t>(k.hiDPI);
      return size ^ (std::hash<double>{}(k.rate) * 0x9E3779B97F4A7C15ull);
    }
  };
  DisplayDescription& d_;
  double rate_;
  std::uint32_t nextNumber_ = 1;
  std::unordered_map<Key, std::size_t, KeyHash> index_;
};

void applyName(DisplayDescription& d, const std::string& name) {
  d.productName = {{"en_US", name}};
  if (d.info) d.info->erase("DisplayProductName");
  // The screen is named after the product, as the system names it.
  d.screenName.reset();
}

void applyTelevision(DisplayDescription& d, bool isTV) {
  if (!d.info) d.info = nlohmann::json::object();
  (*d.info)["DisplayIsTV"] = isTV;
  // A monitor becomes a television and back; the connection stays what it
  // is, so its HDMI sink is kept as the description had it.
  const bool wasTV = d.kind == DisplayKind::television;
  if (isTV == wasTV || (d.kind != DisplayKind::external && !wasTV)) return;
  if (!d.registry) d.registry = nlohmann::json::object();
  if (!d.registry->contains("hdmiSink")) (*d.registry)["hdmiSink"] = wasTV;
  d.kind = isTV ? DisplayKind::television : DisplayKind::external;
}

void applyNativeSize(DisplayDescription& d, Size pixels) {
  for (auto& m : d.modes) setModeFlag(m, &ModeDescription::native, ModeFlag::native, false);
  // With no native mode left, the mode takes the default's rate (or the current one's).
  const std::size_t i = ModeAdder(d).add(pixels, false);
  setModeFlag(d.modes[i], &ModeDescription::native, ModeFlag::native, true);
}

// False when no mode of the display is the default the file names.
bool applyDefaultMode(DisplayDescription& d, DefaultMode mode) {
  auto matches = [&](const ModeDescription& m) {
    return static_cast<std::uint32_t>(m.width) == mode.size.width &&
           static_cast<std::uint32_t>(m.height) == mode.size.height &&
           (mode.refreshRate == 0 || std::lround(m.refreshRate) == static_cast<long>(mode.refreshRate));
  };
  auto it = std::find_if(d.modes.begin(), d.modes.end(), matches);
  if (it == d.modes.end()) return false;
  for (auto& m : d.modes) setModeFlag(m, &ModeDescription::isDefault, ModeFlag::isDefault, false);
  setModeFlag(*it, &ModeDescription::isDefault, ModeFlag::isDefault, true);
  return true;
}

std::string modeText(DefaultMode mode) {
  return std::to_string(mode.size.width) + "x" + std::to_string(mode.size.height) + "@" +
         std::to_string(mode.refreshRate);
}

// Shows the display as the override says; the keys that changed it, in the order applied.
std::vector<std::string> applyOverride(DisplayDescription& d, const DisplayOverride& o, const std::string& file) {
  std::vector<std::string> keys;
  if (o.productName) {
    applyName(d, *o.productName);
    keys.push_back("DisplayProductName");
  }
  if (o.isTV) {
    applyTelevision(d, *o.isTV);
    keys.push_back("DisplayIsTV");
  }
  if (o.edid) {
    if (!d.edidOriginal) d.edidOriginal = d.edid;
    d.edid = *o.edid;
    // The registry names a display after its EDID unless the file names it.
    if (!o.productName)
      if (auto name = edidDisplayName(d.edid)) applyName(d, *name);
    keys.push_back("IODisplayEDID");
  }
  if (o.pixelDimensions) {
    applyNativeSize(d, *o.pixelDimensions);
    keys.push_back("DisplayPixelDimensions");
  }
  if (o.scaleResolutions && !o.scaleResolutions->empty()) {
    ModeAdder adder(d);
    for (const ScaledSize& s : *o.scaleResolutions)
      adder.add(s.hiDPI ? Size{s.pixels.width / 2, s.pixels.height / 2} : s.pixels, s.hiDPI);
    keys.push_back("scale-resolutions");
  }
  // Last, so that the default may be one of the added modes.
  if (o.defaultResolution) {
    if (applyDefaultMode(d, *o.defaultResolution))
      keys.push_back("default-resolution");
    else
      logInfo("Display override file " + file + ": default-resolution " + modeText(*o.defaultResolution) +
              " is none of the modes of display " + std::to_string(d.displayID) + "; its default mode stays");
  }
  return keys;
}

std::string keyList(const std::vector<std::string>& keys) {
  if (keys.empty()) return "no key it takes";
  std::string text;
  for (const auto& k : keys) text += (text.empty() ? "" : ", ") + k;
  return text;
}

}  // namespace
}  // namespace override_files

machine::DisplayDescription withDisplayOverride(const machine::DisplayDescription& display) {
  using namespace override_files;
  const std::string file = overrideFile(display);
  DisplayOverrideRead read{file, display.displayID, {}, {}, {}};
  auto passOver = [&](const std::string& why) {
    logInfo("Display override file " + file + " was passed over: " + why);
    read.problem = why;
    noteRead(std::move(read));
    return display;
  };
  // A link on the way is followed as the Mac reads it; one that leads outside
  // the root, round a loop or to nothing passes the file over, saying which.
  const auto reached =
      platform::core_detail::reachInRoot(file, FinalLink::follow, platform::core_detail::MakeFolders::no);
  if (!reached) return passOver(reached.error().why());
  if (reached->links.trouble == PathLinks::Trouble::dangling) return passOver(reached->links.why());
  const platform::core_detail::Place& place = reached->place;
  // Refused unread, with its own words: no real override comes near the size.
  struct stat info {};
  if (place.folder && ::fstatat(place.folder.fd(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > kMaxOverrideFileBytes)
    return passOver("larger than " + std::to_string(kMaxOverrideFileBytes) + " bytes, more than any display override");
  core_detail::plistio::ReadLimits limits;
  limits.maxFileBytes = kMaxOverrideFileBytes;
  auto reading = core_detail::plistio::readFile(place, limits);
  if (!reading && reading.error().failure == core_detail::plistio::ReadFailure::missing) return display;
  // The reader's own words: "not a property list", "the root is not a dictionary", ...
  if (!reading) return passOver(reading.error().why);
  // A value the reader could not take is left out on its own, and said.
  read.leftOut = std::move(reading->leftOut);
  for (const auto& entry : read.leftOut)
    logInfo("Display override file " + file + ": left out " + entry.where + " (" + entry.why + ")");
  const auto o = overrideFrom(reading->dictionary);
  if (!o) return passOver(o.error());
  machine::DisplayDescription shown = display;
  read.keys = applyOverride(shown, *o, file);
  logInfo("Display override file " + file + " applied to display " + std::to_string(display.displayID) + ": " +
          keyList(read.keys));
  noteRead(std::move(read));
  return shown;
}

machine::MachineDescription withDisplayOverrides(
    const machine::MachineDescription& description) {
  machine::MachineDescription shown = description;
  for (auto& d : shown.displays) d = withDisplayOverride(d);
  return shown;
}

std::vector<DisplayOverrideRead> displayOverridesRead() {
  auto& log = override_files::readLog();
  std::lock_guard lock(log.mutex);
  return log.reads;
}

}  // namespace platform::sim
