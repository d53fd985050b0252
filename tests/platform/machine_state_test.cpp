// What the simulated Mac keeps in its home across restarts, as a Mac and its
// monitors do: the window server's permanent configuration, each monitor's
// stored values and its own boot; what it does with a file it cannot read,
// and with a machine description that changed.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/defaults/detail/plist_io.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/system.h"
#include "platform/system/system_info.h"
#include "support/arrangement_check.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

const std::string kDefaultMachine = std::string(ORVANE_SOURCE_DIR) + "/machines/default.json";

// What a person sees of one display's configuration.
struct Seen {
  Rect bounds;
  bool main;
  std::uint32_t mode;
  int rotation;
  std::optional<DisplayID> mirrorOf;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "bounds=" << s.bounds.minX() << "," << s.bounds.minY() << " main=" << s.main << " mode=" << s.mode
             << " rotation=" << s.rotation << " mirrorOf=" << s.mirrorOf.value_or(0);
}

std::map<DisplayID, Seen> seen() {
  std::map<DisplayID, Seen> out;
  for (DisplayID id : sim::graphicsDisplayIDs())
    if (auto d = sim::displayState(id)) out[id] = {d->bounds, d->main, d->modeNumber, d->rotation, d->mirrorOf};
  return out;
}

GraphicsStatus permanently(const std::function<void(ConfigurationRef)>& configure,
                           ConfigureOption option = ConfigureOption::permanently) {
  ConfigurationRef c;
  beginConfiguration(c);
  configure(c);
  return completeConfiguration(c, option);
}

class MachineState : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    boot(loaded(kDefaultMachine));
  }
  static machine::MachineDescription loaded(const std::string& path) {
    std::string error;
    auto description = sim::loadMachineDescription(path, error);
    EXPECT_TRUE(description) << error;
    return description.value_or(machine::MachineDescription{});
  }
  void boot(const machine::MachineDescription& description) {
    std::string error;
    ASSERT_TRUE(sim::bootMachine(description, error)) << error;
  }
  std::filesystem::path stateFile() const { return home() / "home" / sim::kMachineStateFile; }
  // The run ends and the same Mac boots again on its home, from `description`.
  void restart(const machine::MachineDescription& description, sim::KeptState kept = sim::KeptState::restore) {
    sim::saveMachineState();
    sim::FreshMachineOptions options;
    options.home = home() / "home";
    options.keptState = kept;
    sim::freshMachine(options);
    boot(description);
  }
};

TEST_F(MachineState, ARestartKeepsThePermanentConfigurationAndWhatEachMonitorStored) {
  // Display 3 main, display 2 left of it in its third mode, the television
  // turned and mirroring the laptop; the monitor of display 3 at volume 50.
  ASSERT_EQ(permanently([](ConfigurationRef c) {
              configureDisplayOrigin(c, 3, 0, 0);
              configureDisplayOrigin(c, 1, 1920, 0);
              configureDisplayOrigin(c, 2, -1920, 0);
              configureDisplayOrigin(c, 4, 1920, -1080);
            }),
            GraphicsStatus::success);
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayMode(c, 2, 3); }), GraphicsStatus::success);
  ASSERT_EQ(setDisplayRotation(2, 90), GraphicsStatus::success);
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayMirrorOfDisplay(c, 4, 1); }), GraphicsStatus::success);
  ASSERT_TRUE(sim::setMonitorValue(3, 0x62, 50));
  const auto before = seen();
  ASSERT_TRUE(before.at(3).main);
  ASSERT_EQ(before.at(4).mirrorOf, 1u);
  // A configuration for this session only is not kept.
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayMirrorOfDisplay(c, 4, kNoDisplay); },
                        ConfigureOption::forSession),
            GraphicsStatus::success);

  restart(loaded(kDefaultMachine));
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(sim::monitorValue(3, 0x62), 50);
  EXPECT_EQ(sim::restoredMachineState().displays, (std::vector<std::uint32_t>{3, 1, 2, 4}));
  EXPECT_EQ(sim::restoredMachineState().monitors, (std::vector<std::uint32_t>{2, 3}));

  // Stopping the mirror after the restart still puts the television back
  // where it stood before it joined.
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayMirrorOfDisplay(c, 4, kNoDisplay); }),
            GraphicsStatus::success);
  EXPECT_EQ(displayBounds(4), makeRect(1920, -1080, 1920, 1080));

  // A new machine on the same home reads none of it.
  restart(loaded(kDefaultMachine), sim::KeptState::ignore);
  EXPECT_EQ(displayBounds(3), makeRect(-1920, 0, 1920, 1200));
  EXPECT_EQ(sim::monitorValue(3, 0x62), 30);
  EXPECT_TRUE(sim::restoredMachineState().displays.empty());
}

