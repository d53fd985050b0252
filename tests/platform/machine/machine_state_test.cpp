// What the simulated Mac keeps in its home across restarts, as a Mac and its
// monitors do: the window server's permanent configuration, each monitor's
// stored values and its own boot; what it does with a file it cannot read,
// and with a machine description that changed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "platform/core/detail/plist_io.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/iokit/registry.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/registry.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/system/launch_at_login.h"
#include "platform/system/system_info.h"
#include "support/arrangement_check.h"
#include "support/fresh_machine.h"
#include "support/kept_state.h"
#include "support/lookups.h"
#include "support/property_lists.h"
#include "support/recorded.h"

using namespace platform;
using orvane_test::entryAt;
using orvane_test::lastRecorded;
using orvane_test::required;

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

// A VCP code as the state file names it ("0x10").
std::string codeName(std::uint8_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
  return text;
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
  std::string stateBytes() const {
    std::ifstream in(stateFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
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

// A monitor keeps its values in itself: away from the machine for a run or
// more, unplugged during a run, or a spare plugged in after boot, it has them
// again whenever it attaches; and the file keeps one entry a monitor.
TEST_F(MachineState, EveryMonitorKeepsItsValuesWhileItIsAwayAndHasThemAgainWhenItAttaches) {
  ASSERT_TRUE(sim::setMonitorValue(3, 0x10, 11));
  restart(loaded(kDefaultMachine));
  // Unplugged during the run, then another monitor's value changes and is saved.
  std::string error;
  ASSERT_TRUE(sim::unplugDisplay(3, error)) << error;
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 33));
  advance(1.0);
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(sim::monitorValue(3, 0x10), 11);
  EXPECT_EQ(sim::monitorValue(2, 0x10), 33);

  // Plugged out and in again within a run, it is the same monitor.
  ASSERT_TRUE(sim::setMonitorValue(3, 0x12, 44));
  ASSERT_TRUE(sim::unplugDisplay(3, error)) << error;
  ASSERT_TRUE(sim::plugDisplayAgain(loaded(kDefaultMachine).displays[2], error)) << error;
  EXPECT_EQ(sim::monitorValue(3, 0x12), 44);

  // The spare (the 27" monitor's twin) plugged in run after run.
  for (std::uint16_t run = 1; run <= 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(sim::plugDisplay("norvik27b", error)) << error;
    EXPECT_EQ(sim::monitorValue(5, 0x10), run == 1 ? 70 : 10 + run - 1) << "the value of the run before";
    ASSERT_TRUE(sim::setMonitorValue(5, 0x10, static_cast<std::uint16_t>(10 + run)));
    restart(loaded(kDefaultMachine));
  }
  EXPECT_EQ(sim::monitorValue(2, 0x10), 33) << "its twin kept its own";
  std::string readError;
  const auto kept = plistio::readDictionary(stateFile().string(), readError);
  ASSERT_TRUE(kept) << readError;
  std::vector<std::pair<std::int64_t, std::int64_t>> monitors;  // display ID and brightness
  for (const Value& entry : *kept->at("Monitors").asArray()) {
    const Dictionary& m = *entry.asDictionary();
    monitors.emplace_back(*m.at("DisplayID").asInteger(), *m.at("Values").asDictionary()->at("0x10").asInteger());
  }
  EXPECT_EQ(monitors, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 33}, {3, 11}, {5, 14}}));
}

