// What the window server keeps of each set of the machine's displays across
// restarts and hot plugs: their permanent configuration, found again by the
// displays' identities and, between twins, their unit numbers.
#include <gtest/gtest.h>

#include "platform/core/detail/plist_io.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/iokit/registry.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/registry.h"
#include "support/arrangement_check.h"
#include "support/kept_state.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;
using orvane_test::MachineState;
using orvane_test::entryAt;
using orvane_test::lastRecorded;
using orvane_test::required;

namespace {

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
  auto unplug = [&](DisplayID id) { ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(id))); };
  auto plug = [&](DisplayID id) { ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(machine.displays[id - 1]))); };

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
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(2)));
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(twins.displays[1])));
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
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(5)));
  ASSERT_EQ(permanently([](ConfigurationRef c) { configureDisplayOrigin(c, 2, 1536, 0); }), GraphicsStatus::success);
  sim::saveMachineState();

  auto file = core_detail::plistio::readDictionary(stateFile().string());
  ASSERT_TRUE(file) << file.error();
  auto withoutUnits = [](Value& set) {
    Array* entries = set.asArray();
    ASSERT_TRUE(entries);
    for (Value& entry : *entries) {
      Dictionary* d = entry.asDictionary();
      ASSERT_TRUE(d);
      EXPECT_EQ(d->erase("Unit"), 1u);
    }
  };
  ASSERT_TRUE(file->count("Displays") && file->count("DisplaySets"));
  Array* otherSets = (*file)["DisplaySets"].asArray();
  ASSERT_TRUE(otherSets && otherSets->size() == 1u);
  withoutUnits((*file)["Displays"]);
  withoutUnits(otherSets->front());
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(stateFile().string(), *file)));

  restart(twins);
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(sim::restoredMachineState().displays, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(orvane_test::arrangementFault(), "");

  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(2)));
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(twins.displays[1])));
  EXPECT_EQ(seen(), before);
}

// The window server keeps a television's underscan as it keeps its arrangement.
TEST_F(MachineState, ARestartKeepsTheUnderscan) {
  ASSERT_EQ(setDisplayUnderscan(4, 0.9f), GraphicsStatus::success);
  restart(loaded(kDefaultMachine));
  float fraction = 0;
  ASSERT_EQ(displayUnderscan(4, fraction), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(fraction, 0.9f);
  // A display without underscan keeps none.
  const auto kept = core_detail::plistio::readDictionary(stateFile().string());
  ASSERT_TRUE(kept) << kept.error();
  std::vector<std::uint32_t> withUnderscan;
  for (const Value& entry : *kept->at("Displays").asArray())
    if (entry.asDictionary()->count("Underscan"))
      withUnderscan.push_back(static_cast<std::uint32_t>(*entry.asDictionary()->at("SerialNumber").asInteger()));
  EXPECT_EQ(withUnderscan, std::vector<std::uint32_t>{16843009u});
}

// After a round trip of the laptop's resolution (3072x1920, 1536x960 and
// back) the 27" monitor stands right of it, and the next run boots with it
// there, not where a gap closed it in between.
TEST_F(MachineState, ARestartAfterAResolutionRoundTripHasTheMonitorBesideTheLaptop) {
  for (std::uint32_t mode : {8u, 1u, 8u})
    ASSERT_EQ(permanently([&](ConfigurationRef c) { configureDisplayMode(c, 1, mode); }), GraphicsStatus::success);
  const auto before = seen();
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(displayBounds(1), makeRect(0, 0, 3072, 1920));
  EXPECT_EQ(displayBounds(2), makeRect(3072, 0, 1920, 1080));
}

// HDR turned on lasts across a restart, kept with the rest of the display's
// configuration (for a display that has HDR alone); a file of an older run
// that keeps none leaves each display as its description says.
TEST_F(MachineState, ARestartKeepsHDR) {
  std::vector<DisplayID> withHDR;
  for (DisplayID id : sim::graphicsDisplayIDs())
    if (sim::displayState(id)->hdrSupported) withHDR.push_back(id);
  ASSERT_FALSE(withHDR.empty());
  const DisplayID display = withHDR.front();
  ASSERT_FALSE(displayIsHDREnabled(display));
  ASSERT_EQ(setDisplayHDREnabled(display, true), GraphicsStatus::success);
  restart(loaded(kDefaultMachine));
  EXPECT_TRUE(displayIsHDREnabled(display));
  const auto kept = core_detail::plistio::readDictionary(stateFile().string());
  ASSERT_TRUE(kept) << kept.error();
  std::size_t keptHDR = 0;
  for (const Value& entry : *kept->at("Displays").asArray()) keptHDR += entry.asDictionary()->count("HDR");
  EXPECT_EQ(keptHDR, withHDR.size());

  // The same file without its "HDR" keys, as an older run wrote it.
  auto older = *kept;
  Array displays = *older.at("Displays").asArray();
  for (Value& entry : displays) {
    Dictionary d = *entry.asDictionary();
    d.erase("HDR");
    entry = Value(d);
  }
  older["Displays"] = Value(displays);
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(stateFile().string(), older)));
  markLog();
  restart(loaded(kDefaultMachine));
  EXPECT_FALSE(displayIsHDREnabled(display));
  EXPECT_TRUE(sim::restoredMachineState().ignored.empty());
  EXPECT_EQ(sim::restoredMachineState().displays.size(), 4u);
}

// The window server keeps sixteen sets of displays: a file with more has the
// others passed over, and says so. A kept mode that a display lacks is passed
// over by name, at boot and when its set attaches again at a hot plug.
TEST_F(MachineState, SetsBeyondSixteenAndModesADisplayLacksAreNamed) {
  const auto machine = loaded(kDefaultMachine);
  restart(machine);
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(3)));
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(machine.displays[2])));
  sim::saveMachineState();
  auto file = core_detail::plistio::readDictionary(stateFile().string());
  ASSERT_TRUE(file) << file.error();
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
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(stateFile().string(), *file)));
  markLog();

  restart(machine);
  const std::string cut = "DisplaySets[15] to DisplaySets[18] (4 sets)";
  EXPECT_EQ(sim::restoredMachineState().ignored,
            std::vector<std::string>{cut + ": the window server keeps 16 sets of displays, the last attached first"});
  EXPECT_TRUE(loggedContains(cut + " was ignored: the window server keeps 16 sets"));
  const auto before = sim::displayState(4);
  ASSERT_TRUE(before);
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(3)));
  const std::string missing = "the Mode kept for display 4 in its set: 9999 is no mode of display 4, which keeps the "
                              "mode it shows";
  EXPECT_EQ(lastRecorded(sim::restoredMachineState().ignored, "the entries passed over"), missing);
  EXPECT_TRUE(loggedContains("the Mode kept for display 4 in its set was ignored: 9999 is no mode of display 4"));
  EXPECT_EQ(required(sim::displayState(4), "display 4")->modeNumber, before->modeNumber);
}

}  // namespace
