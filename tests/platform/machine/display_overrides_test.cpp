// The display override files the machine reads at boot and when a display
// connects: the registry, the window server, the screens and the monitor show
// the display as its file says, and a file the machine cannot take changes
// nothing and is named in the log.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/graphics/display_info.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "support/hardware_fixture.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;
using namespace orvane_test;

namespace {

constexpr std::uint32_t kNorvik = 2, kHelmar = 3;
const std::string kHelmarFile = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-218d/DisplayProductID-2401";
const std::string kNorvikFile = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-3a56/DisplayProductID-4127";

// 32-bit big-endian words, as an override file holds its sizes.
Value words(std::initializer_list<std::uint32_t> ws) {
  Data d;
  for (auto w : ws)
    for (int shift : {24, 16, 8, 0}) d.push_back(static_cast<std::uint8_t>(w >> shift));
  return Value(std::move(d));
}

// One mode as the window server describes it.
struct Mode {
  std::uint32_t width, height;
  bool hiDPI, native, isDefault;
  bool operator==(const Mode&) const = default;
};
void PrintTo(const Mode& m, std::ostream* out) {
  *out << m.width << "x" << m.height << (m.hiDPI ? " hidpi" : "") << (m.native ? " native" : "")
       << (m.isDefault ? " default" : "");
}

std::vector<Mode> modesOf(DisplayID display) {
  std::int32_t count = 0;
  EXPECT_EQ(displayModeCount(display, count), GraphicsStatus::success);
  std::vector<Mode> modes;
  for (std::int32_t i = 0; i < count; ++i) {
    std::array<std::uint8_t, ModeDescriptionLayout::length> b{};
    displayModeDescription(display, i, b);
    auto word = [&](std::size_t at) {
      return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
             static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    };
    const std::uint32_t flags = word(ModeDescriptionLayout::ioFlags);
    modes.push_back({word(ModeDescriptionLayout::width), word(ModeDescriptionLayout::height),
                     word(ModeDescriptionLayout::pixelsWide) > word(ModeDescriptionLayout::width),
                     (flags & ModeFlag::native) != 0, (flags & ModeFlag::isDefault) != 0});
  }
  return modes;
}

class DisplayOverrideFiles : public RegistryMachine {
 protected:
  // The default machine, booted by each test once its files are in place.
  void SetUp() override { FreshMachine::SetUp(); }
  void bootDefault() {
    auto m = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    ASSERT_TRUE(orvane_test::succeeded(m));
    boot(*m);
  }
  // The file as the app's administrator command leaves it.
  static void install(const std::string& file, const Dictionary& keys) {
    std::filesystem::create_directories(hostPath(file).parent_path());
    ASSERT_TRUE(writeDictionaryToFile(keys, file, WriteMode::direct)) << file;
  }
  static void installBytes(const std::string& file, const std::string& bytes) {
    const auto host = hostPath(file);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
  }
  static Dictionary registryInfo(DisplayID display) {
    auto info = ioDisplayCreateInfoDictionary(framebuffer(display), 0);
    EXPECT_TRUE(info) << "display " << display;
    return info.value_or(Dictionary{});
  }
  static std::string screenName(DisplayID display) {
    for (const auto& s : screens())
      if (s.displayID == display) return s.localizedName;
    return "(no screen)";
  }
  static Value names(const std::string& name) { return Value(Dictionary{{"en_US", Value(name)}}); }
};

TEST_F(DisplayOverrideFiles, ANameAndTheTelevisionMarkShowWhereverTheSystemNamesAndKindsTheDisplay) {
  install(kHelmarFile, {{"DisplayVendorID", Value(0x218D)},
                        {"DisplayProductID", Value(0x2401)},
                        {"DisplayProductName", Value("Renamed Helmar")},
                        {"DisplayIsTV", Value(true)}});
  bootDefault();
  const Dictionary registry = registryInfo(kHelmar);
  EXPECT_EQ(registry.at("DisplayProductName"), names("Renamed Helmar"));
  EXPECT_EQ(registry.at("DisplayVendorID").numberAsInteger(), 0x218D);
  // Its connection is still the one it has: no HDMI sink.
  EXPECT_EQ(registry.at("IODisplayIsHDMISink").numberAsInteger(), 0);
  const auto info = coreDisplayInfoDictionary(kHelmar);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->at(DisplayInfoKey::productName), names("Renamed Helmar"));
  EXPECT_EQ(info->at(DisplayInfoKey::isTV), Value(true));
  EXPECT_EQ(screenName(kHelmar), "Renamed Helmar");
  EXPECT_EQ(sim::displayState(kHelmar)->kind, machine::DisplayKind::television);
  // The other models keep what they are.
  EXPECT_EQ(registryInfo(kNorvik).at("DisplayProductName"), names("Norvik 27Q"));
  EXPECT_EQ(sim::displayState(kNorvik)->kind, machine::DisplayKind::external);
  EXPECT_TRUE(loggedContains("Display override file " + kHelmarFile +
                             " applied to display 3: DisplayProductName, DisplayIsTV"));
  const auto read = sim::displayOverridesRead();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].file, kHelmarFile);
  EXPECT_EQ(read[0].display, kHelmar);
}

