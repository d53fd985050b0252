// Dummies coming into being, kept across launches by their serial list,
// restored (disconnected in safe mode), discarded with every key they had;
// and the presets they are made from.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_delegate.h"
#include "platform/sim/random.h"
#include "virtual/dummy_definitions.h"
#include "virtual/dummy_services.h"
#include "virtual_fixture.h"

namespace orvane_test {
namespace {

using orvane::Dummy;
using orvane::PrefKey;
using Connection = orvane::Dummy::InitialConnection;

// Lifecycle boots the default machine file before each test. It adds helpers that read and write
// the app-level serial list, gather the keys of one serial, list the serials of the current
// dummies and count online virtual displays. The tests call Dummy::init, restoreDummies,
// storeDummySerials, discardDummy and addDummy directly, scripting or seeding the random words to
// fix the serials. restoreDummies makes dummies from the stored list. storeDummySerials writes the
// list back in tag order and removes the known settings of any serial that is no longer in it. The
// last two tests cover the preset table and how a preset seeds a dummy.
class Lifecycle : public VirtualTest {
 protected:
  void SetUp() override {
    VirtualTest::SetUp();
    // Every test starts from the same machine file, so the known displays and their tags are the
    // same each time.
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
  // Writes the app-level serial list that restoreDummies reads and storeDummySerials replaces.
  static void storeSerialList(std::vector<std::uint32_t> serials) {
    platform::Array list;
    for (auto s : serials) list.emplace_back(s);
    storeApp(PrefKey::dummySerialList, platform::Value(list));
  }
  static std::optional<platform::Value> serialList() {
    // Empty when the key is absent.
    return orvane::prefs().object(orvane::prefsKey(PrefKey::dummySerialList));
  }
  // Keys that end in the prefsId of `serial`.
  static std::vector<std::string> keysOf(std::uint32_t serial) {
    // The suffix is the dummy's prefsId, so serial 5 matches every key ending in the prefix, 5 and
    // a hyphen, whatever setting name comes before it.
    const std::string suffix = std::string(orvane::kDummyPrefsIdPrefix) + std::to_string(serial) + "-";
    std::vector<std::string> out;
    for (auto& key : orvane::prefs().keys())
      if (key.ends_with(suffix)) out.push_back(key);
    // Sorted so that lists taken at different times compare equal.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<std::uint32_t> serials() {
    std::vector<std::uint32_t> out;
    for (auto& d : orvane::allDummies()) out.push_back(d->serial);
    return out;
  }
  static std::size_t liveVirtualDisplays() {
    auto all = platform::sim::virtualDisplays();
    // Only displays that are still online are counted.
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [](auto& v) { return v.online; }));
  }
};

TEST_F(Lifecycle, ANewSerialIsUniformlyRandomAndNeverZero) {
  // The words 0 and 0xFFFFFFFE give both ends of the range; 0xFFFFFFFF would
  // favour one serial and is drawn again.
  platform::sim::scriptRandomWords({0, 0xFFFFFFFFu, 0xFFFFFFFEu});
  auto low = Dummy::init(16, 9, 0, std::nullopt, Connection::disconnected, std::nullopt);
  auto high = Dummy::init(16, 9, 0, std::nullopt, Connection::disconnected, std::nullopt);
  // Word 0 gives serial 1 and word 0xFFFFFFFE gives 4294967295: the serial is the word plus one,
  // so 0 never comes out.
  EXPECT_EQ(low->serial, 1u);
  // The prefsId is the shared prefix, the serial and a hyphen; every per-dummy key ends in it.
  EXPECT_EQ(low->prefsId(), "@1:Quillet.Dummy:1-");
  EXPECT_EQ(high->serial, 4294967295u);
  platform::sim::seedRandom(7);
  auto a = Dummy::init(16, 9, 0, std::nullopt, Connection::disconnected, std::nullopt);
  auto b = Dummy::init(16, 9, 0, std::nullopt, Connection::disconnected, std::nullopt);
  // With a seeded generator, two draws in a row differ.
  EXPECT_NE(a->serial, b->serial);
}

TEST_F(Lifecycle, InitWritesOnlyWhatIsMissingOrZero) {
  struct Case {
    std::string label;
    std::vector<std::pair<PrefKey, platform::Value>> before;
    std::int64_t w, h, step;
    std::optional<std::string> name;
    std::int64_t storedW, storedH, storedStep;
    std::optional<platform::Value> storedName;
  };
  // The rows trace these rules. A width or height of zero or less becomes 1. Step 0 takes a
  // default worked out from the terms that end up stored: 2 for 16:9, 4 for 4:3, 20 for 1:1. A
  // stored nonzero value beats the argument, while a stored 0 counts as missing. A name is written
  // only over none or an empty one, and an empty name is never written.
  const Case cases[] = {
      {"width 0 stores 1", {}, 0, 9, 2, {}, 1, 9, 2, {}},
      {"negative height stores 1", {}, 16, -3, 2, {}, 16, 1, 2, {}},
      {"step 0 on 16:9 stores the default", {}, 16, 9, 0, {}, 16, 9, 2, {}},
      {"step 3 stores 3", {}, 16, 9, 3, {}, 16, 9, 3, {}},
      {"stored values win",
       {{PrefKey::aspectWidth, 21}, {PrefKey::aspectHeight, 9}, {PrefKey::multiplierStep, 5}},
       16, 10, 2, {}, 21, 9, 5, {}},
      {"a stored 0 is missing", {{PrefKey::aspectWidth, 0}, {PrefKey::multiplierStep, 0}}, 4, 3, 0, {}, 4, 3, 4, {}},
      {"the default step comes from the stored terms", {{PrefKey::aspectWidth, 1}, {PrefKey::aspectHeight, 1}},
       16, 9, 0, {}, 1, 1, 20, {}},
      {"a name over none", {}, 16, 9, 2, "Studio", 16, 9, 2, platform::Value("Studio")},
      {"a name over an empty one", {{PrefKey::customName, ""}}, 16, 9, 2, "Studio", 16, 9, 2, platform::Value("Studio")},
      {"the stored name wins", {{PrefKey::customName, "Old"}}, 16, 9, 2, "Studio", 16, 9, 2, platform::Value("Old")},
      {"an empty name is not stored", {}, 16, 9, 2, "", 16, 9, 2, {}},
  };
  std::uint32_t serial = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ++serial;
    // Stored before init, so init meets them as existing settings.
    for (auto& [key, value] : c.before) store(key, serial, value);
    // Marked here so that logged() returns only init's lines.
    markLog();
    auto d = Dummy::init(c.w, c.h, c.step, serial, Connection::asStored, c.name);
    EXPECT_EQ(stored(PrefKey::aspectWidth, serial), platform::Value(c.storedW));
    EXPECT_EQ(stored(PrefKey::aspectHeight, serial), platform::Value(c.storedH));
    EXPECT_EQ(stored(PrefKey::multiplierStep, serial), platform::Value(c.storedStep));
    EXPECT_EQ(stored(PrefKey::customName, serial), c.storedName);
    EXPECT_EQ(d->tagNumber, 0) << "no tag before it is added";
    // Exactly one line; every message ends with a blank.
    EXPECT_EQ(logged(), (std::vector<std::string>{"Dummy initialized with serial " + std::to_string(serial) + " "}));
    EXPECT_FALSE(stored(PrefKey::isConnected, serial)) << "nothing said about the connection";
  }
}