// Two monitors of one identity (vendor, model and serial) are told apart by
// where they attach: each takes back the memory last attached at its display
// ID, before any other monitor of the identity takes the first memory free.
TEST_F(MachineState, TwinMonitorsTakeBackTheMemoryOfTheDisplayIDTheyAttachAt) {
  std::string error;
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 20));
  ASSERT_TRUE(sim::plugDisplay("norvik27b", error)) << error;
  ASSERT_TRUE(sim::setMonitorValue(5, 0x10, 55));
  const auto machine = loaded(kDefaultMachine);
  const machine::DisplayDescription& norvik = machine.displays[1];
  machine::DisplayDescription twin = machine.spares[0];
  ASSERT_EQ(std::tie(norvik.vendor, norvik.model, norvik.serial), std::tie(twin.vendor, twin.model, twin.serial));

  // Only the spare, attached at boot where the 27" monitor was: by its display ID.
  auto onlyTheSpare = machine;
  onlyTheSpare.displays[1] = twin;
  restart(onlyTheSpare);
  EXPECT_EQ(sim::monitorValue(5, 0x10), 55);

  // A twin at a display ID neither had, listed before the 27" monitor: the
  // 27" monitor still finds its own, the newcomer the other.
  auto newcomer = machine;
  twin.displayID = 9;
  newcomer.displays.insert(newcomer.displays.begin() + 1, twin);
  restart(newcomer);
  EXPECT_EQ(sim::monitorValue(2, 0x10), 20);
  EXPECT_EQ(sim::monitorValue(9, 0x10), 55);
  EXPECT_EQ(sim::restoredMachineState().monitors, (std::vector<std::uint32_t>{9, 2, 3}));

  // Back on the machine as described: the spare's memory went to display 9,
  // so the spare at display 5 takes the first one free of its identity.
  ASSERT_TRUE(sim::setMonitorValue(9, 0x10, 66));
  restart(machine);
  EXPECT_EQ(sim::monitorValue(2, 0x10), 20);
  ASSERT_TRUE(sim::plugDisplay("norvik27b", error)) << error;
  EXPECT_EQ(sim::monitorValue(5, 0x10), 66);

  // A file of an older run keeps one entry per monitor attached then, with no
  // display ID: two entries of one identity are the twins' two memories.
  auto memory = [&](int brightness) {
    return Value(Dictionary{{"VendorID", Value(norvik.vendor)},
                            {"ProductID", Value(norvik.model)},
                            {"SerialNumber", Value(norvik.serial)},
                            {"Values", Value(Dictionary{{"0x10", Value(brightness)}})}});
  };
  sim::saveMachineState();  // what the plug changed is saved first, then the file is replaced
  ASSERT_TRUE(plistio::writeDictionary(stateFile().string(), {{"Monitors", Value(Array{memory(21), memory(56)})}}, error))
      << error;
  restart(machine);
  ASSERT_TRUE(sim::plugDisplay("norvik27b", error)) << error;
  EXPECT_EQ(sim::monitorValue(2, 0x10), 21);
  EXPECT_EQ(sim::monitorValue(5, 0x10), 56);
  EXPECT_TRUE(sim::restoredMachineState().ignored.empty());
}