// The EDID a file gives is the one the system records: the registry and the
// info dictionary give it, the registry keeps the display's own and names the
// display after the new EDID, unless the file names it, and keeps the vendor
// and model the file was found by. The monitor still serves its own EDID on
// its bus.
TEST_F(DisplayOverrideFiles, AnEDIDOfTheFileIsWhatTheSystemRecordsWhileTheMonitorServesItsOwn) {
  const auto described = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  ASSERT_TRUE(orvane_test::succeeded(described));
  const Bytes norvikEDID = described->displays[1].edid, helmarEDID = described->displays[2].edid;
  const struct {
    Dictionary keys;
    std::string name;
  } cases[] = {
      {{{"IODisplayEDID", Value(norvikEDID)}}, "Norvik 27Q"},
      // The file's name wins over the EDID's, in whichever order the keys come.
      {{{"IODisplayEDID", Value(norvikEDID)}, {"DisplayProductName", Value("Desk Left")}}, "Desk Left"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startMachine();
    install(kHelmarFile, c.keys);
    bootDefault();
    const Dictionary registry = registryInfo(kHelmar);
    EXPECT_EQ(*registry.at("IODisplayEDID").asData(), norvikEDID);
    EXPECT_EQ(*registry.at("IODisplayEDIDOriginal").asData(), helmarEDID);
    EXPECT_EQ(registry.at("DisplayProductName"), names(c.name));
    EXPECT_EQ(screenName(kHelmar), c.name);
    EXPECT_EQ(registry.at("DisplayVendorID").numberAsInteger(), 0x218D);
    EXPECT_EQ(registry.at("DisplayProductID").numberAsInteger(), 0x2401);
    EXPECT_EQ(*coreDisplayInfoDictionary(kHelmar)->at(DisplayInfoKey::edid).asData(), norvikEDID);
    const auto whole = transact(kHelmar, 0, edidRequest(0, 128));
    EXPECT_TRUE(whole.ok());
    EXPECT_EQ(whole.reply, helmarEDID);
  }
}

// The native size moves to a mode of the file's size (added when the display
// has none), the scaled sizes are added (the flagged ones as HiDPI modes, a
// mode the display has already not twice), and the default moves to the
// file's, which may be one of the added modes.
TEST_F(DisplayOverrideFiles, ANativeSizeScaledModesAndADefaultModeChangeTheModeList) {
  install(kHelmarFile,
          {{"DisplayPixelDimensions", words({2560, 1600})},
           {"scale-resolutions", Value(Array{words({2560, 1600, 1, 0x00200000}), words({1600, 1000}),
                                             words({1920, 1080})})},
           {"default-resolution", words({1600, 1000, 60})},
           {"target-default-ppmm", Value(10.0699301)}});
  bootDefault();
  const std::vector<Mode> expected = {
      {1920, 1200, false, false, false}, {1920, 1200, false, false, false}, {1680, 1050, false, false, false},
      {1440, 900, false, false, false},  {1280, 800, false, false, false},  {960, 600, true, false, false},
      {1920, 1080, false, false, false}, {2560, 1600, false, true, false},  {1280, 800, true, false, false},
      {1600, 1000, false, false, true},
  };
  EXPECT_EQ(modesOf(kHelmar), expected);
  // The display still shows the mode it booted in.
  EXPECT_EQ(sim::displayState(kHelmar)->modeIndex, 0);
  EXPECT_TRUE(loggedContains("applied to display 3: DisplayPixelDimensions, scale-resolutions, default-resolution"));
}

// A file the machine cannot take changes nothing; the boot goes on and the
// log names the file and what is wrong with it.
TEST_F(DisplayOverrideFiles, AFileItCannotTakeIsPassedOverNamingItAndWhy) {
  struct Case {
    std::string bytes;  // the file, or empty for `keys`
    Dictionary keys;
    std::string why;
  };
  const std::string huge = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>DisplayProductName</key><string>" +
                           std::string((1 << 20) + 1, 'x') + "</string></dict></plist>";
  const std::vector<Case> cases = {
      {"DisplayProductName = Renamed", {}, "not a property list"},
      {"<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", {}, "the root is not a dictionary"},
      {huge, {}, "larger than 1048576 bytes, more than any display override"},
      {"", {{"DisplayIsTV", Value("yes")}}, "DisplayIsTV is not a Boolean"},
      {"", {{"DisplayProductName", Value(12)}}, "DisplayProductName is not text"},
      {"", {{"DisplayProductName", Value("Renamed")}, {"IODisplayEDID", Value(Data(100, 0))}},
       "IODisplayEDID holds 100 bytes, not whole EDID blocks of 128"},
      {"", {{"DisplayPixelDimensions", words({2560, 1600, 60})}}, "DisplayPixelDimensions holds 12 bytes, not 8"},
      {"", {{"DisplayPixelDimensions", words({0, 1600})}}, "DisplayPixelDimensions holds the size 0x1600"},
      {"", {{"default-resolution", words({1920, 1200})}}, "default-resolution holds 8 bytes, not 12"},
      {"", {{"scale-resolutions", words({1920, 1080})}}, "scale-resolutions is not a list"},
      {"", {{"scale-resolutions", Value(Array{words({1920, 1080}), words({1280})})}},
       "scale-resolutions[1] holds 4 bytes, not 8 or 16"},
      {"", {{"scale-resolutions", Value(Array(8193, words({1920, 1080})))}},
       "scale-resolutions holds 8193 sizes, more than the 8192 a display override may add"},
  };
  for (const auto& c : cases) {
    startMachine();
    if (c.bytes.empty())
      install(kHelmarFile, c.keys);
    else
      installBytes(kHelmarFile, c.bytes);
    bootDefault();
    EXPECT_TRUE(loggedContains("Display override file " + kHelmarFile + " was passed over: " + c.why)) << c.why;
    EXPECT_EQ(registryInfo(kHelmar).at("DisplayProductName").asDictionary()->at("en_US"), Value("Helmar S24")) << c.why;
    EXPECT_EQ(sim::displayState(kHelmar)->kind, machine::DisplayKind::external) << c.why;
    EXPECT_EQ(modesOf(kHelmar).size(), 7u) << c.why;
    const auto read = sim::displayOverridesRead();
    ASSERT_EQ(read.size(), 1u) << c.why;
    EXPECT_NE(read[0].problem.find(c.why), std::string::npos) << read[0].problem;
  }
}

// The machine reads a file when a display of its model connects: a file
// installed after the boot takes effect on the display plugged in then, and
// on a booted one once it is plugged in again.
TEST_F(DisplayOverrideFiles, AFileIsReadWhenADisplayOfItsModelConnects) {
  bootDefault();
  install(kNorvikFile, {{"DisplayProductName", Value("Norvik Renamed")}});
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
  const DisplayID spare = sim::bootedMachine().spares[0].displayID;
  EXPECT_EQ(registryInfo(spare).at("DisplayProductName"), names("Norvik Renamed"));
  EXPECT_EQ(registryInfo(kNorvik).at("DisplayProductName"), names("Norvik 27Q"));

  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(kNorvik)));
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(sim::bootedMachine().displays[1])));
  EXPECT_EQ(registryInfo(kNorvik).at("DisplayProductName"), names("Norvik Renamed"));
  EXPECT_EQ(screenName(kNorvik), "Norvik Renamed");
  // Each display's read, the last one of each.
  std::vector<DisplayID> readFor;
  for (const auto& read : sim::displayOverridesRead()) readFor.push_back(read.display);
  EXPECT_EQ(readFor, (std::vector<DisplayID>{spare, kNorvik}));
}