TEST_F(Lifecycle, InitConnectsAsAskedOrAsStored) {
  // connect makes a display whatever is stored.
  auto asked = Dummy::init(16, 9, 0, 1, Connection::connect, std::nullopt);
  EXPECT_TRUE(asked->virtualDisplay);
  store(PrefKey::isConnected, 2, true);
  auto asStored = Dummy::init(16, 9, 0, 2, Connection::asStored, std::nullopt);
  EXPECT_TRUE(asStored->virtualDisplay);
  // asStored with nothing stored stays disconnected.
  auto notStored = Dummy::init(16, 9, 0, 3, Connection::asStored, std::nullopt);
  EXPECT_FALSE(notStored->virtualDisplay);
  store(PrefKey::isConnected, 4, true);
  // disconnected overrides a stored true and writes false back.
  auto refused = Dummy::init(16, 9, 0, 4, Connection::disconnected, std::nullopt);
  EXPECT_FALSE(refused->virtualDisplay);
  EXPECT_EQ(stored(PrefKey::isConnected, 4), platform::Value(false));
  // Only serials 1 and 2 have online displays.
  EXPECT_EQ(liveVirtualDisplays(), 2u);
}

TEST_F(Lifecycle, RestoringKeepsTheListOrderWithConsecutiveTagsAndSafeModeConnectsNone) {
  launchApp();  // the displays take the first tags
  storeSerialList({7, 5});
  for (auto serial : {7u, 5u}) store(PrefKey::isConnected, serial, true);
  store(PrefKey::wasEverConnected, 7, true);
  store(PrefKey::wasEverConnected, 5, true);
  // Tags are drawn from this counter, so the two restored dummies take the next two, in list
  // order.
  const auto lastTag = orvane::deviceTagCounter();
  markLog();
  orvane::restoreDummies();
  auto dummies = orvane::allDummies();
  ASSERT_EQ(serials(), (std::vector<std::uint32_t>{7, 5}));
  EXPECT_EQ(dummies[0]->tagNumber, lastTag + 1);
  EXPECT_EQ(dummies[1]->tagNumber, lastTag + 2);
  EXPECT_TRUE(dummies[0]->virtualDisplay && dummies[1]->virtualDisplay);
  EXPECT_TRUE(loggedInOrder({"Restoring dummies ", "Restoring dummy with serial 7 from preferences ",
                             "Restoring dummy with serial 5 from preferences "}));

  orvane::discardAllDummies();
  EXPECT_EQ(liveVirtualDisplays(), 0u);
  // Discarding wrote false, so the flags are set again to see safe mode refuse them.
  for (auto serial : {7u, 5u}) store(PrefKey::isConnected, serial, true);
  // Safe mode keeps the dummies in list order but connects none of them and writes their flags
  // false.
  orvane::app->safeMode = true;
  orvane::restoreDummies();
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{7, 5}));
  EXPECT_EQ(liveVirtualDisplays(), 0u);
  for (auto serial : {7u, 5u}) EXPECT_EQ(stored(PrefKey::isConnected, serial), platform::Value(false));
}