// The window server keeps the configuration of each set of displays and
// gives it back when the same displays attach again, in the same run or a
// later one: a display back from an unplug has its place, mode, rotation,
// underscan and mirroring again, and so do the others of its set.
TEST_F(MachineState, EachSetOfDisplaysHasItsConfigurationBackWhenTheSameDisplaysAttachAgain) {
  const auto machine = loaded(kDefaultMachine);
  auto underscan = [] {
    float fraction = 0;
    EXPECT_EQ(displayUnderscan(4, fraction), GraphicsStatus::success);
    return fraction;
  };
  std::string error;
  auto unplug = [&](DisplayID id) { ASSERT_TRUE(sim::unplugDisplay(id, error)) << error; };
  auto plug = [&](DisplayID id) { ASSERT_TRUE(sim::plugDisplayAgain(machine.displays[id - 1], error)) << error; };

  // All four: the 24" monitor above the laptop in its 10-bit mode, the 27"
  // monitor turned, the television mirroring the laptop, underscanned.
  ASSERT_EQ(permanently([](ConfigurationRef c) {
              configureDisplayOrigin(c, 3, 0, -1200);
              configureDisplayMode(c, 3, 2);
              configureDisplayMirrorOfDisplay(c, 4, 1);
            }),
            GraphicsStatus::success);
  ASSERT_EQ(setDisplayRotation(2, 90), GraphicsStatus::success);
  ASSERT_EQ(setDisplayUnderscan(4, 0.9f), GraphicsStatus::success);
  const auto all = seen();
  ASSERT_EQ(all.at(3).bounds, makeRect(0, -1200, 1920, 1200));
  ASSERT_EQ(all.at(4).mirrorOf, 1u);

  // Without the 24" monitor, another set: the television shows its own picture, unscaled.
  unplug(3);
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayMirrorOfDisplay(c, 4, kNoDisplay); }),
            GraphicsStatus::success);
  ASSERT_EQ(setDisplayUnderscan(4, 1.0f), GraphicsStatus::success);
  const auto withoutThe24 = seen();

  plug(3);
  EXPECT_EQ(seen(), all);
  EXPECT_FLOAT_EQ(underscan(), 0.9f);
  unplug(3);
  EXPECT_EQ(seen(), withoutThe24);
  EXPECT_FLOAT_EQ(underscan(), 1.0f);
  // The television leaves that set and comes back to it as it was there.
  unplug(4);
  plug(4);
  EXPECT_EQ(seen(), withoutThe24);
  EXPECT_EQ(orvane_test::arrangementFault(), "");

  // A later run with all four attached has their configuration.
  restart(machine);
  EXPECT_EQ(seen(), all);
  EXPECT_FLOAT_EQ(underscan(), 0.9f);
  EXPECT_EQ(sim::restoredMachineState().displays, (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

// Two monitors of one identity, both attached at boot, have unit numbers of
// their own, which their framebuffers' locations carry: each keeps its own
// place and values across a restart, whichever attached first before it.
TEST_F(MachineState, TwinMonitorsKeepTheirOwnPlacesAndBusesAcrossARestart) {
  auto twins = loaded(kDefaultMachine);
  twins.displays.push_back(twins.spares[0]);
  twins.spares.erase(twins.spares.begin());
  restart(twins);
  // The first 27" monitor plugged out and in again now follows its twin.
  std::string error;
  ASSERT_TRUE(sim::unplugDisplay(2, error)) << error;
  ASSERT_TRUE(sim::plugDisplayAgain(twins.displays[1], error)) << error;
  ASSERT_EQ(permanently([](ConfigurationRef c) {
              configureDisplayOrigin(c, 5, -3840, 0);
              configureDisplayOrigin(c, 2, 1536, 0);
            }),
            GraphicsStatus::success);
  ASSERT_TRUE(sim::setMonitorValue(2, 0x12, 20));
  ASSERT_TRUE(sim::setMonitorValue(5, 0x12, 55));
  const auto before = seen();

  restart(twins);
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(displayBounds(5).origin, (Point{-3840, 0}));
  EXPECT_EQ(sim::monitorValue(2, 0x12), 20);
  EXPECT_EQ(sim::monitorValue(5, 0x12), 55);
  EXPECT_EQ(std::pair(displayUnitNumber(2), displayUnitNumber(5)), std::pair(1u, 4u));
  for (DisplayID id : {2u, 5u}) {
    const auto info = ioDisplayCreateInfoDictionary(sim::registryServicesOf(id)->framebuffer, 0);
    const std::string location = *info->at("IODisplayLocation").asString();
    EXPECT_NE(location.find("AppleIntelFramebuffer@" + std::to_string(displayUnitNumber(id)) + "/"), std::string::npos)
        << location;
  }
}

// A file of an older run keeps no unit numbers: a set of it is still the set
// of the displays attached, each entry paired with a display of its identity,
// twins in the file's order, each display once. So both twins have their own
// places again, and keep them when one is plugged out and in again (which
// puts it after its twin): the set restored takes the displays' unit numbers.
TEST_F(MachineState, TwinsRestoredFromEntriesWithoutUnitNumbersTakeOnePlaceEach) {
  auto twins = loaded(kDefaultMachine);
  twins.displays.push_back(twins.spares[0]);
  twins.spares.erase(twins.spares.begin());
  restart(twins);
  ASSERT_EQ(permanently([](ConfigurationRef c) {
              configureDisplayOrigin(c, 5, 1536, 0);
              configureDisplayOrigin(c, 2, 3456, 0);
              configureDisplayOrigin(c, 4, 1536, -1080);
            }),
            GraphicsStatus::success);
  const auto before = seen();
  ASSERT_EQ(before.at(5).bounds.origin, (Point{1536, 0})) << "the second twin where the description puts the first";
  ASSERT_EQ(before.at(2).bounds.origin, (Point{3456, 0}));
  // Without the second twin, another set, kept first: the twins' set is the
  // file's other set.
  std::string error;
  ASSERT_TRUE(sim::unplugDisplay(5, error)) << error;
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 2, 1536, 0); }), GraphicsStatus::success);
  sim::saveMachineState();

  auto file = plistio::readDictionary(stateFile().string(), error);
  ASSERT_TRUE(file) << error;
  auto withoutUnits = [](Value& set) {
    const Array* entries = set.asArray();
    ASSERT_TRUE(entries);
    Array stripped;
    for (const Value& entry : *entries) {
      ASSERT_TRUE(entry.isDictionary());
      Dictionary d = *entry.asDictionary();
      EXPECT_EQ(d.erase("Unit"), 1u);
      stripped.push_back(Value(std::move(d)));
    }
    set = Value(std::move(stripped));
  };
  ASSERT_TRUE(file->count("Displays") && file->count("DisplaySets"));
  Array* otherSets = (*file)["DisplaySets"].asArray();
  ASSERT_TRUE(otherSets && otherSets->size() == 1u);
  withoutUnits((*file)["Displays"]);
  withoutUnits(otherSets->front());
  ASSERT_TRUE(plistio::writeDictionary(stateFile().string(), *file, error)) << error;

  restart(twins);
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(sim::restoredMachineState().displays, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(orvane_test::arrangementFault(), "");

  ASSERT_TRUE(sim::unplugDisplay(2, error)) << error;
  ASSERT_TRUE(sim::plugDisplayAgain(twins.displays[1], error)) << error;
  EXPECT_EQ(seen(), before);
}

