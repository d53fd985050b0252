// What the simulated Mac keeps in its home across restarts as a whole, as a
// Mac and its monitors do: a restart keeps the window server's permanent
// configuration and each monitor's stored values, and counts its own boot;
// what it does with a file it cannot read, with one it cannot write, and with
// a machine description that changed. (Each part on its own: the monitors in
// kept_monitors_test.cpp, the login items in kept_login_items_test.cpp, the
// sets of displays in graphics/kept_display_sets_test.cpp.)
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>

#include "platform/core/detail/plist_io.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/iokit/registry.h"
#include "platform/sim/files.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/registry.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/system/launch_at_login.h"
#include "platform/system/system_info.h"
#include "support/arrangement_check.h"
#include "support/file_size_limit.h"
#include "support/host_files.h"
#include "support/fresh_machine.h"
#include "support/kept_state.h"
#include "support/lookups.h"
#include "support/property_lists.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;
using orvane_test::MachineState;
using orvane_test::entryAt;
using orvane_test::lastRecorded;
using orvane_test::required;

namespace {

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
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
      stateFile().string(),
      {{"Boots", Value("many")},
       {"Displays", Value(Array{display(0x1234, 0x5678, 9, {}),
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
       {"Monitors", Value(Array{Value(helmarMemory), Value(copy), Value(3)})}})));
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

// An entry with several fields that do not read is reported once, by the
// first of them in the order they are read: the identity, the place, the
// mode, the rotation, then whether it is the main display; a monitor's
// identity before its values.
TEST_F(MachineState, AnEntryIsReportedByTheFirstOfItsFieldsThatDoesNotRead) {
  const Dictionary whole{{"VendorID", Value(0x610)}, {"ProductID", Value(0xA050)}, {"SerialNumber", Value(1)},
                         {"OriginX", Value(0)},      {"OriginY", Value(0)},        {"Mode", Value(0)},
                         {"Rotation", Value(0)},     {"Main", Value(true)}};
  auto entry = [](Dictionary d, const Dictionary& changes, std::initializer_list<const char*> missing) {
    for (const auto& [key, value] : changes) d[key] = value;
    for (const char* key : missing) d.erase(key);
    return Value(std::move(d));
  };
  const Dictionary memory{{"VendorID", Value(0x610)}, {"ProductID", Value(0xA050)}, {"SerialNumber", Value(1)},
                          {"Values", Value(Dictionary{})}};
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
      stateFile().string(),
      {{"Displays", Value(Array{entry(whole, {{"Rotation", Value("left")}}, {"VendorID", "Main"}),
                                entry(whole, {{"OriginY", Value(1ll << 31)}, {"Mode", Value(-1)}}, {}),
                                entry(whole, {{"Rotation", Value(45)}}, {"Main"}),
                                entry(whole, {{"Main", Value("yes")}}, {})})},
       {"DisplaySets", Value(Array{Value(Array{entry(whole, {{"Mode", Value("first")}}, {"SerialNumber"})})})},
       {"Monitors", Value(Array{entry(memory, {{"SerialNumber", Value("x")}}, {"VendorID", "Values"}),
                                entry(memory, {{"Values", Value(3)}}, {})})}})));
  markLog();
  restart(loaded(kDefaultMachine));
  const std::vector<std::string> ignored{
      "Displays[0]: it has no VendorID",
      "Displays[1]: OriginY 2147483648 is outside -1073741824 to 1073741824",
      "Displays[2]: Rotation 45 is not a quarter turn",
      "Displays[3]: Main \"yes\" is not true or false",
      "DisplaySets[0]: its entry 0 does not read: it has no SerialNumber",
      "Monitors[0]: it has no VendorID",
      "Monitors[1]: Values 3 is not a dictionary",
  };
  EXPECT_EQ(sim::restoredMachineState().ignored, ignored);
  for (const auto& what : ignored) {
    const auto colon = what.find(": ");
    EXPECT_TRUE(loggedContains(what.substr(0, colon) + " was ignored: " + what.substr(colon + 2))) << what;
  }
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