TEST_F(Lifecycle, StoringTheSerialsRemovesEveryKeyOfADroppedSerialAndNoOther) {
  storeSerialList({7, 5});
  // Restored from the list alone, with no other keys for either serial.
  orvane::restoreDummies();
  ASSERT_EQ(serials(), (std::vector<std::uint32_t>{7, 5}));
  // Menu and window keys of both, and a key that is not a setting of the app.
  for (auto serial : {7u, 5u}) {
    store(PrefKey::isMenuCollapsed, serial, true);
    store(PrefKey::pipWindowAlpha, serial, 0.5);
    store(PrefKey::customName, serial, "Named");
  }
  // This key has serial 5's suffix but is not a setting the app knows; removal takes only known
  // settings, so it stays.
  orvane::prefs().set("unknownSetting@1:Quillet.Dummy:5-", 1);
  const auto keysOf7 = keysOf(7);

  // The list goes by tag, whatever the order of the device list.
  auto& list = orvane::devices();
  // Reversed, the device list puts 5 before 7, yet the stored list stays 7, 5.
  std::reverse(list.begin(), list.end());
  orvane::storeDummySerials();
  EXPECT_EQ(serialList(), platform::Value(platform::Array{platform::Value(7), platform::Value(5)}));

  orvane::discardDummy(firstRecorded(orvane::allDummies(), "the dummies")->tagNumber);  // serial 5, first in the list now
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{7}));
  // discardDummy writes the connection false at once.
  EXPECT_EQ(stored(PrefKey::isConnected, 5), platform::Value(false));
  EXPECT_EQ(stored(PrefKey::customName, 5), platform::Value("Named")) << "kept until the list is stored";
  markLog();
  orvane::storeDummySerials();
  EXPECT_EQ(serialList(), platform::Value(platform::Array{platform::Value(7)}));
  // Of serial 5's keys, only the unknown one is left.
  EXPECT_EQ(keysOf(5), (std::vector<std::string>{"unknownSetting@1:Quillet.Dummy:5-"}));
  EXPECT_EQ(keysOf(7), keysOf7);
  // Between the start and end lines comes one line for each listed serial, then one for each
  // dropped serial.
  EXPECT_EQ(logged(), (std::vector<std::string>{"Storing dummy serials ",
                                                "Added dummy with serial 7 to preferences serial list ",
                                                "Removing unused preferences for removed dummy with serial 5 ",
                                                "Dummy serial list stored "}));

  orvane::discardDummy(12345);  // no such tag
  EXPECT_EQ(serials(), (std::vector<std::uint32_t>{7}));
  // With no dummies left, storing drops serial 7 and all of its known keys.
  orvane::discardAllDummies();
  orvane::storeDummySerials();
  EXPECT_EQ(serialList(), platform::Value(platform::Array{}));
  EXPECT_TRUE(keysOf(7).empty());
}