// A stored value is given back up to the monitor's maximum, the maximum
// itself included; one above it is not the monitor's own.
TEST_F(MachineState, AStoredValueUpToTheMaximumIsGivenBackAtAttach) {
  const auto helmar = loaded(kDefaultMachine).displays[2];
  const struct {
    std::uint8_t code;
    std::uint16_t stored, expected;
  } cases[] = {{0x62, 99, 99}, {0x10, 100, 100}, {0x12, 101, 75}};  // each of maximum 100
  Dictionary values;
  for (const auto& c : cases) values[codeName(c.code)] = Value(c.stored);
  const Dictionary memory{{"VendorID", Value(helmar.vendor)},
                          {"ProductID", Value(helmar.model)},
                          {"SerialNumber", Value(helmar.serial)},
                          {"DisplayID", Value(3)},
                          {"Values", Value(values)}};
  std::string error;
  ASSERT_TRUE(plistio::writeDictionary(stateFile().string(), {{"Monitors", Value(Array{Value(memory)})}}, error))
      << error;
  restart(loaded(kDefaultMachine));
  for (const auto& c : cases) EXPECT_EQ(sim::monitorValue(3, c.code), c.expected) << codeName(c.code);
  EXPECT_EQ(sim::restoredMachineState().ignored,
            std::vector<std::string>{"Monitors[0].Values.0x12: 101 is above the monitor's maximum 100"});
}