TEST_F(MachineState, AChangedMachineStartsFromItsDescriptionForWhatNoLongerMatches) {
  ASSERT_EQ(permanently([](ConfigurationRef c) {
              configureDisplayOrigin(c, 3, 0, 960);
              configureDisplayMode(c, 3, 2);
            }),
            GraphicsStatus::success);
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 12));
  const Rect helmar = displayBounds(3);

  // The 27" monitor is gone; the 24" monitor lost the mode it was in; a new
  // display stands where the 24" monitor was kept.
  auto changed = loaded(kDefaultMachine);
  machine::DisplayDescription fresh = changed.displays[1];
  changed.displays.erase(changed.displays.begin() + 1);
  changed.displays[1].modes.resize(1);
  changed.displays[1].currentMode = 0;
  fresh.name = "newcomer";
  fresh.displayID = 7;
  fresh.serial = 7;
  fresh.unit = 7;
  fresh.originX = 0;
  fresh.originY = 960;
  changed.displays.push_back(fresh);
  restart(changed);

  EXPECT_EQ(displayBounds(3).origin, helmar.origin) << "the kept place, in the mode the description gives";
  EXPECT_EQ(sim::displayState(3)->modeIndex, changed.displays[1].currentMode);
  EXPECT_NE(displayBounds(7).origin, (Point{0, 960})) << "the new display made way";
  EXPECT_EQ(orvane_test::arrangementFault(), "");
  EXPECT_EQ(sim::restoredMachineState().monitors, std::vector<std::uint32_t>{3}) << "the 24\" monitor's memory";

  // The monitor that went keeps its memory in the file: back on the first
  // machine, it has its value again.
  ASSERT_TRUE(sim::setMonitorValue(3, 0x10, 40));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(sim::monitorValue(2, 0x10), 12);
  EXPECT_EQ(sim::monitorValue(3, 0x10), 40);
}

TEST_F(MachineState, AFileThatCannotBeReadIsLoggedAndTheMachineBootsClean) {
  const auto clean = seen();
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* logged;
    bool keptAside;
  } cases[] = {
      {"not a property list", [](const auto& p) { std::ofstream(p) << "displays: everywhere"; },
       "could not be read", true},
      {"a folder", [](const auto& p) { std::filesystem::create_directories(p); }, "could not be opened", false},
      {"entries of the wrong kind",
       [](const auto& p) {
         std::string error;
         plistio::writeDictionary(p.string(),
                                  {{"Boots", Value("many")},
                                   {"Displays", Value(Array{Value(1), Value(Dictionary{{"VendorID", Value(0x610)}})})},
                                   {"Monitors", Value("none")}},
                                  error);
       },
       "does not read as what it keeps", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::saveMachineState();
    std::filesystem::remove_all(stateFile());
    c.make(stateFile());
    markLog();
    restart(loaded(kDefaultMachine));
    EXPECT_EQ(seen(), clean);
    EXPECT_TRUE(loggedContains(c.logged));
    EXPECT_EQ(std::filesystem::exists(stateFile().string() + ".corrupt"), c.keptAside);
    std::filesystem::remove_all(stateFile().string() + ".corrupt");
  }
  // The folder is left alone: nothing is saved over it.
  std::filesystem::remove_all(stateFile());
  std::filesystem::create_directories(stateFile());
  restart(loaded(kDefaultMachine));
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 4, 1536, -1080); }), GraphicsStatus::success);
  sim::saveMachineState();
  EXPECT_TRUE(std::filesystem::is_directory(stateFile()));
  EXPECT_FALSE(sim::restoredMachineState().problem.empty());
}

TEST_F(MachineState, EachBootHasItsOwnBootTime) {
  auto seconds = [] { return kernelBootTime().value_or(BootTime{}).seconds; };
  EXPECT_EQ(seconds(), sim::kFirstBootTime.seconds) << "a new machine boots as it always did";
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(seconds(), sim::kFirstBootTime.seconds + 1);
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(seconds(), sim::kFirstBootTime.seconds + 2);
  restart(loaded(kDefaultMachine), sim::KeptState::ignore);
  EXPECT_EQ(seconds(), sim::kFirstBootTime.seconds);
}

TEST_F(MachineState, AChangeNotYetSavedNeverReachesTheNextMachinesHome) {
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 4, 1536, -1080); }), GraphicsStatus::success);
  // A new machine on another home before the save fell due.
  orvane_test::TempDir other;
  sim::FreshMachineOptions options;
  options.home = other.path();
  options.keptState = sim::KeptState::restore;
  sim::freshMachine(options);
  boot(loaded(kDefaultMachine));
  advance(1.0);
  sim::saveMachineState();
  // Neither this machine's home nor the first one's holds the change.
  for (const auto& file : {other.path() / sim::kMachineStateFile, stateFile()}) {
    std::string error;
    const auto kept = plistio::readDictionary(file.string(), error);
    ASSERT_TRUE(kept) << file << ": " << error;
    EXPECT_EQ(kept->count("Displays"), 0u) << file;
    EXPECT_EQ(kept->at("Boots"), Value(1)) << file;
  }
}

}  // namespace
