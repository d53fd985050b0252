// What the simulated Mac keeps across restarts, read from its file the way
// another tool reads it; and the fixture of the tests of what it keeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/core/detail/plist_io.h"
#include "platform/graphics/display_configuration.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/results.h"
#include "support/test_paths.h"

namespace orvane_test {

// The value of VCP `code` that the machine-state file at `file` keeps for
// the monitor last attached at `displayID`; none when the file, the
// monitor's entry or the value is not there.
inline std::optional<std::int64_t> keptMonitorValue(const std::filesystem::path& file, std::uint32_t displayID,
                                                    std::uint8_t code) {
  const auto kept = platform::core_detail::plistio::readDictionary(file.string());
  if (!kept || !kept->contains("Monitors") || !kept->at("Monitors").asArray()) return std::nullopt;
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(code));
  for (const platform::Value& entry : *kept->at("Monitors").asArray()) {
    const platform::Dictionary* m = entry.asDictionary();
    if (!m || !m->contains("DisplayID") || m->at("DisplayID").asInteger() != std::int64_t{displayID}) continue;
    const auto values = m->find("Values");
    if (values == m->end() || !values->second.asDictionary()) return std::nullopt;
    const auto value = values->second.asDictionary()->find(name);
    if (value == values->second.asDictionary()->end()) return std::nullopt;
    return value->second.asInteger();
  }
  return std::nullopt;
}

// A fresh machine booted from the default machine, with its state file, a
// restart on the same home and what a person sees of each display.
class MachineState : public FreshMachine {
 protected:
  static inline const std::string kDefaultMachine = std::string(ORVANE_SOURCE_DIR) + "/machines/default.json";

  // What a person sees of one display's configuration.
  struct Seen {
    platform::Rect bounds;
    bool main;
    std::uint32_t mode;
    int rotation;
    std::optional<platform::DisplayID> mirrorOf;
    bool operator==(const Seen&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
      return out << "bounds=" << s.bounds.minX() << "," << s.bounds.minY() << " main=" << s.main << " mode=" << s.mode
                 << " rotation=" << s.rotation << " mirrorOf=" << s.mirrorOf.value_or(0);
    }
  };

  static std::map<platform::DisplayID, Seen> seen() {
    std::map<platform::DisplayID, Seen> out;
    for (platform::DisplayID id : platform::sim::graphicsDisplayIDs())
      if (auto d = platform::sim::displayState(id)) out[id] = {d->bounds, d->main, d->modeNumber, d->rotation, d->mirrorOf};
    return out;
  }

  // A VCP code as the state file names it ("0x10").
  static std::string codeName(std::uint8_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
    return text;
  }

  static platform::GraphicsStatus permanently(const std::function<void(platform::ConfigurationRef)>& configure,
                                              platform::ConfigureOption option = platform::ConfigureOption::permanently) {
    platform::ConfigurationRef c;
    platform::beginConfiguration(c);
    configure(c);
    return platform::completeConfiguration(c, option);
  }

  void SetUp() override {
    FreshMachine::SetUp();
    boot(loaded(kDefaultMachine));
  }
  static platform::machine::MachineDescription loaded(const std::string& path) {
    auto description = platform::sim::loadMachineDescription(path);
    EXPECT_TRUE(succeeded(description));
    return std::move(description).valueOr(platform::machine::MachineDescription{});
  }
  void boot(const platform::machine::MachineDescription& description) {
    ASSERT_TRUE(succeeded(platform::sim::bootMachine(description)));
  }
  std::filesystem::path stateFile() const { return home() / "home" / platform::sim::kMachineStateFile; }
  std::string stateBytes() const {
    std::ifstream in(stateFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The run ends and the same Mac boots again on its home, from `description`;
  // `beforeBoot` runs on the fresh machine, before it boots.
  void restart(const platform::machine::MachineDescription& description,
               platform::sim::KeptState kept = platform::sim::KeptState::restore,
               const std::function<void()>& beforeBoot = {}) {
    platform::sim::saveMachineState();
    platform::sim::FreshMachineOptions options;
    options.home = home() / "home";
    options.keptState = kept;
    platform::sim::freshMachine(options);
    if (beforeBoot) beforeBoot();
    boot(description);
  }
};

}  // namespace orvane_test
