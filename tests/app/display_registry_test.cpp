// The device list follows the simulated Mac's displays pass by pass: tags,
// flags, names, groups and the registry's log lines after each pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_delegate.h"
#include "app/application.h"
#include "app/display_registry.h"
#include "support/app_fixture.h"
#include "base/prefs.h"
#include "controls/controller.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_info.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

class Registry : public orvane_test::AppTest {
 protected:
  void boot(const std::string& machine = "registry.json") { bootMachineFile(machine); }
  // Boots the machine and launches the app through its first pass.
  void launch(const std::string& machine = "registry.json") {
    boot(machine);
    launchApp();
  }
  void pass(bool full = false) { forcedPass(full); }
  // The display the lookup under test finds; the test ends when it finds none.
  static std::shared_ptr<Display> found(std::uint32_t id, const char* file = __builtin_FILE(),
                                        int line = __builtin_LINE()) {
    return orvane_test::required(displayWithID(id), "display " + std::to_string(id), orvane_test::describeDevices,
                                 file, line);
  }
  void plug(const std::string& spare) {
    ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay(spare)));
  }
  void unplug(std::uint32_t id) {
    ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(id)));
  }
  // One line per display in list order: tag, ID, name and state.
  static std::vector<std::string> summary() {
    std::vector<std::string> lines;
    for (const auto& d : allDisplays(IncludeMementos::yes))
      lines.push_back(std::to_string(d->tagNumber) + " #" + std::to_string(d->identifier) + " " + d->name +
                      (d->isMemento ? " memento" : "") + (d->isOnline ? "" : " offline"));
    return lines;
  }
  std::size_t count(const std::string& message) const {
    auto l = logged();
    return static_cast<std::size_t>(std::count(l.begin(), l.end(), message));
  }
};

using Lines = std::vector<std::string>;