// The window server keeps a television's underscan as it keeps its arrangement.
TEST_F(MachineState, ARestartKeepsTheUnderscan) {
  ASSERT_EQ(setDisplayUnderscan(4, 0.9f), GraphicsStatus::success);
  restart(loaded(kDefaultMachine));
  float fraction = 0;
  ASSERT_EQ(displayUnderscan(4, fraction), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(fraction, 0.9f);
  // A display without underscan keeps none.
  std::string error;
  const auto kept = plistio::readDictionary(stateFile().string(), error);
  ASSERT_TRUE(kept) << error;
  std::vector<std::uint32_t> withUnderscan;
  for (const Value& entry : *kept->at("Displays").asArray())
    if (entry.asDictionary()->count("Underscan"))
      withUnderscan.push_back(static_cast<std::uint32_t>(*entry.asDictionary()->at("SerialNumber").asInteger()));
  EXPECT_EQ(withUnderscan, std::vector<std::uint32_t>{16843009u});
}

// A hand-edited or damaged file: what does not read is logged, listed and
// passed over; what reads still counts.
TEST_F(MachineState, WhatAFileHoldsThatDoesNotReadIsReportedAndTheRestStillCounts) {
  auto display = [](std::uint32_t vendor, std::uint32_t model, std::uint32_t serial, Dictionary more) {
    Dictionary d{{"VendorID", Value(vendor)}, {"ProductID", Value(model)}, {"SerialNumber", Value(serial)},
                 {"OriginX", Value(0)},       {"OriginY", Value(0)},       {"Mode", Value(0)},
                 {"Rotation", Value(0)},      {"Main", Value(false)}};
    for (auto& [key, value] : more) d[key] = value;
    return Value(d);
  };
  const auto machine = loaded(kDefaultMachine);
  const auto& helmar = machine.displays[2];
  const auto& tv = machine.displays[3];
  const Dictionary helmarMemory{{"VendorID", Value(helmar.vendor)},
                                {"ProductID", Value(helmar.model)},
                                {"SerialNumber", Value(helmar.serial)},
                                {"DisplayID", Value(3)},
                                {"Values", Value(Dictionary{{"0x10", Value(11)},
                                                            {"0x12", Value("bright")},
                                                            {"0x16", Value(70000)},
                                                            {"0x62", Value(500)},
                                                            {"volume", Value(5)},
                                                            {"vol\nume", Value(5)}})}};
  Dictionary copy = helmarMemory;
  copy["Values"] = Value(Dictionary{{"0x10", Value(99)}});
  std::string error;
  ASSERT_TRUE(plistio::writeDictionary(
      stateFile().string(),
      {{"Boots", Value("many")},
       {"Displays",
        Value(Array{display(0x1234, 0x5678, 9, {}),
                    display(helmar.vendor, helmar.model, helmar.serial, {{"Rotation", Value("left")}}),
                    display(tv.vendor, tv.model, tv.serial,
                            {{"OriginX", Value(1536)},
                             {"OriginY", Value(-1080)},
                             {"Underscan", Value(1.5)},
                             {"MirrorOf", Value(7)}})})},
       {"DisplaySets",
        Value(Array{Value("x"),
                    Value(Array{display(tv.vendor, tv.model, tv.serial, {{"OriginX", Value(-1920)}}),
                                display(helmar.vendor, helmar.model, helmar.serial, {{"Rotation", Value("left")}})}),
                    Value(Array{display(0x1234, 0x5678, 9, {})})})},
       {"Monitors", Value(Array{Value(helmarMemory), Value(copy), Value(3)})}},
      error))
      << error;
  markLog();
  restart(machine);

  EXPECT_EQ(sim::monitorValue(3, 0x10), 11) << "the first entry of the monitor";
  EXPECT_EQ(sim::monitorValue(3, 0x12), 75) << "as described";
  EXPECT_EQ(sim::monitorValue(3, 0x62), 30) << "as described";
  EXPECT_EQ(sim::restoredMachineState().displays, std::vector<std::uint32_t>{4});
  const std::vector<std::string> ignored{
      "Boots: \"many\" is not a whole number",
      "Displays[1]: Rotation \"left\" is not a whole number",
      "Displays[2].Underscan: 1.5 is not a picture scale above 0 and at most 1",
      "Displays[2].MirrorOf: 7 is no display of the list that was kept",
      "DisplaySets[0]: \"x\" is not a list",
      "DisplaySets[1]: its entry 1 does not read: Rotation \"left\" is not a whole number",
      "Monitors[0].Values.0x12: \"bright\" is not a whole number",
      "Monitors[0].Values.0x16: 70000 is outside 0 to 65535",
      "Monitors[0].Values.vol\\u000Aume: \"vol\\u000Aume\" is not a VCP code",
      "Monitors[0].Values.volume: \"volume\" is not a VCP code",
      "Monitors[2]: 3 is not a dictionary",
      "Monitors[1]: a second entry for the monitor of Monitors[0]",
      "Displays[0]: no display of this machine is vendor 0x1234, model 0x5678, serial 9",
      "DisplaySets[2]: no display of this machine is vendor 0x1234, model 0x5678, serial 9",
      "Displays[2].Mode: 0 is no mode of display 4, which keeps the mode it shows",
      "Monitors[0].Values.0x62: 500 is above the monitor's maximum 100",
  };
  EXPECT_EQ(sim::restoredMachineState().ignored, ignored);
  for (const auto& what : ignored) EXPECT_TRUE(loggedContains(what.substr(0, what.find(':')) + " was ignored: "));
  float underscan = 0;
  ASSERT_EQ(displayUnderscan(4, underscan), GraphicsStatus::success);
  EXPECT_EQ(underscan, 1.0f);
  EXPECT_EQ(displayBounds(4).origin, (Point{1536, -1080}));
}

// A value nested deeper than the reader takes is passed over on its own,
// logged and listed: the monitors' values around it still count, and the
// file is not set aside. The file keeps the entry holding it whole, never
// cut, until the machine writes that entry, and an entry it cannot hold at
// all (a UID) for good.
TEST_F(MachineState, AValueNestedTooDeepIsPassedOverAndEveryMonitorKeepsItsValues) {
  const auto machine = loaded(kDefaultMachine);
  const auto& helmar = machine.displays[2];
  // As another tool writes it: a monitor's memory with a note 80 lists deep, and a UID.
  orvane_test::BinaryPlistBuilder b;
  auto deep = b.integer(1, 1);
  for (int i = 0; i < 80; ++i) deep = b.array({deep});
  const auto memory = b.dictionary({{b.ascii("VendorID"), b.integer(helmar.vendor)},
                                    {b.ascii("ProductID"), b.integer(helmar.model)},
                                    {b.ascii("SerialNumber"), b.integer(helmar.serial)},
                                    {b.ascii("DisplayID"), b.integer(3)},
                                    {b.ascii("Values"), b.dictionary({{b.ascii("0x10"), b.integer(11)}})},
                                    {b.ascii("Note"), deep}});
  const std::string bytes =
      b.bytes(b.dictionary({{b.ascii("Monitors"), b.array({memory})}, {b.ascii("Extra"), b.uid(9)}}));
  std::ofstream(stateFile(), std::ios::binary) << bytes;
  const auto monitorsAsWritten = orvane_test::binaryPlistEntries(bytes, "Monitors");
  markLog();
  restart(machine);
  EXPECT_EQ(sim::monitorValue(3, 0x10), 11);
  EXPECT_FALSE(std::filesystem::exists(stateFile().string() + ".corrupt"));
  std::string where = "\"Monitors\" > item 1 > \"Note\"";
  for (int i = 0; i < 61; ++i) where += " > item 1";
  EXPECT_EQ(sim::restoredMachineState().ignored,
            (std::vector<std::string>{where + ": nested more than 64 levels deep",
                                      "\"Extra\": a UID, which the machine state does not hold"}));
  EXPECT_TRUE(loggedContains(where + " was ignored: nested more than 64 levels deep"));
  EXPECT_TRUE(loggedContains("\"Extra\" was ignored: a UID, which the machine state does not hold"));
  EXPECT_TRUE(loggedContains(": the value of \"Monitors\" is kept on disk as the file holds it, read in part, until "
                             "the machine writes that key"));
  // The boot wrote the file: the entry is there as it was.
  EXPECT_EQ(orvane_test::binaryPlistEntries(stateBytes(), "Monitors"), monitorsAsWritten);
  // The machine writes its monitors' memories: its own entry, the note gone.
  ASSERT_TRUE(sim::setMonitorValue(3, 0x10, 12));
  sim::saveMachineState();
  const std::string saved = stateBytes();
  const auto monitorsNow = orvane_test::binaryPlistEntries(saved, "Monitors");
  ASSERT_EQ(monitorsNow.size(), 1u);
  EXPECT_NE(monitorsNow, monitorsAsWritten);
  EXPECT_EQ(orvane_test::binaryPlistEntries(saved, "Extra"), std::vector<std::string>{"8009"});
  restart(machine);
  EXPECT_EQ(sim::monitorValue(3, 0x10), 12);
  EXPECT_EQ(orvane_test::binaryPlistEntries(stateBytes(), "Extra"), std::vector<std::string>{"8009"});
}

// The window server keeps sixteen sets of displays: a file with more has the
// others passed over, and says so. A kept mode that a display lacks is passed
// over by name, at boot and when its set attaches again at a hot plug.
TEST_F(MachineState, SetsBeyondSixteenAndModesADisplayLacksAreNamed) {
  const auto machine = loaded(kDefaultMachine);
  restart(machine);
  std::string error;
  ASSERT_TRUE(sim::unplugDisplay(3, error)) << error;
  ASSERT_TRUE(sim::plugDisplayAgain(machine.displays[2], error)) << error;
  sim::saveMachineState();
  auto file = plistio::readDictionary(stateFile().string(), error);
  ASSERT_TRUE(file) << error;
  // The set without the 24" monitor keeps a mode the television lacks; the
  // laptop's entry of the set of all four is a set of its own eighteen times.
  const Value kept = entryAt(*file, "DisplaySets", "key"), attached = entryAt(*file, "Displays", "key");
  ASSERT_TRUE(kept.asArray() && kept.asArray()->size() == 1u && attached.asArray());
  Array sets = *kept.asArray();
  for (Value& entry : *sets[0].asArray())
    if (entry.asDictionary()->at("VendorID") == Value(machine.displays[3].vendor))
      (*entry.asDictionary())["Mode"] = Value(9999);
  for (int i = 0; i < 18; ++i) sets.push_back(Value(Array{entryAt(*attached.asArray(), 0, "display")}));
  (*file)["DisplaySets"] = Value(sets);
  ASSERT_TRUE(plistio::writeDictionary(stateFile().string(), *file, error)) << error;
  markLog();

  restart(machine);
  const std::string cut = "DisplaySets[15] to DisplaySets[18] (4 sets)";
  EXPECT_EQ(sim::restoredMachineState().ignored,
            std::vector<std::string>{cut + ": the window server keeps 16 sets of displays, the last attached first"});
  EXPECT_TRUE(loggedContains(cut + " was ignored: the window server keeps 16 sets"));
  const auto before = sim::displayState(4);
  ASSERT_TRUE(before);
  ASSERT_TRUE(sim::unplugDisplay(3, error)) << error;
  const std::string missing = "the Mode kept for display 4 in its set: 9999 is no mode of display 4, which keeps the "
                              "mode it shows";
  EXPECT_EQ(lastRecorded(sim::restoredMachineState().ignored, "the entries passed over"), missing);
  EXPECT_TRUE(loggedContains("the Mode kept for display 4 in its set was ignored: 9999 is no mode of display 4"));
  EXPECT_EQ(required(sim::displayState(4), "display 4")->modeNumber, before->modeNumber);
}

// A registered login item is the machine's, kept in its home: the app's own
// (also one awaiting the person's approval) and its login helper's job. A
// value of the file that does not read is named and passed over.
TEST_F(MachineState, TheRegisteredLoginItemsAreKeptAcrossARestart) {
  std::string error;
  ASSERT_TRUE(registerMainAppLoginItem(error)) << error;
  ASSERT_TRUE(setLoginHelperEnabled("app.example.Helper", true));
  const auto jobs = loginJobDictionaries();
  ASSERT_TRUE(jobs && jobs->size() == 1u);
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);
  EXPECT_EQ(loginJobDictionaries(), jobs);

  ASSERT_TRUE(unregisterMainAppLoginItem(error)) << error;
  ASSERT_TRUE(setLoginHelperEnabled("app.example.Helper", false));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered);
  EXPECT_EQ(loginJobDictionaries(), Array{});

  sim::setLoginItemNeedsApproval(true);
  ASSERT_TRUE(registerMainAppLoginItem(error)) << error;
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::requiresApproval);
  restart(loaded(kDefaultMachine), sim::KeptState::ignore);
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered) << "a new machine has none";

  ASSERT_TRUE(plistio::writeDictionary(stateFile().string(),
                                       {{"LoginItem", Value(5)}, {"LoginJobs", Value(Array{Value(3), *jobs->begin()})}},
                                       error))
      << error;
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered);
  EXPECT_EQ(loginJobDictionaries(), jobs);
  EXPECT_EQ(sim::restoredMachineState().ignored,
            (std::vector<std::string>{"LoginItem: 5 is not \"enabled\" or \"requiresApproval\"",
                                      "LoginJobs[0]: 3 is not a dictionary"}));

  // A login item the file holds as nothing the reader takes (a UID) stays as
  // it was until the app registers one; then the file holds that alone.
  orvane_test::BinaryPlistBuilder b;
  const auto key = b.ascii("LoginItem");
  const auto uid = b.uid(7);
  std::ofstream(stateFile(), std::ios::binary | std::ios::trunc) << b.bytes(b.dictionary({{key, uid}}));
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::notRegistered);
  sim::saveMachineState();
  EXPECT_EQ(orvane_test::binaryPlistEntries(stateBytes(), "LoginItem"), std::vector<std::string>{"8007"});
  ASSERT_TRUE(registerMainAppLoginItem(error)) << error;
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);
  EXPECT_EQ(orvane_test::binaryPlistEntries(stateBytes(), "LoginItem"), std::vector<std::string>{"57656e61626c6564"})
      << "\"enabled\", the kept entry gone";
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
       "was ignored", false},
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