TEST_F(MachineState, AFileThatCannotBeReadIsLoggedAndTheMachineBootsClean) {
  const auto clean = seen();
  const struct {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* logged;
    bool keptAside;
  } cases[] = {
      {"not a property list", [](const auto& p) { std::ofstream(p) << "displays: everywhere"; }, "could not be read",
       true},
      {"a folder", [](const auto& p) { std::filesystem::create_directories(p); }, "could not be opened", false},
      {"entries of the wrong kind",
       [](const auto& p) {
         ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
             p.string(), {{"Boots", Value("many")},
                          {"Displays", Value(Array{Value(1), Value(Dictionary{{"VendorID", Value(0x610)}})})},
                          {"Monitors", Value("none")}})));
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
    ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
        stateFile().string(), {{"Boots", Value(0)}, {"BootTime", Value(clock + c.kept)}})));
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
    const auto kept = core_detail::plistio::readDictionary(file.string());
    ASSERT_TRUE(kept) << file << ": " << kept.error();
    EXPECT_EQ(kept->count("Displays"), 0u) << file;
    EXPECT_EQ(kept->at("Boots"), Value(1)) << file;
  }
}

// A save writes over only the file the machine last read or wrote. Another
// program puts another file in its place after the boot wrote it: the next
// save (a monitor's value changed) reads that one first and merges it with
// this run's changes since (the monitor's value as it holds it now), keeping
// every other entry of the file found: another set of displays, a monitor
// this run never saw, a key it does not know, a value the reader leaves out,
// the boot count it holds, with this boot counted on top of it. A file
// removed meanwhile (after the boot wrote its count) is none: the save
// writes this run's changes since alone.
TEST_F(MachineState, ASaveFindingAnotherFileThanTheOneReadPutsItsOwnEntriesOnTopOfIt) {
  const auto machine = loaded(kDefaultMachine);
  const auto& norvik = machine.displays[1];
  const Dictionary strangerSet{{"VendorID", Value(0x1234)}, {"ProductID", Value(0x5678)}, {"SerialNumber", Value(9)},
                               {"OriginX", Value(0)},       {"OriginY", Value(0)},       {"Mode", Value(0)},
                               {"Rotation", Value(0)},      {"Main", Value(true)}};
  const Dictionary strangerMonitor{{"VendorID", Value(0x1234)}, {"ProductID", Value(0x5678)},
                                   {"SerialNumber", Value(9)},  {"DisplayID", Value(9)},
                                   {"Values", Value(Dictionary{{"0x10", Value(5)}})}};
  restart(machine);
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 12));
  sim::saveMachineState();
  auto found = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
  Array monitors = *found.at("Monitors").asArray();
  for (Value& entry : monitors) {
    Dictionary memory = *entry.asDictionary();
    if (memory.at("SerialNumber") == Value(norvik.serial)) memory["Values"] = Value(Dictionary{{"0x10", Value(77)}});
    entry = Value(memory);
  }
  monitors.push_back(Value(strangerMonitor));
  found["Monitors"] = Value(monitors);
  found["DisplaySets"] = Value(Array{Value(Array{Value(strangerSet)})});
  found["Boots"] = Value(40);
  found["Another"] = Value("kept");
  // With a value the reader leaves out, kept as the file holds it.
  std::string foundFile = core_detail::plistio::toXML(found);
  foundFile.insert(foundFile.rfind("</dict>"), "<key>unread</key><integer>99999999999999999999999</integer>");

  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "the file removed" : "another file");
    // The boot's own entries are older than the file put there after them.
    restart(machine, sim::KeptState::restore, [] { sim::setStoreChangeAge(10); });
    sim::setStoreChangeAge(0);
    const Value boots = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string())).at("Boots");
    markLog();
    // Put in place of the file the boot read, as another program does.
    const auto beside = stateFile().string() + ".other";
    if (removed) {
      std::filesystem::remove(stateFile());
    } else {
      orvane_test::writeHostFile(beside, foundFile);
      ASSERT_EQ(std::rename(beside.c_str(), stateFile().c_str()), 0);
    }
    const std::uint16_t brightness = removed ? 14 : 13;
    ASSERT_TRUE(sim::setMonitorValue(2, 0x10, brightness));
    advance(1.0);
    sim::saveMachineState();
    EXPECT_TRUE(loggedContains(removed ? "is gone since the machine last read or wrote it; this run's own entries "
                                         "(0 sets of displays, 1 monitor) are saved without it"
                                       : "is not the file the machine last read or wrote; it was read, and this run's "
                                         "own entries (0 sets of displays, 1 monitor) are merged with what it holds"));
    const auto saved = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
    EXPECT_EQ(saved.contains("Another"), !removed);
    EXPECT_EQ(saved.contains("DisplaySets"), !removed) << "the other set of displays";
    EXPECT_EQ(saved.at("Monitors").asArray()->size(), removed ? 1u : 3u) << "the monitor this run never saw";
    EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 2, 0x10), brightness) << "as the monitor holds it now";
    EXPECT_FALSE(saved.contains("Displays"))
        << "the set attached as the boot set it up, which no change of this run's wrote";
    if (removed)
      EXPECT_FALSE(saved.contains("Boots")) << "saved before, and removed since";
    else
      EXPECT_EQ(saved.at("Boots"), Value(41)) << "this boot on top of the count the file found holds, put there "
                                                 "after this run's";
    (void)boots;
    EXPECT_EQ(orvane_test::hostFileBytes(stateFile()).find("99999999999999999999999") != std::string::npos, !removed);
    restart(machine);
    EXPECT_EQ(sim::monitorValue(2, 0x10), brightness);
  }
}