// A file may add as many scaled sizes as the bound allows: each size becomes a
// mode once, found by its size, with the numbers after the display's own.
TEST_F(DisplayOverrideFiles, AFileAddsUpToTheMostScaledSizesEachOnce) {
  Array sizes;
  for (std::uint32_t i = 0; i < 8192; ++i) sizes.push_back(words({2000 + i % 1024, 3000 + i / 1024}));
  // Twins of a size given before and of one the display has add nothing.
  sizes[8190] = words({2000, 3000});
  sizes[8191] = words({1920, 1200});
  install(kHelmarFile, {{"scale-resolutions", Value(std::move(sizes))}});
  bootDefault();
  const auto modes = modesOf(kHelmar);
  ASSERT_EQ(modes.size(), 7u + 8190u);
  EXPECT_EQ(modes[7], (Mode{2000, 3000, false, false, false}));
  EXPECT_EQ(modes.back(), (Mode{2000 + 8189 % 1024, 3000 + 8189 / 1024, false, false, false}));
  std::array<std::uint8_t, ModeDescriptionLayout::length> last{};
  displayModeDescription(kHelmar, static_cast<std::int32_t>(modes.size()) - 1, last);
  EXPECT_EQ(last[ModeDescriptionLayout::modeNumber], (7 + 8190) & 0xFF);
  EXPECT_EQ(last[ModeDescriptionLayout::modeNumber + 1], (7 + 8190) >> 8);
}