// The kept boot time against the clock, at it and a second either side: a
// boot is never at or within a second after the last one the home saw.
TEST_F(MachineState, ABootStartsASecondAfterAKeptBootTimeThatIsNotASecondBehindTheClock) {
  const double clock = static_cast<double>(sim::kFirstBootTime.seconds) + sim::kFirstBootTime.microseconds / 1e6;
  const struct {
    double kept;  // relative to the clock
    double boot;
  } cases[] = {{-1.5, 0}, {-1, 0}, {-0.5, 0.5}, {0, 1}, {0.5, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE("kept boot time at the clock " + std::to_string(c.kept));
    sim::saveMachineState();
    std::string error;
    ASSERT_TRUE(plistio::writeDictionary(stateFile().string(), {{"Boots", Value(0)}, {"BootTime", Value(clock + c.kept)}},
                                         error))
        << error;
    restart(loaded(kDefaultMachine));
    const auto boot = kernelBootTime().value_or(BootTime{});
    EXPECT_NEAR(static_cast<double>(boot.seconds) + boot.microseconds / 1e6, clock + c.boot, 1e-6);
  }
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

// A suite of its own: the file-size limit (ulimit -f) is the process's. With
// no room for the file, as on a full disk, what the machine keeps stays in
// memory and the next write that can makes up for it: the next change's, or
// the end of the run's, though nothing changed after the room came back.
class MachineStateWithoutRoom : public MachineState {
 protected:
  void TearDown() override {
    roomAgain();
    MachineState::TearDown();
  }
  void noRoom() {
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before_), 0);
    rlimit low = before_;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    limited_ = true;
  }
  void roomAgain() {
    if (std::exchange(limited_, false)) {
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before_), 0);
    }
  }
  std::optional<std::int64_t> keptBoots() const {
    std::string error;
    const auto kept = plistio::readDictionary(stateFile().string(), error);
    return kept && kept->contains("Boots") ? kept->at("Boots").asInteger() : std::nullopt;
  }

 private:
  rlimit before_{};
  bool limited_ = false;
};

