// Test fixture of the dummy actions: the app launched (on the laptop with a
// monitor unless a test asks for another machine) with its status menu open,
// the means to send an action from a menu item and to answer the alerts it
// shows, and readers of what the person sees afterwards: the dummies, the
// window server's virtual displays, the menu and the settings panes.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/menu_header.h"
#include "menu/status_menu.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"
#include "settings/general_pane.h"
#include "settings/panes.h"
#include "virtual/dummy_services.h"
#include "virtual_fixture.h"

namespace orvane_test {

class DummyActionTest : public VirtualTest {
 protected:
  void SetUp() override {
    VirtualTest::SetUp();
    bootMachineFile(machineFile());
    launchApp(2.0);
    openMenu();
    markLog();
  }
  virtual std::string machineFile() const { return "laptop_and_monitor.json"; }

  static void openMenu() { ASSERT_TRUE(orvane::statusItem->popUpMenu()); }

  // Sends the action to the application delegate from a menu item with this tag.
  static void send(const std::string& selector, std::int64_t tag) {
    auto item = platform::MenuItem::make("", selector);
    item->tag = tag;
    sendFrom(selector, item.get());
  }
  static void sendFrom(const std::string& selector, platform::Object* sender) {
    ASSERT_TRUE(platform::Application::shared()->sendAction(selector, orvane::app, sender)) << selector;
  }

  // The next alert is answered with the button at `index` (0 is the first).
  static void answer(int index) { platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(index)); }
  // The next alert is answered with a code that is no button's (an aborted session).
  static void answerWithCode(int code) {
    platform::sim::AlertAnswer a;
    a.modalResponse = code;
    platform::sim::queueAlertAnswer(a);
  }
  // The next alert gets `texts` typed into its accessory controls by position, then the button at `index`.
  static void answerTyping(int index, const std::vector<std::pair<std::size_t, std::string>>& texts) {
    auto a = platform::sim::AlertAnswer::pressing(index);
    for (const auto& [position, text] : texts) a.edits.push_back({std::nullopt, position, text, std::nullopt});
    platform::sim::queueAlertAnswer(a);
  }
  // The aspect entry dialog's two fields (the label "by" sits between them).
  static void answerAspect(int index, const std::string& width, const std::string& height) {
    answerTyping(index, {{0, width}, {2, height}});
  }
  static std::vector<platform::sim::AlertRecord> alerts() { return platform::sim::alertsShown(); }

  // A dummy in the device list, disconnected, with this serial.
  static std::shared_ptr<orvane::Dummy> addDisconnected(std::int64_t width, std::int64_t height, std::uint32_t serial,
                                                        const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return addedDummy(
        orvane::addDummy(width, height, 0, serial, orvane::Dummy::InitialConnection::disconnected, std::nullopt), file,
        line);
  }
  static std::shared_ptr<orvane::Dummy> addConnected(std::int64_t width, std::int64_t height, std::uint32_t serial,
                                                     const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return addedDummy(orvane::addDummy(width, height, 0, serial, orvane::Dummy::InitialConnection::connect, std::nullopt),
                      file, line);
  }
  // The dummy's display ID at the window server; 0 while it has none.
  static platform::DisplayID displayOf(const orvane::Dummy& dummy) {
    return dummy.virtualDisplay ? dummy.virtualDisplay->displayID() : 0;
  }
  static int liveVirtualDisplays() { return platform::sim::liveVirtualDisplayCount(); }
  static std::vector<std::uint32_t> serials() {
    std::vector<std::uint32_t> out;
    for (const auto& d : orvane::allDummies()) out.push_back(d->serial);
    return out;
  }
  // The stored "dummySerialList", one number a serial.
  static std::vector<std::int64_t> storedSerialList() {
    std::vector<std::int64_t> out;
    auto stored = orvane::prefs().object(orvane::prefsKey(orvane::PrefKey::dummySerialList));
    if (const platform::Array* list = stored ? stored->asArray() : nullptr)
      for (const auto& v : *list) out.push_back(v.asInteger().value_or(-1));
    return out;
  }
  // The settings keys that end in the prefsId of `serial`.
  static std::vector<std::string> keysOf(std::uint32_t serial) {
    const std::string suffix = std::string(orvane::kDummyPrefsIdPrefix) + std::to_string(serial) + "-";
    std::vector<std::string> out;
    for (auto& key : orvane::prefs().keys())
      if (key.ends_with(suffix)) out.push_back(key);
    return out;
  }

  // What a rebuild replaces: the status menu's first item and the General pane's grid.
  struct Built {
    std::shared_ptr<platform::MenuItem> menu;
    std::shared_ptr<platform::GridView> pane;
  };
  static Built built() {
    auto items = orvane::statusMenu()->items();
    auto general = orvane::generalPane();
    return {items.empty() ? nullptr : items.front(), general ? general->gridView : nullptr};
  }
  static bool menuRebuiltSince(const Built& before) { return built().menu != before.menu; }
  static bool panesRebuiltSince(const Built& before) { return built().pane != before.pane; }
  // The titles of the menu's entry headers, in order.
  static std::vector<std::string> menuHeaders() {
    std::vector<std::string> out;
    for (auto& item : orvane::statusMenu()->items())
      if (auto h = std::dynamic_pointer_cast<orvane::MenuViewHeader>(item->view())) out.push_back(h->titleField->stringValue);
    return out;
  }
};

}  // namespace orvane_test