TEST_F(Registry, PassesCreateRefreshRememberReviveAndRemoveDisplays) {
  launch();
  // Two monitors with equal serial, vendor and model form one group; the third
  // of the model has its own serial, so its group is of one, yet all three
  // share the name.
  EXPECT_EQ(summary(), (Lines{"1 #1 Color LCD", "2 #2 Lumo 24 (1)", "3 #3 Lumo 24 (2)", "4 #4 Lumo 24 (3)"}));
  ASSERT_EQ(identicalDisplays().size(), 3u);
  ASSERT_EQ(identicalDisplays()[1].size(), 2u);
  EXPECT_EQ(identicalDisplays()[1][0]->tagNumber, 2);
  EXPECT_EQ(identicalDisplays()[1][1]->tagNumber, 3);
  EXPECT_EQ(identicalDisplays()[2].size(), 1u);
  EXPECT_TRUE(loggedContains("Found an identical displays with serial 4242 model 23312 vendor 12719 "));
  EXPECT_TRUE(loggedContains("Display found - ID: 2, UUID: 20000000-0000-0000-0000-000000000002, name: Lumo 24, "
                             "vendor: 12719, model: 23312, s/n: 4242 "));
  EXPECT_TRUE(loggedContains("System not in clamshell mode "));
  auto lumoA = displayWithID(2);
  ASSERT_TRUE(lumoA);
  EXPECT_EQ(lumoA->prefsId(), "@1:Quillet.Display:20000000-0000-0000-0000-000000000002-");
  EXPECT_EQ(lumoA->rawName, "Lumo 24");
  EXPECT_EQ(lumoA->displayConfigurationId, displayConfigurationPass());

  // A pass that changes nothing creates nothing, and names are numbered anew, not twice.
  pass();
  EXPECT_EQ(count("Display is already in the display list, updating configuration data "), 4u);
  EXPECT_FALSE(loggedContains("Adding as new display with tag number 5 "));
  EXPECT_EQ(summary(), (Lines{"1 #1 Color LCD", "2 #2 Lumo 24 (1)", "3 #3 Lumo 24 (2)", "4 #4 Lumo 24 (3)"}));

  // A new monitor gets the next tag.
  plug("roam");
  pass();
  EXPECT_TRUE(loggedContains("Adding as new display with tag number 5 "));
  auto roam = displayWithTag(5);
  ASSERT_TRUE(roam);
  const std::string roamPrefsId = roam->prefsId();
  prefs().set(roam->prefsKey(PrefKey::customDisplayedName), std::string("Desk"));

  // Unplugged, it is remembered with its tag and settings.
  unplug(9);
  pass();
  EXPECT_TRUE(loggedContains("Display left over - ID: 9, UUID: A0000000-0000-0000-0000-00000000000A, name: Roam 27, "
                             "vendor: 15938, model: 2570, s/n: 1234 "));
  EXPECT_TRUE(loggedContains("Keeping display as memento "));
  EXPECT_EQ(orvane_test::lastRecorded(summary(), "the device summary"), "5 #9 Roam 27 memento offline");
  EXPECT_FALSE(displayWithTag(5)) << "a stale menu item finds no memento";
  EXPECT_EQ(displayWithTag(5, IncludeMementos::yes), roam);

  // Plugged back, the same object returns with its tag and settings identity.
  plug("roam");
  pass();
  EXPECT_TRUE(loggedContains("Display was memento but is now back, removing mememnto status "));
  EXPECT_FALSE(loggedContains("Adding as new display with tag number 6 "));
  EXPECT_EQ(displayWithTag(5), roam);
  EXPECT_EQ(roam->prefsId(), roamPrefsId);
  EXPECT_EQ(roam->displayedName(), "Desk");
  EXPECT_EQ(orvane_test::lastRecorded(summary(), "the device summary"), "5 #9 Roam 27");

  // A virtual display is never remembered.
  plug("tablet");
  pass();
  EXPECT_TRUE(loggedContains("Display found - ID: 8, UUID: 80000000-0000-0000-0000-000000000008, name: SideCar "
                             "Display, vendor: 1552, model: 28673, s/n: 5, virtual "));
  EXPECT_TRUE(isVirtualDisplayPresent());
  ASSERT_TRUE(displayWithID(8));
  EXPECT_TRUE(found(8)->isVirtual);
  unplug(8);
  pass();
  EXPECT_TRUE(loggedContains("Display is a dummy or a virtual display, removing it with finality "));
  EXPECT_FALSE(displayWithID(8, IncludeMementos::yes));
  EXPECT_FALSE(isVirtualDisplayPresent());
  EXPECT_EQ(summary().size(), 5u);
}

// A controller that keeps what the display showed at each of its refreshes.
class RefreshRecorder : public Controller {
 public:
  std::vector<std::string> seen;
  void refresh() override {
    auto d = std::dynamic_pointer_cast<Display>(device.lock());
    seen.push_back(d ? d->name : "?");
  }
};

TEST_F(Registry, EachControllerOfADisplayIsRefreshedOnceAtEveryPassAfterItsSetUp) {
  launch();
  auto display = displayWithID(2);
  ASSERT_TRUE(display);
  auto recorder = std::make_shared<RefreshRecorder>();
  recorder->device = display;
  // One controller under two controls the set-up leaves alone (the colour
  // controller takes temperature, gamma and the other table controls).
  display->controller[Control::blueLight] = recorder;
  display->controller[Control::max] = recorder;
  pass();
  // Once, inside the reconciliation: the display has the system's name again
  // and the running number comes later in the pass.
  EXPECT_EQ(recorder->seen, (Lines{"Lumo 24"}));
  EXPECT_EQ(display->name, "Lumo 24 (1)");
  pass();
  EXPECT_EQ(recorder->seen.size(), 2u);
}

