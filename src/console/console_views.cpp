// The console's commands that look: the displays as the window server has
// them, the app's devices, the monitors and their buses, and the settings
// (which the defaults tool in Terminal can also write).
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/device.h"
#include "console/console.h"
#include "console/console_text.h"
#include "console/console_lines.h"
#include "display/edid_parser.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/defaults.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/widgets.h"

namespace orvane::console {
namespace {

bool displays(Console& console, const Args& args) {
  bool any = false;
  for (auto id : platform::sim::graphicsDisplayIDs())
    if (auto state = platform::sim::displayState(id)) {
      console.print(displayLine(*state));
      any = true;
    }
  if (!any) console.print("no displays");
  return true;
}

bool devicesCommand(Console& console, const Args& args) {
  bool any = false;
  for (auto& device : devices()) {
    if (!device) continue;
    for (auto& line : deviceLines(*device)) console.print(line);
    any = true;
  }
  if (!any) console.print("no devices");
  if (!any && console.beforeFirstPass()) console.print(Console::firstPassHint());
  return true;
}

// The EDID a monitor serves on its bus, by what identifies it: "edid 128
// bytes: manufacturer NRV, product 0x4127, serial 0x30325A31, name "Norvik 27Q"".
std::string edidLine(const std::vector<std::uint8_t>& edid) {
  if (edid.empty()) return "edid none";
  std::string line = "edid " + std::to_string(edid.size()) + " bytes: ";
  auto parser = EDIDParser::make(edid);
  if (!parser) return line + "not a valid EDID base block";
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, ", product 0x%04X, serial 0x%08X", parser->productCode.get(),
                parser->serialNumber.get());
  line += "manufacturer " + parser->manufacturerString() + numbers;
  for (const auto& descriptor : parser->descriptors.get())
    if (descriptor.kind == EDIDParser::Descriptor::Kind::displayName) return line + ", name " + quotedText(descriptor.text);
  return line;
}

bool monitor(Console& console, const Args& args) {
  if (args.size() != 1 && args.size() != 4) return console.usageError("monitor");
  if (args.size() == 4 && args[1] != "set") return console.error("monitor ID takes set 0xCODE N, not \"" + args[1] + "\"");
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  if (!platform::sim::hasMonitor(*display)) return console.error("display " + args[0] + " has no DDC/CI monitor");
  if (args.size() == 4) {
    auto code = parseHexCode(args[2]);
    if (!code) return console.error("\"" + args[2] + "\" is not a VCP code (0x00 to 0xFF)");
    auto value = parseUnsigned(args[3], 0xFFFF);
    if (!value) return console.error("\"" + args[3] + "\" is not a value (0 to 65535)");
    // The value the monitor holds now, as `monitor ID` lists it; the monitor
    // keeps it across a restart as the machine state does, so a run that
    // does not save that says so, as an answer that stored a setting does.
    const auto before = platform::sim::monitorValue(*display, static_cast<std::uint8_t>(*code));
    const auto answer = console.beginReadBack([display = *display, code = static_cast<std::uint8_t>(*code), before] {
      std::string line = "monitor " + std::to_string(display) + " " + vcpLine(display, code);
      if (platform::sim::monitorValue(display, code) != before)
        if (const auto why = platform::sim::whyMachineStateIsNotSaved()) line += notSavedText(oneLine(*why));
      return line;
    });
    if (!platform::sim::setMonitorValue(*display, static_cast<std::uint8_t>(*code),
                                        static_cast<std::uint16_t>(*value)))
      return console.error("the monitor of display " + args[0] + " has no setting " + hexCode(*code));
    console.finishAnswer(answer);
    return true;
  }
  console.print(edidLine(platform::sim::monitorEDID(*display)));
  for (auto& line : monitorLines(*display)) console.print(line);
  return true;
}

bool bus(Console& console, const Args& args) {
  std::uint32_t display = 0;
  if (auto id = parseUnsigned(args[0], 0xFFFFFFFFull))
    display = static_cast<std::uint32_t>(*id);
  else
    return console.error("\"" + args[0] + "\" is not a display ID");
  std::size_t count = 20;
  if (args.size() == 2) {
    auto n = parseUnsigned(args[1], 1000000);
    if (!n) return console.error("\"" + args[1] + "\" is not a number of transactions");
    count = static_cast<std::size_t>(*n);
  }
  // An unplugged display keeps the traffic its buses carried, so only an ID
  // the machine never had is an error.
  auto trace = platform::sim::i2cTraceOf(display);
  if (trace.empty() && !platform::sim::displayState(display)) return console.error(Console::noDisplayText(args[0]));
  if (trace.empty()) console.print("no I2C transactions");
  const std::size_t first = trace.size() > count ? trace.size() - count : 0;
  for (std::size_t i = first; i < trace.size(); ++i) console.print(platform::sim::describeTraceEntry(trace[i], console.bootTime()));
  return true;
}

// A value of the defaults tool's type ("-int", "-float", "-bool", "-string")
// read from `text`, or why it is not one.
platform::Result<platform::Value> typedValue(const std::string& type, const std::string& argument) {
  const auto given = platform::sim::defaultsArgument(argument);
  if (!given) return platform::failure(given.error());
  const std::string& text = *given;
  std::optional<platform::Value> value;
  if (type == "-int") {
    std::int64_t n = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (fault == std::errc() && end == text.data() + text.size()) value = platform::Value(n);
  } else if (type == "-float") {
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(d)) value = platform::Value(d);
  } else if (type == "-bool") {
    // As Terminal's tool takes them: the words in any case, or 1 and 0.
    std::string word = text;
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    if (word == "true" || word == "yes" || word == "1") value = platform::Value(true);
    if (word == "false" || word == "no" || word == "0") value = platform::Value(false);
    if (!value)
      return platform::failure("\"" + text + "\" is not a value for -bool (true, false, yes or no, in any case, or 1 or 0)");
  } else if (type == "-string") {
    value = platform::Value(text);
  } else {
    return platform::failure("\"" + type + "\" is not a type (-int, -float, -bool or -string)");
  }
  if (!value) return platform::failure("\"" + text + "\" is not a value for " + type);
  return std::move(*value);
}

