/*
 * Checks the app-wide device list through the test fixture. addDevice takes each new tag number
 * from a counter that only grows, and removal keeps the order of the rest. A removed device leaves
 * the list before its destructor runs, a reset rewinds the counter to one, and the counter stops
 * at 2^24 - 1. The file also checks that device equality follows the settings identifier and that
 * typed settings reads use the per-device key.
 */
#include <gtest/gtest.h>

#include "base/device.h"
#include "base/prefs.h"
#include "support/app_fixture.h"
#include "support/test_devices.h"

using namespace orvane;
using orvane_test::TestDisplay;
using orvane_test::TestDummy;

namespace {

class Devices : public orvane_test::AppTest {
 protected:
  // Describes each listed device as its settings identifier plus "#" and its tag number, so order
  // and numbers are checked together.
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (auto& d : devices()) out.push_back(d->prefsId() + "#" + std::to_string(d->tagNumber));
    return out;
  }
};

// Traced: A, the dummy and C receive tags 1, 2 and 3 in order. After all are removed, the next
// device gets 4, because removal never rewinds the counter.
TEST_F(Devices, ListKeepsCreationOrderAndTagsAreNeverReused) {
  auto a = std::make_shared<TestDisplay>("A");
  auto b = std::make_shared<TestDummy>("7");
  auto c = std::make_shared<TestDisplay>("C");
  ASSERT_TRUE(addDevice(a));
  ASSERT_TRUE(addDevice(b));
  ASSERT_TRUE(addDevice(c));
  EXPECT_EQ(listed(), (std::vector<std::string>{"@1:Quillet.Display:A-#1", "@1:Quillet.Dummy:7-#2",
                                                "@1:Quillet.Display:C-#3"}));

  // Removing the middle one keeps the order of the rest.
  EXPECT_TRUE(removeDevice(b.get()));
  // Removing the same pointer a second time finds nothing and returns false.
  EXPECT_FALSE(removeDevice(b.get()));
  EXPECT_EQ(listed(), (std::vector<std::string>{"@1:Quillet.Display:A-#1", "@1:Quillet.Display:C-#3"}));

  // A device that comes back is a new object with a new number.
  EXPECT_EQ(removeDevices([](const Device&) { return true; }), 2u);
  EXPECT_TRUE(devices().empty());
  auto again = std::make_shared<TestDisplay>("A");
  ASSERT_TRUE(addDevice(again));
  EXPECT_EQ(again->tagNumber, 4);
  EXPECT_EQ(deviceTagCounter(), 4);
  // A null device is refused without using a tag number, so the counter stays at 4.
  EXPECT_FALSE(addDevice(nullptr));
  EXPECT_EQ(deviceTagCounter(), 4);
}

// Records how long the device list was when the device was destroyed.
class WatchedDisplay : public TestDisplay {
 public:
  WatchedDisplay(std::string_view identifier, std::size_t& listSizeAtDestruction)
      : TestDisplay(identifier), listSizeAtDestruction_(listSizeAtDestruction) {}
  // Records the list size as the destructor runs, which shows whether the device was still listed
  // at that moment.
  ~WatchedDisplay() override { listSizeAtDestruction_ = devices().size(); }

 private:
  // A reference to the test's local variable, so that variable must outlive the device.
  std::size_t& listSizeAtDestruction_;
};

TEST_F(Devices, RemovedDeviceIsGoneFromTheListBeforeItIsDestroyed) {
  // The value 99 is a sentinel: if it stayed unchanged, the destructor never ran. The value 2
  // means only A and C were still listed.
  std::size_t sizeSeen = 99;
  addDevice(std::make_shared<TestDisplay>("A"));
  addDevice(std::make_shared<WatchedDisplay>("B", sizeSeen));
  addDevice(std::make_shared<TestDisplay>("C"));
  removeDevices([](const Device& d) { return d.prefsId() == "@1:Quillet.Display:B-"; });
  EXPECT_EQ(sizeSeen, 2u);
}