TEST_F(Registry, NewIdentityOnAnEarlierDisplayIDRemovesTheEarlierDisplayWithFinality) {
  launch();
  unplug(4);
  pass();
  EXPECT_EQ(orvane_test::lastRecorded(summary(), "the device summary"), "4 #4 Lumo 24 (3) memento offline");
  // Another monitor arrives and the window server gives it the ID that the remembered one had.
  plug("ovra");
  ASSERT_TRUE(orvane_test::succeeded(sim::changeDisplayID(10, 4)));
  pass();
  EXPECT_TRUE(loggedContains("Found a display - memento offline - with different identifiers but the same display ID "
                             "as an earlier display "));
  EXPECT_TRUE(loggedContains("Removing with finality to make room for new display "));
  EXPECT_TRUE(loggedContains("Adding as new display with tag number 5 "));
  EXPECT_EQ(summary(), (Lines{"1 #1 Color LCD", "2 #2 Lumo 24 (1)", "3 #3 Lumo 24 (2)", "5 #4 Ovra 32"}));
  EXPECT_FALSE(displayWithUUID("40000000-0000-0000-0000-000000000004", IncludeMementos::yes));
}

TEST_F(Registry, DisplayWithoutUUIDHasTheSerialIdentityAndIsKnownByItsParameters) {
  launch();
  plug("plain");
  pass();
  auto plain = displayWithID(7);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(loggedContains("Display found - ID: 7, UUID: Unknown, name: Plain View, vendor: 16782, model: 257, s/n: 0 "));
  // No serial: the display ID stands in for it in the identity, the field stays 0.
  EXPECT_EQ(plain->prefsId(), "@1:Quillet.Display:PlainView167822577-");
  EXPECT_EQ(plain->serial, 0u);
  const auto tag = plain->tagNumber;

  unplug(7);
  pass();
  EXPECT_TRUE(plain->isMemento);
  plug("plain");
  pass();
  EXPECT_EQ(displayWithID(7), plain) << "the same parameters revive the memento";
  EXPECT_EQ(plain->tagNumber, tag);

  // Under a new ID the parameters no longer match: a new display, the old one a memento.
  ASSERT_TRUE(orvane_test::succeeded(sim::changeDisplayID(7, 17)));
  pass();
  EXPECT_TRUE(plain->isMemento);
  ASSERT_TRUE(displayWithID(17));
  EXPECT_NE(found(17)->tagNumber, tag);
}

// A display whose product name is empty, or spaces and tabs only, is named
// "Generic Display" by the pass; a line break is not white space here, and a
// name with text in it keeps its blanks. Without a product name the screen's
// name stands in.
TEST_F(Registry, ABlankProductNameNamesTheDisplayGenericDisplay) {
  launch();
  struct Case {
    const char* what;
    std::optional<platform::Value> names;  // the panel's product names; none: no entry
    const char* name;
  };
  using platform::Dictionary;
  const Case cases[] = {
      {"a name", Dictionary{{"en_US", "Panel"}}, "Panel"},
      {"empty", Dictionary{{"en_US", ""}}, "Generic Display"},
      {"spaces", Dictionary{{"en_US", "   "}}, "Generic Display"},
      {"a tab", Dictionary{{"en_US", "\t"}}, "Generic Display"},
      {"a line break", Dictionary{{"en_US", "\n"}}, "\n"},
      {"text between blanks", Dictionary{{"en_US", " Panel\t"}}, " Panel\t"},
      {"none: the screen's name", std::nullopt, "Color LCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sim::setInfoDictionaryEntry(1, sim::InfoDictionary::both, platform::DisplayInfoKey::productName,
                                            c.names));
    pass();
    EXPECT_EQ(found(1)->name, c.name);
    EXPECT_EQ(found(1)->rawName, c.name);
    EXPECT_TRUE(loggedContains("Display found - ID: 1, UUID: 10000000-0000-0000-0000-000000000001, name: " +
                               std::string(c.name) + ", vendor: "));
  }
}

TEST_F(Registry, SerialIdentityForEveryDisplayWhenTheSettingAsks) {
  launch();
  prefs().set(std::string(rawValue(PrefKey::alwaysUseSerialForDisplayPrefsId)), true);
  pass(true);
  ASSERT_TRUE(displayWithID(2));
  EXPECT_EQ(found(2)->prefsId(), "@1:Quillet.Display:Lumo2412719233124242-");
  EXPECT_EQ(found(2)->tagNumber, 6) << "a full pass creates every display anew";
}