// What the app's own settings hold for `key` now (its domain alone, not the
// global one read after it), as the end of an answer: " = VALUE" as
// `defaults` prints it, or ": no value stored". It reads that key alone, so
// an answer costs the same however many settings the domain holds.
std::string settingNow(const std::string& key) {
  const auto value = platform::UserDefaults::standard().ownObject(key);
  return value ? " = " + oneLine(value->description()) : ": no value stored";
}

// Stores a value and answers the one the store then holds (`stored KEY = VALUE`);
// a run that does not save the settings says so after it, as every answer
// that changed them does.
void storeSetting(Console& console, const std::string& key, platform::Value value) {
  const auto answer =
      console.beginReadBack([key] { return "stored " + oneLine(key) + settingNow(key); });
  platform::UserDefaults::standard().set(key, std::move(value));
  console.finishAnswer(answer);
}

// As the defaults tool in Terminal: stores one typed value in the app's
// domain, or with -array a list of typed values (an empty list for none).
bool defaultsWrite(Console& console, const Args& args) {
  const auto key = platform::sim::defaultsArgument(args.size() >= 2 ? args[1] : std::string());
  if (args.size() >= 2 && !key) return console.error(key.error());
  if (args.size() >= 3 && args[2] == "-array") {
    if (args.size() % 2 == 0) return console.error("defaults write KEY -array takes pairs of a type and a value");
    platform::Array list;
    for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
      auto element = typedValue(args[i], args[i + 1]);
      if (!element) return console.error(element.error());
      list.push_back(std::move(*element));
    }
    storeSetting(console, *key, platform::Value(std::move(list)));
    return true;
  }
  if (args.size() != 4) return console.error("defaults write needs KEY -int|-float|-bool|-string VALUE");
  auto value = typedValue(args[2], args[3]);
  if (!value) return console.error(value.error());
  storeSetting(console, *key, std::move(*value));
  return true;
}

// As the defaults tool in Terminal: removes one setting of the app's domain,
// one the file keeps unread included (the tool reads the file itself).
bool defaultsDelete(Console& console, const Args& args) {
  if (args.size() != 2) return console.error("defaults delete needs KEY");
  const auto key = platform::sim::defaultsArgument(args[1]);
  if (!key) return console.error(key.error());
  auto& store = platform::UserDefaults::standard();
  if (!store.ownObject(*key) && !store.keptUnread(*key)) return console.error("no setting " + quotedText(*key));
  const auto answer =
      console.beginReadBack([key = *key] { return "deleted " + oneLine(key) + settingNow(key); });
  store.remove(*key);
  console.finishAnswer(answer);
  return true;
}

bool defaults(Console& console, const Args& args) {
  if (!args.empty() && args[0] == "write") return defaultsWrite(console, args);
  if (!args.empty() && args[0] == "delete") return defaultsDelete(console, args);
  if (args.size() > 1) return console.usageError("defaults");
  const auto lines = settingLines(args.empty() ? std::string() : args[0]);
  if (lines.empty()) console.print("no settings");
  for (const auto& line : lines) console.print(line);
  return true;
}

}  // namespace

const std::vector<Command>& viewCommands() {
  static const std::vector<Command> part = {
      {"displays", "", "the simulated displays", displays, NeedsApp::yes, WhileAlertOpen::allowed, 0, 0},
      {"devices", "", "the app's devices and their controls", devicesCommand, NeedsApp::yes, WhileAlertOpen::allowed,
       0, 0},
      {"monitor", "ID [set 0xCODE N]",
       "the monitor behind a display: the EDID it serves, its values, power and input; set changes a value with its "
       "own buttons and answers the value it holds then, and when this run does not save what the Mac keeps across a "
       "restart, why",
       monitor, NeedsApp::yes, WhileAlertOpen::refused, 1, 4},
      {"bus", "ID [N]", "the last N (20) I2C transactions of a display", bus, NeedsApp::yes, WhileAlertOpen::refused,
       1, 2},
      {"defaults", "[PREFIX] | write KEY -int|-float|-bool|-string VALUE | write KEY -array [TYPE VALUE]... | delete KEY",
       "the app's settings; write stores one (or a list) and delete removes one, as the defaults tool in Terminal does "
       "(quotes keep blanks; -bool takes true, false, yes or no in any case, or 1 or 0); each answers what the key "
       "holds then, and when this run does not save the settings, why",
       defaults, NeedsApp::yes, WhileAlertOpen::allowed, 0, kManyArguments},
  };
  return part;
}

}  // namespace orvane::console