// A link on the way to a file is followed as the Mac reads it (an absolute
// target from the root, a relative one from its folder); one that leads
// nowhere, round a loop or out of the root passes the file over, saying so.
TEST_F(DisplayOverrideFiles, ALinkOnTheWayIsFollowedAsTheMacReadsIt) {
  namespace fs = std::filesystem;
  const std::string folder = "/Library/Displays/Contents/Resources/Overrides";
  const std::string vendor = folder + "/DisplayVendorID-218d";
  struct Case {
    std::string link;    // the Mac path made a link
    std::string target;  // what it holds
    std::string why;     // empty: the file is read
  };
  const std::vector<Case> cases = {
      {vendor, "/Library/Kept/Helmar", ""},
      {vendor, "../../../../Kept/Helmar", ""},
      {kHelmarFile, "/Library/Kept/Helmar/DisplayProductID-2401", ""},
      {kHelmarFile, "../../../../../Kept/Helmar/DisplayProductID-2401", ""},
      {kHelmarFile, "/Library/Kept/Gone",
       "the symbolic link " + kHelmarFile + " leads to /Library/Kept/Gone, where there is nothing"},
      {vendor, "Gone", "the symbolic link " + vendor + " leads to Gone, where there is nothing"},
      {kHelmarFile, "DisplayProductID-2401", "the symbolic link " + kHelmarFile + " leads round a loop of links"},
      {vendor, "../../../../../../../../../../../..", "a symbolic link on the way leads outside the root"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link + " -> " + c.target);
    startMachine();
    fs::remove_all(hostPath("/Library"));
    install("/Library/Kept/Helmar/DisplayProductID-2401", {{"DisplayProductName", Value("Kept Helmar")}});
    fs::create_directories(hostPath(c.link).parent_path());
    fs::create_symlink(c.target, hostPath(c.link));
    bootDefault();
    const auto read = sim::displayOverridesRead();
    ASSERT_EQ(read.size(), 1u);
    if (c.why.empty()) {
      EXPECT_EQ(registryInfo(kHelmar).at("DisplayProductName"), names("Kept Helmar"));
      EXPECT_EQ(read[0].problem, "");
    } else {
      EXPECT_EQ(registryInfo(kHelmar).at("DisplayProductName").asDictionary()->at("en_US"), Value("Helmar S24"));
      EXPECT_EQ(read[0].problem, c.why);
      EXPECT_TRUE(loggedContains("Display override file " + kHelmarFile + " was passed over: " + c.why));
    }
  }
}

// Before macOS 10.15 the system reads its overrides from its own folder.
TEST_F(DisplayOverrideFiles, BeforeCatalinaTheFilesAreInTheSystemFolder) {
  auto m = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  ASSERT_TRUE(orvane_test::succeeded(m));
  m->osMajor = 10;
  m->osMinor = 14;
  install(kNorvikFile, {{"DisplayProductName", Value("Not Read")}});
  install("/System" + kHelmarFile, {{"DisplayProductName", Value("Renamed Helmar")}});
  boot(*m);
  EXPECT_EQ(registryInfo(kHelmar).at("DisplayProductName"), names("Renamed Helmar"));
  EXPECT_EQ(registryInfo(kNorvik).at("DisplayProductName"), names("Norvik 27Q"));
}

}  // namespace