TEST_F(Registry, IDChangeKeepsTheDisplayAndReadsTheNewScreen) {
  launch();
  auto lumoB = displayWithID(3);
  ASSERT_TRUE(lumoB);
  ASSERT_TRUE(orvane_test::succeeded(sim::changeDisplayID(3, 13)));
  ASSERT_TRUE(sim::setExtendedDynamicRange(13, 2.0, 4.0, 3.0));
  pass();
  EXPECT_TRUE(loggedContains("Display ID was changed from 3 to 13 "));
  EXPECT_EQ(displayWithID(13), lumoB);
  EXPECT_EQ(lumoB->tagNumber, 3);
  // The screen is matched again under the new ID, not kept from creation.
  ASSERT_TRUE(lumoB->screen);
  EXPECT_EQ(screenDisplayID(*lumoB->screen), 13u);
  EXPECT_EQ(lumoB->configuredPotentialEDR, 4.0f);
  EXPECT_EQ(lumoB->configuredReferenceEDR, 3.0f);
  EXPECT_TRUE(loggedContains("EDR m/p/r - 2.0 4.0 3.0 "));
}

TEST_F(Registry, DisplayDisabledByTheAppStaysListedWithoutControllers) {
  launch();
  found(4)->isAppDisconnected = true;
  platform::ConfigurationRef config{};
  ASSERT_EQ(platform::beginConfiguration(config), platform::GraphicsStatus::success);
  platform::configureDisplayEnabled(config, 4, false);
  ASSERT_EQ(platform::completeConfiguration(config, platform::ConfigureOption::permanently),
            platform::GraphicsStatus::success);
  pass();
  EXPECT_TRUE(loggedContains("Display was disconnected by the app. Keeping in the display list, updating "
                             "configuration data "));
  EXPECT_EQ(appDisconnectedDisplayCount(), 1);
  EXPECT_EQ(orvane_test::lastRecorded(summary(), "the device summary"), "4 #4 Lumo 24 (3) offline");
  EXPECT_TRUE(displayWithID(4)) << "found by lookups that leave mementos out";
}

TEST_F(Registry, DisplayMarkedByTheAppWhileOnlineIsKeptOutOfServiceAndComesBackUnmarked) {
  launch();
  auto lumo = found(4);
  lumo->isAppDisconnected = true;
  pass();
  EXPECT_TRUE(loggedContains("Display was disconnected by the app. Keeping in the display list, updating "
                             "configuration data "));
  EXPECT_EQ(appDisconnectedDisplayCount(), 1);
  EXPECT_EQ(orvane_test::lastRecorded(summary(), "the device summary"), "4 #4 Lumo 24 (3) offline");
  EXPECT_TRUE(lumo->controller.empty());
  EXPECT_EQ(lumo->displayConfigurationId, displayConfigurationPass());
  lumo->isAppDisconnected = false;
  pass();
  EXPECT_EQ(orvane_test::lastRecorded(summary(), "the device summary"), "4 #4 Lumo 24 (3)");
  EXPECT_FALSE(lumo->controller.empty());
  EXPECT_EQ(appDisconnectedDisplayCount(), 0);
}

TEST_F(Registry, UnreadableDisplayListLeavesEveryDisplayOver) {
  launch();
  plug("tablet");
  pass();
  sim::failDisplayList(true);
  pass();
  sim::failDisplayList(false);
  EXPECT_TRUE(loggedContains("Unable to get display list "));
  EXPECT_EQ(summary(), (Lines{"1 #1 Color LCD memento offline", "2 #2 Lumo 24 (1) memento offline",
                              "3 #3 Lumo 24 (2) memento offline", "4 #4 Lumo 24 (3) memento offline"}));
  // The next readable list brings them back under their tags.
  pass();
  EXPECT_EQ(summary(), (Lines{"1 #1 Color LCD", "2 #2 Lumo 24 (1)", "3 #3 Lumo 24 (2)", "4 #4 Lumo 24 (3)", "6 #8 SideCar Display"}));
}

}  // namespace