TEST_F(Devices, ResetStartsTagsAtOneAgain) {
  addDevice(std::make_shared<TestDisplay>("A"));
  addDevice(std::make_shared<TestDisplay>("B"));
  // resetAppGlobals empties the list and restarts the counter, so the next device gets tag 1
  // again.
  resetAppGlobals();
  EXPECT_TRUE(devices().empty());
  auto d = std::make_shared<TestDisplay>("A");
  addDevice(d);
  EXPECT_EQ(d->tagNumber, 1);
}

TEST_F(Devices, TagNumbersStopBelowTwoToTheTwentyFourth) {
  // kLast is 16777215. The loop takes every number from 1 to kLast, and the next call returns
  // nothing.
  constexpr std::int64_t kLast = (std::int64_t{1} << 24) - 1;
  std::optional<std::int64_t> last;
  for (std::int64_t i = 0; i < kLast; ++i) last = newDeviceTagNumber();
  EXPECT_EQ(last, kLast);
  markLog();
  EXPECT_FALSE(newDeviceTagNumber().has_value());
  // Once the numbers are exhausted, addDevice fails, the list stays empty and the counter stays at
  // kLast.
  EXPECT_FALSE(addDevice(std::make_shared<TestDisplay>("late")));
  EXPECT_TRUE(devices().empty());
  EXPECT_EQ(deviceTagCounter(), kLast);
  EXPECT_TRUE(loggedContains("Device tag numbers are exhausted"));
}

TEST_F(Devices, EqualityIsByNonEmptyPrefsId) {
  EXPECT_TRUE(TestDisplay("X") == TestDisplay("X"));
  EXPECT_FALSE(TestDisplay("X") == TestDisplay("Y"));
  // The same identifier "4" gives different settings identifiers for a display and a dummy, so the
  // two are not equal.
  EXPECT_FALSE(TestDisplay("4") == TestDummy("4"));  // the class text differs
}

TEST_F(Devices, TypedReadsUseThePerDeviceKey) {
  TestDisplay display("A");
  TestDisplay other("B");
  prefs().set(display.prefsKey(PrefKey::dimBrightnessOnScreenSaverTo), 0.25);
  prefs().set(display.prefsKey(PrefKey::ddcWriteNumOfCycles), 3);
  prefs().set(display.prefsKey(PrefKey::isPipAutoStart), true);
  prefs().set(display.prefsKey(PrefKey::customDisplayedName), "Desk");
  prefs().set(display.prefsKey(PrefKey::audioDeviceNameOverride), "");
  prefs().set(display.prefsKey(PrefKey::ddcControlHighValue, "volume"), 80);

  EXPECT_FLOAT_EQ(display.prefsFloat(PrefKey::dimBrightnessOnScreenSaverTo), 0.25f);
  EXPECT_EQ(display.prefsInteger(PrefKey::ddcWriteNumOfCycles), 3);
  EXPECT_TRUE(display.prefsBool(PrefKey::isPipAutoStart));
  EXPECT_EQ(display.prefsString(PrefKey::customDisplayedName), "Desk");
  // An empty string that was stored reads back as "", not as nullopt.
  EXPECT_EQ(display.prefsString(PrefKey::audioDeviceNameOverride), std::optional<std::string>(""));
  EXPECT_EQ(display.prefsInteger(PrefKey::ddcControlHighValue, "volume"), 80);
  EXPECT_TRUE(display.prefsExists(PrefKey::ddcControlHighValue, "volume"));

  // Another device and the app-wide key see nothing.
  EXPECT_FALSE(other.prefsExists(PrefKey::isPipAutoStart));
  EXPECT_FALSE(prefsExists(PrefKey::isPipAutoStart));
  EXPECT_EQ(other.prefsString(PrefKey::customDisplayedName), std::nullopt);
  // A device with nothing stored reads 0, 0.0, false or nullopt from the typed readers.
  EXPECT_FLOAT_EQ(other.prefsFloat(PrefKey::dimBrightnessOnScreenSaverTo), 0.0f);
  EXPECT_EQ(other.prefsInteger(PrefKey::ddcWriteNumOfCycles), 0);
  EXPECT_FALSE(other.prefsBool(PrefKey::isPipAutoStart));
}

}  // namespace