// Puts `file` in the place of the machine's state file as another program
// does: written beside it, then renamed over it.
void putInPlaceAsAnotherProgram(const std::filesystem::path& stateFile, const Dictionary& file) {
  const auto beside = stateFile.string() + ".other";
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(beside, file)));
  ASSERT_EQ(std::rename(beside.c_str(), stateFile.c_str()), 0);
}

// What a save puts on top of a file another program wrote is only what this
// run changed since it last read or wrote the file: the arrangement it saved
// before and a monitor value it saved before give way to that file's later
// ones, while a monitor value and the login items it changed since go on top.
// The log names what gave way as a person knows it: the monitor and its
// code, the set of displays by its displays.
TEST_F(MachineState, ASaveFindingAnotherFilePutsOnTopOnlyWhatTheRunChangedSinceItsLastWrite) {
  // What the run wrote is older than the file put there after it.
  sim::setStoreChangeAge(10);
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 2, 0, 0); }), GraphicsStatus::success);
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 12));
  advance(1.0);
  sim::saveMachineState();
  sim::setStoreChangeAge(0);
  auto theirs = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
  Array displays = *theirs.at("Displays").asArray();
  for (Value& entry : displays) {
    Dictionary d = *entry.asDictionary();
    d["Main"] = Value(d.at("Main") == Value(false) && displays.size() > 1 && &entry == &displays.back());
    entry = Value(d);
  }
  theirs["Displays"] = Value(displays);
  Array monitors = *theirs.at("Monitors").asArray();
  for (Value& entry : monitors) {
    Dictionary m = *entry.asDictionary();
    Dictionary values = *m.at("Values").asDictionary();
    if (m.at("DisplayID") == Value(2)) values["0x10"] = Value(77);
    m["Values"] = Value(values);
    entry = Value(m);
  }
  theirs["Monitors"] = Value(monitors);
  theirs["LoginItem"] = Value("notRegistered");
  putInPlaceAsAnotherProgram(stateFile(), theirs);

  markLog();
  ASSERT_TRUE(orvane_test::succeeded(registerMainAppLoginItem()));
  ASSERT_TRUE(sim::setMonitorValue(3, 0x12, 20));
  advance(1.0);
  sim::saveMachineState();
  const auto saved = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
  EXPECT_EQ(saved.at("Displays"), theirs.at("Displays"));
  EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 2, 0x10), 77);
  EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 3, 0x12), 20);
  EXPECT_EQ(saved.at("LoginItem"), Value("enabled"));

  std::string line;
  for (const std::string& message : logged())
    if (message.find("was put there after") != std::string::npos) line = message;
  auto identity = [](const machine::DisplayDescription& d) {
    char text[80];
    std::snprintf(text, sizeof text, "vendor 0x%X, model 0x%X, serial %u", d.vendor, d.model, d.serial);
    return std::string(text);
  };
  const auto machine = loaded(kDefaultMachine);
  EXPECT_NE(line.find(" after this run's changes to the monitor at display 2 (" + identity(machine.displays[1]) +
                      "), code 0x10; the set of displays ["),
            std::string::npos)
      << line;
  for (const auto& display : machine.displays)
    EXPECT_NE(line.find(identity(display) + " (unit "), std::string::npos) << line;
  EXPECT_NE(line.find(")]; the values it holds there stand"), std::string::npos) << line;
  EXPECT_EQ(line.find("\\u00"), std::string::npos) << "no key of the machine's own: " << line;
}

// The file lists the other sets of displays as the window server keeps them:
// the last attached first.
TEST_F(MachineState, TheFileListsTheOtherSetsOfDisplaysTheLastAttachedFirst) {
  for (const std::uint32_t display : {4u, 3u}) {
    ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(display)));
    advance(1.0);
  }
  const auto saved = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
  EXPECT_EQ(saved.at("Displays").asArray()->size(), 2u);
  std::vector<std::size_t> others;
  for (const Value& set : *saved.at("DisplaySets").asArray()) others.push_back(set.asArray()->size());
  EXPECT_EQ(others, (std::vector<std::size_t>{3, 4}));
}