TEST_F(MachineStateWithoutRoom, WhatCouldNotBeWrittenIsWrittenByTheNextChangeOrTheEnd) {
  // A boot counted while the disk is full, and nothing changed after.
  noRoom();
  markLog();
  restart(loaded(kDefaultMachine));
  EXPECT_TRUE(loggedContains("could not be written: ")) << "the boot's own write";
  EXPECT_EQ(keptBoots(), 1);
  roomAgain();
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(keptBoots(), 3) << "the end of the run wrote the boot the full disk had refused";

  // A monitor's value, an arrangement and a login item set while it is full.
  noRoom();
  markLog();
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 66));
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 4, 1536, -1080); }), GraphicsStatus::success);
  std::string error;
  ASSERT_TRUE(registerMainAppLoginItem(error)) << error;
  advance(1.0);
  EXPECT_TRUE(loggedContains("Machine state file " + stateFile().string() + " could not be written: "));
  EXPECT_NE(orvane_test::keptMonitorValue(stateFile(), 2, 0x10), 66);
  roomAgain();
  const auto arranged = seen();
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(sim::monitorValue(2, 0x10), 66);
  EXPECT_EQ(seen(), arranged);
  EXPECT_EQ(mainAppLoginItemStatus(), LoginItemStatus::enabled);

  // With room again, the next change writes what the full disk refused.
  noRoom();
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 67));
  advance(1.0);
  roomAgain();
  ASSERT_TRUE(sim::setMonitorValue(3, 0x10, 12));
  advance(1.0);
  EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 2, 0x10), 67);
  EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 3, 0x10), 12);
}

}  // namespace