TEST_F(Lifecycle, AListOfAnotherTypeRestoresAndRemovesNothing) {
  // A string, a list of strings, a negative number and one past 32 bits: any entry that is not a
  // serial makes the whole list be ignored.
  const platform::Value lists[] = {
      platform::Value("7,5"),
      platform::Value(platform::Array{platform::Value("7"), platform::Value("5")}),
      platform::Value(platform::Array{platform::Value(7), platform::Value(-5)}),
      platform::Value(platform::Array{platform::Value(7), platform::Value(4294967296ll)}),
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.description());
    storeApp(PrefKey::dummySerialList, list);
    // One key for each serial, so a removal would show in the counts below.
    for (auto serial : {7u, 5u}) store(PrefKey::aspectWidth, serial, 16);
    markLog();
    orvane::restoreDummies();
    EXPECT_TRUE(orvane::allDummies().empty());
    EXPECT_TRUE(loggedContains("The stored dummy serial list is not a list of serial numbers and is ignored"));
    // Put back so that storeDummySerials meets the bad list; it names no serial, so it is replaced
    // by an empty list and nothing is removed.
    storeApp(PrefKey::dummySerialList, list);
    orvane::storeDummySerials();
    EXPECT_EQ(serialList(), platform::Value(platform::Array{}));
    EXPECT_EQ(keysOf(7).size(), 1u);
    EXPECT_EQ(keysOf(5).size(), 1u);
  }
}

TEST_F(Lifecycle, ASerialListedTwiceMakesTwoDummiesThatGoTogether) {
  storeSerialList({7, 7});
  orvane::restoreDummies();
  auto dummies = orvane::allDummies();
  ASSERT_EQ(dummies.size(), 2u);
  EXPECT_NE(dummies[0]->tagNumber, dummies[1]->tagNumber);
  // Discarding by one of the two tags takes both dummies of serial 7.
  orvane::discardDummy(dummies[1]->tagNumber);
  EXPECT_TRUE(orvane::allDummies().empty());
}

TEST_F(Lifecycle, WithNoTagLeftADummyIsNotAdded) {
  // Draws tags until the counter gives 0, so that none is left.
  while (orvane::newDeviceTagNumber()) {
  }
  markLog();
  // With no tag to give, addDummy returns a falsy result and lists nothing.
  EXPECT_FALSE(orvane::addDummy(16, 9, 2, 9, Connection::connect, std::nullopt));
  EXPECT_TRUE(orvane::allDummies().empty());
  EXPECT_TRUE(loggedContains("no new device can be added"));
  EXPECT_EQ(liveVirtualDisplays(), 0u) << "the display it made went with it";
}

