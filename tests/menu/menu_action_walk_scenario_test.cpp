// Every action of a fully populated status menu reaches a handler: each item
// of every submenu, and each control inside the items' views, is resolved as
// the application would send it (its target, else the responder chain).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "menu_fixture.h"
#include "platform/widgets/application.h"
#include "platform/widgets/control.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

struct Sent {
  std::string path;      // where the item or control is
  std::string action;
  std::string receiver;  // the kind of object that takes it; empty when none
};

std::string receiverKind(const std::string& action, platform::Responder* target, platform::Object* sender) {
  auto* receiver = platform::Application::shared()->targetForAction(action, target, sender);
  return receiver ? receiver->kind() : std::string();
}

void walkView(const std::shared_ptr<platform::View>& view, const std::string& path, std::vector<Sent>& out) {
  for (const auto& sub : view->subviews()) {
    auto control = std::dynamic_pointer_cast<platform::Control>(sub);
    if (control && control->action && !control->action->empty()) {
      const std::string& action = *control->action;
      out.push_back({path + " > " + sub->kind(), action, receiverKind(action, control->target.lock().get(), control.get())});
    }
    walkView(sub, path, out);
  }
}

void walkMenu(const platform::Menu& menu, const std::string& path, std::vector<Sent>& out) {
  for (const auto& item : menu.items()) {
    const std::string where = path + " > " + (item->displayedTitle().empty() ? "(view)" : item->displayedTitle());
    // The empty selector sends nothing (a disabled item).
    if (item->action && !item->action->empty())
      out.push_back({where, *item->action, receiverKind(*item->action, item->target().get(), item.get())});
    if (item->view()) walkView(item->view(), where, out);
    if (item->submenu()) walkMenu(*item->submenu(), where, out);
  }
}

class MenuActionWalk : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    // Every section at level 1, every option that adds items on.
    for (PrefKey key : orvane::allCases<PrefKey>())
      if (orvane::rawValue(key).starts_with("menuLevel")) orvane::prefs().set(orvane::prefsKey(key), std::int64_t{1});
    for (PrefKey key : {PrefKey::showSubSlidersForCombinedBrightness, PrefKey::redundantConnectDisconnectMenuItem,
                        PrefKey::showPipWithSingleDisplay, PrefKey::allowResolutionMenuForMirrorTarget,
                        PrefKey::allowInvalidResolutions, PrefKey::collapseToolsMenuToIconRow,
                        PrefKey::preferSoftwareContrastControl, PrefKey::isDisplayConnectionManagement})
      orvane::prefs().set(orvane::prefsKey(key), true);
    launchApp();
    // A connected virtual display associated with the monitor and a disconnected one,
    // the television streamed onto the monitor, and the panel in a picture-in-picture window.
    using C = orvane::Dummy::InitialConnection;
    auto connected = addedDummy(orvane::addDummy(16, 9, 0, 81, C::connect, std::nullopt));
    addedDummy(orvane::addDummy(16, 10, 0, 82, C::disconnected, std::nullopt));
    connected->associateDisplay(*display(2));
    advance(1.1);
    streamWindows(*display(4)).startFullScreenStream(2);
    streamWindows(*display(1)).showPipWindow();
    advance(0.5);
    orvane::updateMenu();
  }
};

TEST_F(MenuActionWalk, EveryActionOfEveryItemAndButtonHasAHandler) {
  std::vector<Sent> sent;
  walkMenu(*orvane::statusMenu(), "menu", sent);

  std::vector<std::string> unhandled;
  std::map<std::string, std::set<std::string>> receivers;  // receiver kind: actions
  for (const auto& s : sent) {
    if (s.receiver.empty()) unhandled.push_back(s.path + ": " + s.action);
    else receivers[s.receiver].insert(s.action);
  }
  EXPECT_TRUE(unhandled.empty()) << ::testing::PrintToString(unhandled);

  // Menu actions go to the delegate (the virtual-display and stream actions
  // included), the updater or the application; slider bars to their sliders.
  std::set<std::string> kinds;
  for (const auto& [kind, actions] : receivers) kinds.insert(kind);
  EXPECT_EQ(kinds, (std::set<std::string>{"appDelegate", "application", "controllerSlider", "genericSlider",
                                          "resolutionSlider", "updaterTarget"}));
  EXPECT_EQ(receivers["updaterTarget"], std::set<std::string>{"checkForUpdates:"});
  EXPECT_EQ(receivers["application"], std::set<std::string>{"terminate:"});

  // The walk went everywhere: the tools, both dummies, the stream, the window.
  for (const char* action :
       {"createDummy:", "createCustomDummy:", "createDummyForDisplay:", "connectAllDummies:", "disconnectAllDummies:",
        "reconnectAllDummies:", "disassociateAllDummies:", "discardAllDummies:", "toggleBlueLight:", "toggleTrueTone:",
        "toggleTurnOffBlueLightOnHDR:", "toggleDarkMode:", "checkAccessibilityPrivileges:", "associateDummy:",
        "connectDisconnectDummy:", "renameDummy:", "fullScreenStreamDisplay:", "destroyDisplayPipWindow:",
        "mirrorDisplay:", "displayResolution:", "collapsibleClicked:", "prefsClicked:"})
    EXPECT_TRUE(receivers["appDelegate"].contains(action)) << action;
}

}  // namespace
}  // namespace orvane_test
