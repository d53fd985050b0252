/*
 * Checks the base layer's system queries against the simulated Mac: each test sets a value through
 * the simulator (machine model, boot time, info strings, lid state, audio devices) and then checks
 * what the query returns or logs. The first fixture works on the app fixture's default machine.
 * The second boots a described machine first, with one built-in panel added by its helper. Within
 * a test, the simulator keeps what earlier steps set, so the order of steps matters.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "support/results.h"
#include "base/audio.h"
#include "base/class_text.h"
#include "base/system_queries.h"
#include "platform/sim/machine.h"
#include "platform/sim/registry.h"
#include "platform/sim/system.h"

using namespace orvane;

namespace {

class SystemQueries : public orvane_test::AppTest {};

// The cases keep letters, digits, punctuation and combining marks, and drop whitespace, symbols,
// emoji and malformed UTF-8. For example, " Mac mini\t\n" becomes "Macmini". An unreadable
// property gives "Mac", but two NUL bytes give empty text.
TEST_F(SystemQueries, MachineModelKeepsLettersDigitsAndPunctuation) {
  struct Case {
    std::optional<std::string> raw;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {std::string("MacBookPro18,3\0\0", 16), "MacBookPro18,3"},
      {std::string("iMac20,1"), "iMac20,1"},
      {std::string(" Mac mini\t\n"), "Macmini"},
      {std::string("Mac$+<=>^`|~Pro"), "MacPro"},  // symbols are not punctuation
      {std::string("Mac\xC3\xA9\xC2\xA0X"), "Mac\xC3\xA9X"},  // é kept, no-break space dropped
      {std::nullopt, "Mac"},                              // unreadable property
      {std::string("Mac\xC3"), "Mac"},                     // truncated UTF-8
      {std::string("\xC0\xAFMac"), "Mac"},                 // overlong UTF-8
      {std::string("\0\0", 2), ""},                        // nothing readable is no text, not "Mac"
      {std::string("Studio\xE2\x84\xA2 \xE2\x82\xAC" "5"), "Studio5"},  // ™ and € are symbols
      {std::string("Mac\xE2\x80\x94\xC2\xAB\xC2\xBB\xE2\x84\x82\xCC\x81\xF0\x9F\x98\x80"),
       "Mac\xE2\x80\x94\xC2\xAB\xC2\xBB\xE2\x84\x82\xCC\x81"},  // dash, quotes, letter ℂ, mark kept; emoji not
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.expected);
    platform::sim::setMachineModel(c.raw);
    EXPECT_EQ(machineModel(), c.expected);
  }
}

TEST_F(SystemQueries, BootTimeIsTheKernelsValueAsADate) {
  // A kernel value of 978307200 + 100 s and 500000 µs comes out as 100.5 seconds, so the date
  // counts from kernel second 978307200.
  platform::sim::setBootTime(platform::BootTime{978307200 + 100, 500000});
  ASSERT_TRUE(bootTime().has_value());
  EXPECT_DOUBLE_EQ(bootTime()->seconds, 100.5);

  platform::sim::setBootTime(std::nullopt);
  EXPECT_FALSE(bootTime().has_value());

  // 1000000 µs is a whole second and out of the field's range, so the query gives no date and logs
  // why.
  platform::sim::setBootTime(platform::BootTime{978307200, 1000000});
  EXPECT_FALSE(bootTime().has_value());
  EXPECT_TRUE(loggedContains("Boot time has an invalid microsecond field:"));
}

TEST_F(SystemQueries, TextAndByteHelpers) {
  // Only letters survive: "Norvik Q2790 (2)" loses its digits, spaces and parentheses and becomes
  // "NorvikQ".
  EXPECT_EQ(bareDeviceName("Norvik Q2790 (2)"), "NorvikQ");
  EXPECT_EQ(bareDeviceName(""), "");
  EXPECT_EQ(bareDeviceName("Orla HDR 4K"), "OrlaHDRK");

  using Bytes = std::array<std::uint8_t, 4>;
  // 1552 is 0x0610, so its four bytes are 00 00 06 10. Values below 0 or above 0xFFFFFFFF give no
  // bytes, and 2^32 is logged.
  EXPECT_EQ(bigEndianBytes(1552), (Bytes{0x00, 0x00, 0x06, 0x10}));
  EXPECT_EQ(bigEndianBytes(0xF0F0A1B2LL), (Bytes{0xF0, 0xF0, 0xA1, 0xB2}));
  EXPECT_EQ(bigEndianBytes(0), (Bytes{0, 0, 0, 0}));
  EXPECT_FALSE(bigEndianBytes(-1).has_value());
  EXPECT_FALSE(bigEndianBytes(0x100000000LL).has_value());
  EXPECT_TRUE(loggedContains("Value does not fit in four bytes: 4294967296 "));
}

TEST_F(SystemQueries, BundleInformationAndItsFallbacks) {
  EXPECT_EQ(infoPlistString("AppLegacyName"), "Quillet");
  EXPECT_EQ(infoPlistString("NoSuchKey"), "");
  EXPECT_FALSE(isClamshellClosed());  // the default machine reports no closed lid
}

// The default bundle name "Orvane" gives way to the legacy name "Quillet". Each later step changes
// the info strings and keeps them for the steps after it.
TEST_F(SystemQueries, ClassTextReplacesTheBundleNameWithTheLegacyName) {
  EXPECT_EQ(classText("Display"), "Quillet.Display");
  EXPECT_EQ(classText("DDC"), "Quillet.DDC");

  // No bundle name: nothing to replace (and no endless loop on empty text).
  platform::sim::setInfoString("CFBundleName", std::nullopt);
  EXPECT_EQ(classText("Dummy"), "Orvane.Dummy");
  // No legacy name: the module name is removed.
  platform::sim::setInfoString("CFBundleName", "Orvane");
  platform::sim::setInfoString("AppLegacyName", std::nullopt);
  EXPECT_EQ(classText("Dummy"), ".Dummy");
  // A legacy name that contains the bundle name is not replaced again.
  platform::sim::setInfoString("AppLegacyName", "OrvaneOrvane");
  EXPECT_EQ(classText("Dummy"), "OrvaneOrvane.Dummy");
  // Every occurrence is replaced, also inside the class name.
  platform::sim::setInfoString("CFBundleName", "D");
  platform::sim::setInfoString("AppLegacyName", "x");
  // With bundle name "D", both D's in "DDC" are replaced as well, so "Orvane.DDC" becomes
  // "Orvane.xxC".
  EXPECT_EQ(classText("DDC"), "Orvane.xxC");
}

}  // namespace

namespace {

class PlatformBackedQueries : public orvane_test::AppTest {
 protected:
  // Adds a built-in 1440x900 panel with display ID 1 to the description before booting it. The
  // assertion stops at a failed boot.
  void boot(platform::machine::MachineDescription m) {
    platform::machine::DisplayDescription panel;
    panel.name = "panel";
    panel.kind = platform::machine::DisplayKind::builtIn;
    panel.displayID = 1;
    panel.modes.push_back({});
    panel.modes.back().width = 1440;
    panel.modes.back().height = 900;
    m.displays.push_back(panel);
    ASSERT_TRUE(orvane_test::succeeded(platform::sim::bootMachine(m)));
  }
};

TEST_F(PlatformBackedQueries, LidStateComesFromThePowerRootDomain) {
  platform::machine::MachineDescription m;
  m.clamshellClosed = true;
  boot(m);
  EXPECT_TRUE(isClamshellClosed());
  platform::sim::setClamshellState(false);
  EXPECT_FALSE(isClamshellClosed());
  // Each lid read takes a registry reference, and this checks that none is left held afterwards.
  EXPECT_EQ(platform::sim::registryHeldReferences(), 0u) << "the root domain is released after the read";
}

TEST_F(PlatformBackedQueries, AudioFollowsTheDefaultOutputDevice) {
  platform::machine::MachineDescription m;
  m.audioDevices = {{"Built-in Speakers", true, false}, {"Monitor Audio", false, true}};
  boot(m);
  // The query is read only after the refresh, which picks the output device of the machine just
  // booted.
  Audio::refreshOutputDevice();
  EXPECT_EQ(Audio::deviceName, "Monitor Audio");
  EXPECT_FALSE(Audio::hasVirtualMainVolume);
}

}  // namespace
