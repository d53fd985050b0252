// Fuzz target: the EDID a monitor serves on its I2C bus, read by the system
// as it reads a display's EDID (the base block, then every extension block the
// base block announces).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/intel_i2c.h"
#include "platform/sim/machine.h"
#include "platform/sim/registry.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path home = platform::sim::processFolder("orvane-fuzz-edid") / "home";
  platform::machine::MachineDescription m;
  platform::machine::DisplayDescription d;
  d.name = "monitor";
  d.displayID = 2;
  d.kind = platform::machine::DisplayKind::external;
  d.modes.resize(1);
  d.modes[0].width = 1920;
  d.modes[0].height = 1080;
  d.edid.assign(data, data + std::min<std::size_t>(size, 32768));
  if (d.edid.empty()) d.edid.push_back(0);
  m.displays.push_back(d);
  platform::sim::freshMachine({home, true, false});
  if (!platform::sim::bootMachine(m)) return 0;
  auto services = platform::sim::registryServicesOf(2);
  if (!services) return 0;
  auto edid = orvane::IntelI2C::readEDID(services->framebuffer, 128, true);
  if (edid && edid->size() < 128) __builtin_trap();
  return 0;
}
