// The console's diagnostic commands: what a transcript ran on (`info`), and the
// whole observable state of the simulated Mac and the app in one stable,
// sorted text that two runs can be compared by (`state`).
#include <algorithm>

#include "base/device.h"
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_lines.h"
#include "console/console_text.h"
#include "platform/core/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/widgets.h"
#include "platform/system/system_info.h"
#include "platform/widgets/application.h"

namespace orvane::console {
namespace {

bool info(Console& console, const Args&) {
  const auto& options = console.options();
  console.print("machine " + options.machine.string());
  console.print("home " + options.home.string());
  console.print(std::string("clock ") + (console.onVirtualClock() ? "virtual" : "real"));
  const auto os = platform::operatingSystemVersion();
  console.print("system " + std::to_string(os.majorVersion) + "." + std::to_string(os.minorVersion) + "." +
                std::to_string(os.patchVersion));
  console.print("model " + platform::platformExpertModel().value_or("-"));
  console.print("app " + platform::infoDictionaryString("CFBundleShortVersionString").value_or("-") + " build " +
                platform::infoDictionaryString("CFBundleVersion").value_or("-"));
  // A run that cannot save its settings keeps them for itself alone: the next one starts without them.
  if (const auto why = whySettingsAreNotSaved())
    console.print("settings of " + platform::UserDefaults::standard().domain() + " not saved this run: " + *why);
  // What the machine took back from its home at boot (nothing on a fresh home).
  const auto restored = platform::sim::restoredMachineState();
  auto ids = [](const std::vector<std::uint32_t>& list) {
    std::string text;
    for (auto id : list) text += " " + std::to_string(id);
    return text;
  };
  if (!restored.displays.empty())
    console.print("restored displays" + ids(restored.displays) +
                  ": origins, main display, modes, mirroring, rotation, underscan, HDR");
  if (!restored.monitors.empty()) console.print("restored monitors" + ids(restored.monitors) + ": stored VCP values");
  if (restored.loginItem == platform::LoginItemStatus::enabled)
    console.print("restored login item: the app's, enabled");
  if (restored.loginItem == platform::LoginItemStatus::requiresApproval)
    console.print("restored login item: the app's, awaiting approval");
  if (!restored.loginJobs.empty()) console.print("restored login jobs: " + listedText(restored.loginJobs));
  if (!restored.problem.empty()) console.print("restored nothing: " + restored.problem);
  // What the home's state file held that the machine passed over (a hand-edited or damaged file).
  for (const auto& ignored : restored.ignored) console.print("ignored " + ignored);
  // The display override files the machine read, and what came of each.
  for (const auto& read : platform::sim::displayOverridesRead()) {
    if (!read.problem.empty()) {
      console.print("override " + read.file + " passed over for display " + std::to_string(read.display) + ": " +
                    read.problem);
      continue;
    }
    std::string keys;
    for (const auto& key : read.keys) keys += (keys.empty() ? "" : ", ") + key;
    console.print("override " + read.file + " applied to display " + std::to_string(read.display) + ": " +
                  (keys.empty() ? std::string("no key it takes") : keys));
    for (const auto& entry : read.leftOut)
      console.print("override " + read.file + " left out " + entry.where + ": " + entry.why);
  }
  return true;
}

// A stored date as the time since the Mac booted: the same in every run of a
// script on the virtual clock, and free of the wall clock on the real one.
std::string stateValueText(const platform::Value& value, double bootTime) {
  if (auto date = value.asDate()) return "date:boot+" + plainNumber(date->seconds - bootTime);
  return oneLine(value.description());
}

// Every section in a fixed order, each sorted: the displays by ID (with their
// monitors), the app's devices by tag with their controls, the open windows by
// number, the settings by key. Nothing in it is an address or a wall-clock time.
bool state(Console& console, const Args&) {
  auto ids = platform::sim::graphicsDisplayIDs();
  std::sort(ids.begin(), ids.end());
  bool any = false;
  for (auto id : ids)
    if (auto display = platform::sim::displayState(id)) {
      console.print(displayLine(*display));
      for (const auto& line : monitorLines(id)) console.print("  monitor " + std::to_string(id) + " " + line);
      any = true;
    }
  if (!any) console.print("no displays");

  auto all = devices();
  all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a->tagNumber < b->tagNumber; });
  if (all.empty()) console.print("no devices");
  for (const auto& device : all)
    for (const auto& line : deviceLines(*device)) console.print(line);

  auto windows = platform::sim::openWindows();
  std::stable_sort(windows.begin(), windows.end(),
                   [](const auto& a, const auto& b) { return a->windowNumber() < b->windowNumber(); });
  const auto key = platform::Application::shared()->keyWindow();
  if (windows.empty()) console.print("no windows");
  for (const auto& window : windows) console.print(windowLine(*window, key == window));

  auto& store = platform::UserDefaults::standard();
  auto keys = store.keys();
  std::sort(keys.begin(), keys.end());
  if (keys.empty()) console.print("no settings");
  for (const auto& name : keys)
    if (auto value = store.object(name))
      console.print("setting " + oneLine(name) + " = " + stateValueText(*value, console.bootTime()));
  return true;
}

}  // namespace

const std::vector<Command>& diagnosticCommands() {
  static const std::vector<Command> part = {
      {"info", "",
       "what this run is on: the machine file, the home folder, the clock, the system and app versions, whether "
       "the settings are saved, what the machine restored and the display override files it read",
       info, NeedsApp::no, WhileAlertOpen::allowed, 0, 0},
      {"state", "",
       "the whole observable state, sorted and stable between runs: displays and monitors, devices and controls, "
       "windows, settings",
       state, NeedsApp::yes, WhileAlertOpen::allowed, 0, 0},
  };
  return part;
}

}  // namespace orvane::console