TEST_F(Lifecycle, TheTwentyPresetsInMenuOrder) {
  struct Row {
    std::int64_t key, w, h, step;
    std::string description;
    bool separator;
    std::string icon;
  };
  const std::vector<Row> rows = {
      {10, 16, 9, 2, "16:9 - HD/4K/5K/6K", false, "rectangle"},
      {20, 16, 10, 2, "16:10 - W*XGA", false, "rectangle"},
      {30, 16, 12, 2, "4:3 - VGA", false, "rectangle"},
      {40, 256, 135, 2, "17:9 - 4K-DCI", true, "rectangle"},
      {50, 64, 27, 2, "21.3:9 - UW-HD/4K/5K", false, "rectangle"},
      {60, 43, 18, 2, "21.5:9 - UW-QHD", false, "rectangle"},
      {70, 24, 10, 1, "24:10 - UW-QHD+", false, "rectangle"},
      {80, 32, 10, 1, "32:10 - D-W*XGA", false, "rectangle"},
      {90, 32, 9, 2, "32:9 - D-HD/QHD", true, "rectangle"},
      {100, 20, 20, 2, "1:1 - Square", true, "square"},
      {110, 9, 16, 2, "9:16 (HD/4K/5K/6K - Portrait)", false, "rectangle.portrait"},
      {120, 10, 16, 2, "10:16 (W*XGA - Portrait)", false, "rectangle.portrait"},
      {130, 12, 16, 2, "12:16 (VGA - Portrait)", false, "rectangle.portrait"},
      {140, 135, 256, 2, "9:17 (4K-DCI - Portrait)", true, "rectangle.portrait"},
      {210, 15, 10, 2, "3:2 - Photography", false, "rectangle"},
      {220, 15, 12, 2, "5:4 - Photography", true, "rectangle"},
      {340, 16, 12, 2, "4:3 - iPad", false, "ipad.landscape"},
      {350, 152, 100, 1, "15.2:10 - iPad Mini 2021", false, "ipad.landscape"},
      {360, 59, 41, 2, "14.4:10 - iPad Air 2020", false, "ipad.landscape"},
      {370, 199, 139, 2, "14.3:10 - iPad Pro 11\"", false, "ipad.landscape"},
  };
  // Iteration follows the keys, which is menu order; the keys skip from 140 to 210 and from 220 to
  // 340.
  const auto& definitions = orvane::dummyDefinitions();
  ASSERT_EQ(definitions.size(), rows.size());
  auto it = definitions.begin();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const auto& [key, d] = *it++;
    EXPECT_EQ(key, row.key);
    EXPECT_EQ(std::tuple(d.aspectWidth, d.aspectHeight, d.multiplierStep), std::tuple(row.w, row.h, row.step));
    EXPECT_EQ(d.description, row.description);
    EXPECT_EQ(d.addSeparatorAfter, row.separator);
    // No preset is hidden.
    EXPECT_FALSE(d.hideFromMenu);
    EXPECT_EQ(d.icon, row.icon);
  }
}

TEST_F(Lifecycle, APresetSeedsANewDummyUnlessItsSerialHasSettings) {
  // Word 41 gives serial 42, the word plus one.
  platform::sim::scriptRandomWords({41});
  auto dummy = addedDummy(orvane::addDummyFromDefinition(10));
  EXPECT_EQ(dummy->serial, 42u);
  EXPECT_EQ(stored(PrefKey::aspectWidth, 42), platform::Value(16));
  EXPECT_EQ(stored(PrefKey::aspectHeight, 42), platform::Value(9));
  EXPECT_EQ(stored(PrefKey::multiplierStep, 42), platform::Value(2));
  EXPECT_EQ(dummy->name(), "Dummy 16:9");
  EXPECT_FALSE(dummy->virtualDisplay) << "a fresh serial has no stored connection";

  const auto before = orvane::devices().size();
  // 15 is not a preset key, so nothing is added and the result is falsy.
  EXPECT_FALSE(orvane::addDummyFromDefinition(15));
  EXPECT_EQ(orvane::devices().size(), before);

  // Presets 30 and 340 share 16 by 12 with step 2, so their stored values match.
  orvane::addDummyFromDefinition(30, 3);
  orvane::addDummyFromDefinition(340, 4);
  for (auto key : {PrefKey::aspectWidth, PrefKey::aspectHeight, PrefKey::multiplierStep})
    EXPECT_EQ(stored(key, 3), stored(key, 4)) << orvane::rawValue(key);

  // Serial 5 already has terms, a step and a connection; preset 100 (20 by 20) gives way to all of
  // them.
  store(PrefKey::aspectWidth, 5, 21);
  store(PrefKey::aspectHeight, 5, 9);
  store(PrefKey::multiplierStep, 5, 3);
  store(PrefKey::isConnected, 5, true);
  auto restored = addedDummy(orvane::addDummyFromDefinition(100, 5));
  EXPECT_EQ(restored->name(), "Dummy 21:9");
  EXPECT_EQ(stored(PrefKey::multiplierStep, 5), platform::Value(3));
  EXPECT_TRUE(restored->virtualDisplay) << "its stored connection";
}

}  // namespace
}  // namespace orvane_test
