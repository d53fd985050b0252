// A simulated Mac of many external DDC/CI monitors, for the benchmarks that
// scale with the displays attached.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "platform/core/machine_description.h"

namespace orvane_bench {

// `count` monitors at display IDs from 100, of one vendor and sixteen models,
// each with its own serial number, brightness and contrast, placed as the
// window server places them.
inline platform::machine::MachineDescription manyMonitors(int count) {
  platform::machine::MachineDescription m;
  for (int i = 0; i < count; ++i) {
    platform::machine::DisplayDescription d;
    d.name = "monitor" + std::to_string(i);
    d.displayID = static_cast<std::uint32_t>(100 + i);
    d.vendor = 0x59B2;
    d.model = 0xA000 + static_cast<std::uint32_t>(i % 16);
    d.serial = static_cast<std::uint32_t>(i + 1);
    d.placeAutomatically = true;
    d.modes.resize(1);
    d.modes[0].width = 1920;
    d.modes[0].height = 1080;
    d.modes[0].native = true;
    d.ddc = nlohmann::json{{"vcp", {{"0x10", {{"current", 50}}}, {"0x12", {{"current", 50}}}}}};
    m.displays.push_back(std::move(d));
  }
  return m;
}

}  // namespace orvane_bench
