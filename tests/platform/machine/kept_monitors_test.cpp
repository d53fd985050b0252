// What the simulated Mac keeps of its DDC/CI monitors across restarts: each
// monitor's stored values, found again by its identity and where it attaches.
#include <gtest/gtest.h>

#include "platform/core/detail/plist_io.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "support/hardware_fixture.h"
#include "support/kept_state.h"
#include "support/results.h"

using namespace platform;
using orvane_test::MachineState;

namespace {

// A monitor keeps its values in itself: away from the machine for a run or
// more, unplugged during a run, or a spare plugged in after boot, it has them
// again whenever it attaches; and the file keeps one entry a monitor.
TEST_F(MachineState, EveryMonitorKeepsItsValuesWhileItIsAwayAndHasThemAgainWhenItAttaches) {
  ASSERT_TRUE(sim::setMonitorValue(3, 0x10, 11));
  restart(loaded(kDefaultMachine));
  // Unplugged during the run, then another monitor's value changes and is saved.
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(3)));
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 33));
  advance(1.0);
  restart(loaded(kDefaultMachine));
  EXPECT_EQ(sim::monitorValue(3, 0x10), 11);
  EXPECT_EQ(sim::monitorValue(2, 0x10), 33);

  // Plugged out and in again within a run, it is the same monitor.
  ASSERT_TRUE(sim::setMonitorValue(3, 0x12, 44));
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(3)));
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(loaded(kDefaultMachine).displays[2])));
  EXPECT_EQ(sim::monitorValue(3, 0x12), 44);

  // The spare (the 27" monitor's twin) plugged in run after run.
  for (std::uint16_t run = 1; run <= 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
    EXPECT_EQ(sim::monitorValue(5, 0x10), run == 1 ? 70 : 10 + run - 1) << "the value of the run before";
    ASSERT_TRUE(sim::setMonitorValue(5, 0x10, static_cast<std::uint16_t>(10 + run)));
    restart(loaded(kDefaultMachine));
  }
  EXPECT_EQ(sim::monitorValue(2, 0x10), 33) << "its twin kept its own";
  const auto kept = core_detail::plistio::readDictionary(stateFile().string());
  ASSERT_TRUE(kept) << kept.error();
  std::vector<std::pair<std::int64_t, std::int64_t>> monitors;  // display ID and brightness
  for (const Value& entry : *kept->at("Monitors").asArray()) {
    const Dictionary& m = *entry.asDictionary();
    monitors.emplace_back(*m.at("DisplayID").asInteger(), *m.at("Values").asDictionary()->at("0x10").asInteger());
  }
  EXPECT_EQ(monitors, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 33}, {3, 11}, {5, 14}}));
}

// A monitor plugged in during a run (a spare never seen, or one back at
// another display) is kept where it attached, with every value it holds, once
// the machine writes its monitors: one entry a monitor.
TEST_F(MachineState, AMonitorPluggedInIsKeptWhereItAttachedWithEveryValue) {
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
  auto helmar = loaded(kDefaultMachine).displays[2];
  ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(helmar.displayID)));
  helmar.displayID = 9;
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplayAgain(helmar)));
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 12));
  advance(1.0);
  for (const std::uint32_t display : {5u, 9u})
    for (const std::uint8_t code : {0x10, 0x12, 0x60}) {
      const auto held = sim::monitorValue(display, code);
      ASSERT_TRUE(held) << "display " << display;
      EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), display, code), *held)
          << "display " << display << ", code " << int{code};
    }
  EXPECT_EQ(orvane_test::keptMonitorValue(stateFile(), 3, 0x10), std::nullopt) << "the 24\" monitor is at 9 now";
}

// Two monitors of one identity (vendor, model and serial) are told apart by
// where they attach: each takes back the memory last attached at its display
// ID, before any other monitor of the identity takes the first memory free.
TEST_F(MachineState, TwinMonitorsTakeBackTheMemoryOfTheDisplayIDTheyAttachAt) {
  ASSERT_TRUE(sim::setMonitorValue(2, 0x10, 20));
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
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
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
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
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
      stateFile().string(), {{"Monitors", Value(Array{memory(21), memory(56)})}})));
  restart(machine);
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("norvik27b")));
  EXPECT_EQ(sim::monitorValue(2, 0x10), 21);
  EXPECT_EQ(sim::monitorValue(5, 0x10), 56);
  EXPECT_TRUE(sim::restoredMachineState().ignored.empty());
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
  ASSERT_TRUE(orvane_test::succeeded(
      core_detail::plistio::writeDictionary(stateFile().string(), {{"Monitors", Value(Array{Value(memory)})}})));
  restart(loaded(kDefaultMachine));
  for (const auto& c : cases) EXPECT_EQ(sim::monitorValue(3, c.code), c.expected) << codeName(c.code);
  EXPECT_EQ(sim::restoredMachineState().ignored,
            std::vector<std::string>{"Monitors[0].Values.0x12: 101 is above the monitor's maximum 100"});
}

// A monitor that does not keep a value it is given over its bus takes it back
// after a while: its memory keeps the value it went back to, though nothing
// asked the monitor after the save that kept the value it was given.
class MonitorMemoryOnTheBus : public orvane_test::RegistryMachine {};

TEST_F(MonitorMemoryOnTheBus, AValueTheMonitorTakesBackLaterIsWhatItsMemoryKeeps) {
  const auto file = home() / "home" / sim::kMachineStateFile;
  const auto given = sim::monitorValue(orvane_test::kStudio, 0x10);
  ASSERT_TRUE(sim::setMonitorRevertAfter(orvane_test::kStudio, 2.0));
  ASSERT_TRUE(transact(orvane_test::kStudio, 1, writeRequest(setVcp(0x10, 80))).ok());
  advance(1.0);
  sim::saveMachineState();
  EXPECT_EQ(orvane_test::keptMonitorValue(file, orvane_test::kStudio, 0x10), 80);
  advance(5.0);
  sim::saveMachineState();  // as the end of the run does
  EXPECT_EQ(orvane_test::keptMonitorValue(file, orvane_test::kStudio, 0x10), given);
}

}  // namespace
