// Fuzz target: a machine description (JSON), read by the loader and, when it
// is accepted, booted into a simulated Mac.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path home = platform::sim::processFolder("orvane-fuzz-machine") / "home";
  auto m = platform::sim::parseMachineDescription(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (!m) {
    if (m.error().rfind("fuzz.json: ", 0) != 0) __builtin_trap();  // every refusal names the file
    return 0;
  }
  platform::sim::freshMachine({home, true, false});
  // A machine may refuse the description as it boots: a refusal is an answer, a crash is not.
  static_cast<void>(platform::sim::bootMachine(*m));
  return 0;
}