// The set of displays a file found later gives the window server is what the
// machine notes of it from then on: the run's next configuration of those
// displays is a change of its own, saved over it, though it is the very one
// the run saved before that file came.
TEST_F(MachineState, TheRunsNextConfigurationOfASetAFileFoundGaveIsSavedOverIt) {
  sim::setStoreChangeAge(10);  // older than the file put there after it
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 2, 0, 0); }), GraphicsStatus::success);
  advance(1.0);
  sim::saveMachineState();
  sim::setStoreChangeAge(0);
  const auto mine = orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string()));
  auto theirs = mine;
  Array displays = *theirs.at("Displays").asArray();
  for (Value& entry : displays) {
    Dictionary d = *entry.asDictionary();
    d["OriginY"] = Value(*d.at("OriginY").asInteger() + 8);
    entry = Value(d);
  }
  theirs["Displays"] = Value(displays);
  putInPlaceAsAnotherProgram(stateFile(), theirs);
  ASSERT_TRUE(sim::setMonitorValue(3, 0x12, 20));
  advance(1.0);
  ASSERT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string())).at("Displays"),
            theirs.at("Displays"))
      << "their later set stands";

  // The television's underscan changed and changed back: the displays are as the run first saved them.
  ASSERT_EQ(setDisplayUnderscan(4, 0.9f), GraphicsStatus::success);
  ASSERT_EQ(setDisplayUnderscan(4, 1.0f), GraphicsStatus::success);
  advance(1.0);
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(stateFile().string())).at("Displays"),
            mine.at("Displays"));
}

// A boot that read no file (moved away while the machine booted, put back
// after) set up the attached set and each monitor's memory of its own
// accord: they give way to what the file found later keeps, and only what
// the run wrote after goes on top.
TEST_F(MachineState, WhatABootThatReadNoFileSetUpGivesWayToTheFileFoundLater) {
  const auto machine = loaded(kDefaultMachine);
  ASSERT_EQ(permanently([](ConfigurationRef c) {
              configureDisplayOrigin(c, 3, 0, 0);
              configureDisplayOrigin(c, 1, 1920, 0);
              configureDisplayOrigin(c, 2, -1920, 0);
            }),
            GraphicsStatus::success);
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 44));
  const auto before = seen();
  ASSERT_TRUE(before.at(3).main);
  restart(machine);
  const auto away = stateFile().string() + ".away";
  ASSERT_EQ(std::rename(stateFile().c_str(), away.c_str()), 0);
  restart(machine);
  ASSERT_FALSE(seen().at(3).main) << "the boot read no file";
  ASSERT_EQ(std::rename(away.c_str(), stateFile().c_str()), 0);
  ASSERT_TRUE(sim::setMonitorValue(3, 0x12, 20));
  advance(1.0);
  EXPECT_TRUE(loggedContains("is not the file the machine"));
  restart(machine);
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(sim::monitorValue(2, 0x10), 44);
  EXPECT_EQ(sim::monitorValue(3, 0x12), 20);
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
  void noRoom() { full_.emplace(); }
  void roomAgain() { full_.reset(); }
  std::optional<std::int64_t> keptBoots() const {
    const auto kept = core_detail::plistio::readDictionary(stateFile().string());
    return kept && kept->contains("Boots") ? kept->at("Boots").asInteger() : std::nullopt;
  }

 private:
  std::optional<orvane_test::NoRoom> full_;
};

TEST_F(MachineStateWithoutRoom, WhatCouldNotBeWrittenIsWrittenByTheNextChangeOrTheEnd) {
  // A boot counted while the disk is full, and nothing changed after.
  noRoom();
  markLog();
  restart(loaded(kDefaultMachine));
  EXPECT_TRUE(loggedContains("could not be written (")) << "the boot's own write";
  EXPECT_EQ(keptBoots(), 1);
  roomAgain();
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(keptBoots(), 3) << "the end of the run wrote the boot the full disk had refused";

  // A monitor's value, an arrangement and a login item set while it is full.
  noRoom();
  markLog();
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 66));
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 4, 1536, -1080); }), GraphicsStatus::success);
  ASSERT_TRUE(orvane_test::succeeded(registerMainAppLoginItem()));
  advance(1.0);
  EXPECT_TRUE(loggedContains("Machine state file " + stateFile().string() + " could not be written ("));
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
