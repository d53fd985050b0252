/*
 * Checks how machine descriptions are read from JSON and then booted. loadMachineDescription reads
 * a file and parseMachineDescription reads a string; each returns either a description or a
 * failure whose reason begins with the source path and names the offending field path. bootMachine
 * takes a description, including one built directly in code, checks the rules that span displays
 * and spares (IDs, unit numbers, mirroring, current mode), and attaches the displays. The tests
 * cover the shipped default machine, every fixture file, a range of malformed inputs, a nesting
 * limit on raw sections, defaults for absent or null values, and unit-number assignment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/graphics/displays.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/results.h"

using namespace platform;
using machine::DisplayKind;

namespace {

// Fixture for every test here; each test starts from the FreshMachine state.
class MachineLoader : public orvane_test::FreshMachine {};

// Linear search by display name. It returns a pointer into the given list, or nullptr when no
// entry matches, so the pointer is only valid while that list lives and is not resized.
const machine::DisplayDescription* named(const std::vector<machine::DisplayDescription>& list,
                                                      const std::string& name) {
  for (auto& d : list)
    if (d.name == name) return &d;
  return nullptr;
}

// The identity an EDID block carries: manufacturer ID, product code and serial number.
struct EdidIdentity {
  // Each field is widened to 32 bits so it compares directly against the description's vendor,
  // model and serial.
  std::uint32_t vendor, product, serial;
};
EdidIdentity edidIdentity(const std::vector<std::uint8_t>& e) {
  // The manufacturer ID at bytes 8–9 is read big-endian, while the product code (10–11) and serial
  // (12–15) are little-endian. Byte 15 is cast before its 24-bit shift so that a value of 0x80 or
  // above does not overflow a signed int.
  return {static_cast<std::uint32_t>(e[8] << 8 | e[9]), static_cast<std::uint32_t>(e[10] | e[11] << 8),
          static_cast<std::uint32_t>(e[12] | e[13] << 8 | e[14] << 16 | static_cast<std::uint32_t>(e[15]) << 24)};
}

TEST_F(MachineLoader, DefaultMachineDescribesTheLaptopItsMonitorsAndSpares) {
  // Loads the machine file shipped in the source tree, not a test fixture, so these expectations
  // follow that file.
  auto m = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  ASSERT_TRUE(orvane_test::succeeded(m));
  EXPECT_EQ(m->model, "MacBookPro16,1");
  EXPECT_EQ(m->initialKeyRepeat, 25);
  EXPECT_EQ(m->keyRepeat, 6);
  EXPECT_EQ(m->beepFeedback, false);
  EXPECT_TRUE(m->accessibilityTrusted);  // as after the person allowed the app
  // Only displays attached at boot are counted here; spares are listed separately and are not
  // online until plugged.
  ASSERT_EQ(m->displays.size(), 4u);
  ASSERT_EQ(m->spares.size(), 2u);
  ASSERT_EQ(m->audioDevices.size(), 3u);
  EXPECT_TRUE(m->audioDevices[0].isDefault);

  const auto* builtin = named(m->displays, "builtin");
  const auto* big = named(m->displays, "norvik27");
  const auto* small = named(m->displays, "helmar24");
  const auto* tv = named(m->displays, "tevra");
  const auto* twin = named(m->spares, "norvik27b");
  const auto* apple = named(m->spares, "appledisplay");
  // Every pointer must be non-null before it is dereferenced below; ASSERT stops the test when any
  // name is absent.
  ASSERT_TRUE(builtin && big && small && tv && twin && apple);

  EXPECT_EQ(builtin->kind, DisplayKind::builtIn);
  EXPECT_TRUE(builtin->hasNativeBrightness);
  EXPECT_TRUE(std::any_of(builtin->modes.begin(), builtin->modes.end(), [](auto& mode) { return mode.hiDPI; }));
  EXPECT_EQ(tv->kind, DisplayKind::television);
  EXPECT_EQ(apple->kind, DisplayKind::appleExternal);
  EXPECT_TRUE(apple->hasNativeBrightness);

  // The two DDC monitors carry the codes the controls need; the others none.
  for (const auto* d : {big, small}) {
    ASSERT_TRUE(d->ddc) << d->name;
    // Each code must be a key under the raw "vcp" object, written exactly as in the JSON,
    // uppercase hex digits included.
    for (const char* code : {"0x10", "0x12", "0x16", "0x18", "0x1A", "0x6C", "0x6E", "0x70", "0x60", "0xD6", "0x04"})
      EXPECT_TRUE((*d->ddc)["vcp"].contains(code)) << d->name << " " << code;
    EXPECT_FALSE((*d->ddc)["inputs"].empty());
  }
  // The 27-inch monitor answers reads within the app's default read delay of
  // 10 ms; the 24-inch one takes the DDC/CI standard's 40 ms.
  EXPECT_LE((*big->ddc)["replyDelayMs"].get<double>(), 10.0);
  // Exact equality is required here, while the 27-inch monitor above only needs to be at or below
  // its bound.
  EXPECT_EQ((*small->ddc)["replyDelayMs"].get<double>(), 40.0);
  EXPECT_TRUE((*small->ddc)["vcp"].contains("0x62"));
  EXPECT_TRUE((*small->ddc)["vcp"].contains("0x8D"));
  EXPECT_FALSE(builtin->ddc);
  EXPECT_FALSE(tv->ddc);

  // The spare twin is the same monitor as the first 27-inch one, under another ID.
  EXPECT_EQ(twin->vendor, big->vendor);
  EXPECT_EQ(twin->model, big->model);
  EXPECT_EQ(twin->serial, big->serial);
  // The whole raw DDC object must be equal, not only the identity fields.
  EXPECT_EQ(twin->ddc, big->ddc);
  EXPECT_NE(twin->displayID, big->displayID);

  // Every EDID is a valid base block whose identity matches the display's numbers.
  for (const auto& list : {m->displays, m->spares})
    for (const auto& d : list) {
      // A base EDID block is exactly 128 bytes. The later checks index up to byte 15 and sum every
      // byte, so the size is asserted first.
      ASSERT_EQ(d.edid.size(), 128u) << d.name;
      // The fixed eight-byte EDID header.
      EXPECT_EQ(std::vector<std::uint8_t>(d.edid.begin(), d.edid.begin() + 8),
                (std::vector<std::uint8_t>{0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
      unsigned sum = 0;
      for (auto b : d.edid) sum += b;
      // The bytes of an EDID block must sum to a multiple of 256. The unsigned sum cannot
      // overflow: at most 128 × 255.
      EXPECT_EQ(sum % 256, 0u) << d.name;
      auto id = edidIdentity(d.edid);
      EXPECT_EQ(id.vendor, d.vendor) << d.name;
      EXPECT_EQ(id.product, d.model) << d.name;
      EXPECT_EQ(id.serial, d.serial) << d.name;
    }

  ASSERT_TRUE(orvane_test::succeeded(sim::bootMachine(*m)));
  // Booting must bring exactly the four described displays online; the spares stay unplugged.
  EXPECT_EQ(onlineDisplayList(32).displays.size(), 4u);
  EXPECT_EQ(mainDisplayID(), builtin->displayID);
}

TEST_F(MachineLoader, EveryFixtureMachineLoadsAndBoots) {
  int loaded = 0;
  // Walks the fixture directory in whatever order the filesystem yields; the test does not depend
  // on that order.
  for (auto& entry : std::filesystem::directory_iterator(std::string(ORVANE_TEST_DATA_DIR) + "/machines")) {
    const std::string file = entry.path().filename().string();
    // rfind with position 0 is a prefix test, so files named malformed_… are skipped, along with
    // anything that is not .json. Those malformed files have their own test below.
    if (entry.path().extension() != ".json" || file.rfind("malformed_", 0) == 0) continue;
    auto m = sim::loadMachineDescription(entry.path().string());
    ASSERT_TRUE(orvane_test::succeeded(m));
    EXPECT_TRUE(orvane_test::succeeded(sim::bootMachine(*m))) << file;
    ++loaded;
  }
  // Guards against the loop passing vacuously if the directory is empty or every file is skipped.
  EXPECT_GE(loaded, 3);
}

TEST_F(MachineLoader, MalformedDescriptionsFailNamingTheFileAndTheField) {
  const std::string display = R"("name": "a", "displayID": 1, "modes": [{"width": 800, "height": 600}])";
  // Wraps one otherwise valid display with extra keys appended inside its object, so each case
  // breaks exactly one field.
  auto withDisplay = [&](const std::string& extra) { return R"({"displays": [{)" + display + extra + "}]}"; };
  struct Case {
    std::string json;
    std::string expected;
  };
  // Each expected text only has to appear somewhere in the reason, so it may be a prefix of a
  // longer message. For example, "expected one of builtIn" matches a message that goes on to list
  // the other kinds.
  const std::vector<Case> cases = {
      {"{\"displays\": [", "t.json: not valid JSON"},
      {R"({"colour": 1})", "t.json: colour: unknown key"},
      {withDisplay(R"(, "brightnes": 1)"), "t.json: displays[0].brightnes: unknown key"},
      // Of a list with two bad elements, the first is named.
      {R"({"displays": [{)" + display + R"(}, {"name": "b", "displayID": 2, "modes": [{"width": 0, "height": 6}]},
          {"name": "c", "displayID": 3, "modes": [{"width": 0, "height": 6}]}]})",
       "t.json: displays[1].modes[0].width: expected a positive integer"},
      {R"({"displays": [{"name": "a", "modes": [{"width": 1, "height": 1}]}]})", "t.json: displays[0].displayID: missing"},
      {R"({"displays": [{"name": "a", "displayID": 1, "modes": [{"width": -5, "height": 600}]}]})",
       "t.json: displays[0].modes[0].width: expected a positive integer"},
      {R"({"displays": [{"name": "a", "displayID": 1, "modes": [{"width": 1.5, "height": 600}]}]})",
       "t.json: displays[0].modes[0].width: expected a positive integer"},
      {R"({"displays": [{"name": "a", "displayID": 1, "modes": []}]})",
       "t.json: displays[0].modes: expected a non-empty list"},
      {R"({"displays": [{"name": "a", "displayID": 1, "modes": [{"width": 8, "height": 6, "number": 2}, {"width": 8, "height": 6}]}]})",
       "t.json: displays[0].modes[1].number: mode number 2 is used twice"},
      {withDisplay(R"(, "currentMode": 1)"), "t.json: displays[0].currentMode: expected an index into modes"},
      {withDisplay(R"(, "vendor": "0xZZ")"), "t.json: displays[0].vendor: expected a 32-bit unsigned number"},
      {withDisplay(R"(, "serial": 4294967296)"), "t.json: displays[0].serial: expected a 32-bit unsigned number"},
      {withDisplay(R"(, "uuid": "37d8832a-2d66-02ca-b9f7-8f30a301b230")"), "t.json: displays[0].uuid: expected an uppercase UUID"},
      {withDisplay(R"(, "edid": "00fff")"), "t.json: displays[0].edid: expected hexadecimal bytes: odd number of digits"},
      {withDisplay(R"(, "edid": "00xx")"), "t.json: displays[0].edid: expected hexadecimal bytes"},
      {withDisplay(R"(, "rotation": 45)"), "t.json: displays[0].rotation: expected 0, 90, 180 or 270"},
      {withDisplay(R"(, "kind": "projector")"), "t.json: displays[0].kind: expected one of builtIn"},
      {withDisplay(R"(, "nativeBrightness": {"value": 1.5})"), "t.json: displays[0].nativeBrightness.value: expected a brightness from 0 to 1"},
      {withDisplay(R"(, "hdr": {"on": true})"), "t.json: displays[0].hdr.on: unknown key"},
      {withDisplay(R"(, "origin": [1, 2, 3])"), "t.json: displays[0].origin: expected [x, y]"},
      {withDisplay(R"(, "ddc": [1])"), "t.json: displays[0].ddc: expected an object"},
      {withDisplay(R"(, "info": {"kCGDisplayIsVirtualDevice": [true]})"), "t.json: displays[0].info.kCGDisplayIsVirtualDevice: expected true"},
      {withDisplay(R"(, "mirrorOf": 9)"), "t.json: displays[0].mirrorOf: no attached display has the ID 9"},
      {R"({"displays": [{)" + display + R"(}], "spares": [{"name": "b", "displayID": 1, "modes": [{"width": 8, "height": 6}]}]})",
       "t.json: spares[0].displayID: display ID 1 is already used by displays[0]"},
      {R"({"osVersion": "fourteen"})", "t.json: osVersion: expected a version"},
      {R"({"accessibilityTrusted": 1})", "t.json: accessibilityTrusted: expected true or false"},
      {R"({"globalDefaults": {"KeyRepeat": "fast"}})", "t.json: globalDefaults.KeyRepeat: expected a non-negative integer"},
      {R"({"audioDevices": [{"name": "a", "isDefault": true}, {"name": "b", "isDefault": true}]})",
       "t.json: audioDevices[1].isDefault: only one audio device can be the default"},
      {R"({"displays": [{"name": "a", "displayID": 1, "uuid": "00000000-0000-0000-0000-00000000000A", "modes": [{"width": 8, "height": 6}]}],
          "spares": [{"name": "b", "displayID": 2, "uuid": "00000000-0000-0000-0000-00000000000A", "modes": [{"width": 8, "height": 6}]}]})",
       "t.json: spares[0].uuid: the UUID 00000000-0000-0000-0000-00000000000A of spares[0] (b) is already used by displays[0] (a)"},
  };
  for (const auto& c : cases) {
    // "t.json" is only the source name used in messages; nothing is read from disk.
    const auto refused = sim::parseMachineDescription(c.json, "t.json");
    EXPECT_FALSE(refused) << c.json;
    const auto error = orvane_test::reasonOf(refused);
    // The reason must start with the source name followed by a colon and a space, checked as a
    // prefix test.
    EXPECT_EQ(error.rfind("t.json: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "expected \"" << c.expected << "\" in \"" << error << "\"";
  }
}

// A raw section nested tens of thousands of levels deep (a few hundred
// kilobytes) is refused before anything copies or walks it recursively.
TEST_F(MachineLoader, DeeplyNestedRawSectionsAreRefusedWithoutRecursing) {
  // 70000 levels gives 140000 bracket characters, far above the 32-level limit named in the
  // message, and deep enough that a recursive walk could exhaust the stack.
  constexpr int kDepth = 70000;
  const std::string deep = std::string(kDepth, '[') + std::string(kDepth, ']');
  // Each of the three raw sections is tried separately, and the error must name that section.
  for (const char* section : {"ddc", "registry", "info"}) {
    const std::string json = std::string(R"({"displays": [{"name": "a", "displayID": 1, "modes": [{"width": 8, "height": 6}], ")") +
                             section + R"(": {"x": )" + deep + "}}]}";
    const auto refused = sim::parseMachineDescription(json, "deep.json");
    EXPECT_FALSE(refused) << section;
    // Exact match: only the depth is reported, with no parse error from elsewhere in the text.
    EXPECT_EQ(orvane_test::reasonOf(refused), std::string("deep.json: displays[0].") + section + ": nested more than 32 levels deep");
  }
}

TEST_F(MachineLoader, AFileThatCannotBeReadOrParsedIsNamed) {
  const auto missing = sim::loadMachineDescription("/nonexistent/machine.json");
  EXPECT_FALSE(missing);
  // A missing file fails at the read, before any parsing, and the reason is just the path followed
  // by "cannot be read".
  EXPECT_EQ(orvane_test::reasonOf(missing), "/nonexistent/machine.json: cannot be read");
  const std::string path = std::string(ORVANE_TEST_DATA_DIR) + "/machines/malformed_mode.json";
  const auto malformed = sim::loadMachineDescription(path);
  EXPECT_FALSE(malformed);
  // Exact match, so the bound in parentheses is part of the fixture's message; the inline cases
  // above match only the substring before it.
  EXPECT_EQ(orvane_test::reasonOf(malformed), path + ": displays[0].modes[1].width: expected a positive integer (at most 32767)");
}

TEST_F(MachineLoader, AbsentAndNullValuesMeanNotReported) {
  auto m = sim::parseMachineDescription(
      R"({"model": null, "displays": [{"name": "a", "displayID": 3, "vendor": null, "model": null, "serial": null,
          "uuid": null, "modes": [{"width": 800, "height": 600}]}]})",
      "t.json");
  ASSERT_TRUE(orvane_test::succeeded(m));
  // A null model is treated like an absent one: the optional stays empty.
  EXPECT_FALSE(m->model);
  const auto& d = m->displays[0];
  // The test pins these values for a null vendor, model and serial: all bits set for vendor and
  // model, zero for serial.
  EXPECT_EQ(d.vendor, 0xFFFFFFFFu);
  EXPECT_EQ(d.model, 0xFFFFFFFFu);
  EXPECT_EQ(d.serial, 0u);
  EXPECT_FALSE(d.uuid);
  // With no origin given, placement is left to automatic layout.
  EXPECT_TRUE(d.placeAutomatically);
  EXPECT_FALSE(d.hasNativeBrightness);
  EXPECT_FALSE(d.hdrSupported);
  EXPECT_EQ(d.underscan, 1.0);
}

// Each display of a machine, attached at boot or a spare, has a unit number
// of its own: the one its description names, else the lowest no other has.
TEST_F(MachineLoader, EachDisplayHasAUnitNumberOfItsOwnAndTwoAlikeAreRefused) {
  using Units = std::vector<std::optional<std::uint32_t>>;
  struct Case {
    const char* name;
    Units displays, spares;
    std::vector<std::uint32_t> expected;  // displays, then spares
    std::string error;
  };
  // Trace of "the lowest free around the named" case: displays[1] names 1 and spares[0] names 0,
  // so both are reserved first. displays[0] then takes the lowest free number, 2; displays[2]
  // takes 3; spares[1] takes 4. That gives {2, 1, 3, 0, 4}.
  const std::vector<Case> cases = {
      {"none named", {{}, {}, {}}, {{}}, {0, 1, 2, 3}, ""},
      {"the lowest free around the named", {{}, 1, {}}, {0, {}}, {2, 1, 3, 0, 4}, ""},
      {"two displays alike", {1, 1}, {}, {}, "code: displays[1] (d1): unit number 1 is already used by displays[0] (d0)"},
      {"a spare like a display", {{}, 4}, {4}, {}, "code: spares[0] (s0): unit number 4 is already used by displays[1] (d1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case boots its own description after calling startMachine, so no unit or display from
    // an earlier case carries over.
    startMachine();
    machine::MachineDescription m;
    m.sourcePath = "code";
    auto describe = [](std::vector<machine::DisplayDescription>& list, const Units& units,
                       const std::string& prefix, std::uint32_t firstID) {
      for (std::size_t i = 0; i < units.size(); ++i) {
        machine::DisplayDescription d;
        d.name = prefix + std::to_string(i);
        // Displays take IDs from 1 and spares from 10. Display IDs never collide here, so any
        // refusal comes only from unit numbers.
        d.displayID = firstID + static_cast<std::uint32_t>(i);
        d.unit = units[i];
        d.placeAutomatically = true;
        d.modes.resize(1);
        d.modes[0].width = 800;
        d.modes[0].height = 600;
        list.push_back(d);
      }
    };
    describe(m.displays, c.displays, "d", 1);
    describe(m.spares, c.spares, "s", 10);
    const auto booted = sim::bootMachine(m);
    const auto error = orvane_test::reasonOf(booted);
    // A case expects success exactly when its error text is empty. On a mismatch, the reason is
    // printed.
    ASSERT_EQ(booted.hasValue(), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
    // A refused boot has no booted machine to inspect, so the unit checks are skipped.
    if (!c.error.empty()) continue;
    std::vector<std::uint32_t> units;
    for (const auto* list : {&sim::bootedMachine().displays, &sim::bootedMachine().spares})
      for (const auto& d : *list) units.push_back(d.unit.value_or(99));
    EXPECT_EQ(units, c.expected);
    // The number the displays API reports for each attached display must match the unit assigned
    // at boot.
    for (const auto& d : sim::bootedMachine().displays) EXPECT_EQ(displayUnitNumber(d.displayID), d.unit) << d.name;
  }
}

// These descriptions bypass the JSON parser, so bootMachine must make its own checks. Its reasons
// use the sourcePath "code".
TEST_F(MachineLoader, BootRefusesADescriptionBuiltInCodeThatDoesNotFit) {
  machine::DisplayDescription a;
  a.name = "a";
  a.displayID = 4;
  a.modes.resize(1);
  a.modes[0].width = 800;
  a.modes[0].height = 600;
  struct Case {
    const char* name;
    std::function<void(machine::MachineDescription&)> spoil;
    std::string expected;
  };
  // Each spoil breaks one rule on a copy that otherwise boots: a duplicate display ID, a current
  // mode past the two-entry bound of a one-mode list, or a mirror target that is not attached.
  const std::vector<Case> cases = {
      {"two displays under one ID", [&](auto& m) { m.displays.push_back(a); }, "code: displays[1] (a): display ID 4 is already attached"},
      {"a current mode past the list", [](auto& m) { m.displays[0].currentMode = 2; }, "currentMode 2 is not an index into its modes"},
      {"mirroring nobody", [](auto& m) { m.displays[0].mirrorOf = 77; }, "mirrorOf 77 names no attached display"},
  };
  for (const auto& c : cases) {
    machine::MachineDescription m;
    m.sourcePath = "code";
    m.displays.push_back(a);
    c.spoil(m);
    const auto refused = sim::bootMachine(m);
    EXPECT_FALSE(refused) << c.name;
    const auto error = orvane_test::reasonOf(refused);
    // Only a substring is required, so the reason may carry the source and the display prefix
    // before it.
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
