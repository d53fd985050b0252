// A boot of the default machine whose 24" has a display override file with
// many scaled sizes (none: the boot alone): the machine reads the file, adds
// a mode for each size, and the app's display pass takes the modes in. Each
// size is added through an index of the modes there and each mode is looked
// up by its number in another, so the time a boot adds per size stays about
// the same from a thousand sizes to the most a file may add (8192). A file
// with more is passed over whole after it is read: one of 50,000 sizes (a
// binary file of about 750 KB, under the size bound) costs about what reading
// it does, well under fifteen times a boot with 5,000 sizes taken.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/display_registry.h"
#include "controls/service_port_search.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/graphics/display_modes.h"
#include "platform/machine/display_overrides.h"
#include "support/app_bench.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

constexpr std::uint32_t kHelmar = 3;
const std::string kHelmarFile = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-218d/DisplayProductID-2401";

platform::Data sizeEntry(std::uint32_t width, std::uint32_t height) {
  platform::Data d;
  for (std::uint32_t w : {width, height})
    for (int shift : {24, 16, 8, 0}) d.push_back(static_cast<std::uint8_t>(w >> shift));
  return d;
}

// Writes the 24"'s override file with `count` scaled sizes, none of them a
// size the display has, as a binary property list; its size in bytes.
std::uintmax_t installOverride(std::int64_t count) {
  platform::Array sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    sizes.emplace_back(sizeEntry(2000 + static_cast<std::uint32_t>(i % 1000), 3000 + static_cast<std::uint32_t>(i / 1000)));
  const platform::Dictionary file = {{"DisplayVendorID", platform::Value(0x218D)},
                                     {"DisplayProductID", platform::Value(0x2401)},
                                     {"scale-resolutions", platform::Value(std::move(sizes))},
                                     {"target-default-ppmm", platform::Value(10.0699301)}};
  const auto host = platform::hostPath(kHelmarFile);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary | std::ios::trunc) << platform::core_detail::plistio::toBinary(file);
  return std::filesystem::file_size(host);
}

std::int32_t modeCount(std::uint32_t display) {
  std::int32_t count = 0;
  return platform::displayModeCount(display, count) == platform::GraphicsStatus::success ? count : -1;
}

void BM_BootWithOverrideSizes(benchmark::State& state) {
  const std::int64_t sizes = state.range(0);
  const bool taken = sizes <= static_cast<std::int64_t>(sim::kMaxScaledSizes);
  const auto description = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  if (!description) {
    state.SkipWithError(description.error().c_str());
    return;
  }
  const auto home = orvane_bench::freshHome("orvane-bench-override-sizes-home");
  orvane::tearDownApplication();
  sim::freshMachine({home, true});
  const std::uintmax_t bytes = installOverride(sizes);
  if (bytes > sim::kMaxOverrideFileBytes) {
    state.SkipWithError("the override file is larger than the reader takes: it would be refused unread");
    return;
  }
  const auto ownModes = static_cast<std::int32_t>(description->displays[2].modes.size());
  std::int32_t modes = 0;
  std::size_t appModes = 0;
  std::string problem;  // why the file was passed over; empty when it applied
  for (auto _ : state) {
    state.PauseTiming();
    orvane::tearDownApplication();
    sim::freshMachine({home, true});
    state.ResumeTiming();
    if (const auto booted = sim::bootMachine(*description); !booted) {
      state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
      return;
    }
    {
      ServicePortSearch::Pass search;  // as the reconfiguration pass holds one
      updateDisplays();
    }
    state.PauseTiming();
    modes = modeCount(kHelmar);
    const auto display = displayWithID(kHelmar);
    appModes = display ? display->resolutions.size() : 0;
    const auto read = sim::displayOverridesRead();
    problem = read.size() == 1 ? read[0].problem : "the file was read " + std::to_string(read.size()) + " times";
    state.ResumeTiming();
  }
  // What the boot did: every size a mode, or the file passed over with its reason.
  if (taken && modes != ownModes + sizes) {
    state.SkipWithError(("the 24\" has " + std::to_string(modes) + " modes, not its own " + std::to_string(ownModes) +
                         " and " + std::to_string(sizes) + " added")
                            .c_str());
    return;
  }
  const std::string tooMany = "scale-resolutions holds " + std::to_string(sizes) + " sizes";
  if (taken ? !problem.empty() : (modes != ownModes || !problem.starts_with(tooMany))) {
    state.SkipWithError(("the file was " + (problem.empty() ? "taken" : "passed over: " + problem)).c_str());
    return;
  }
  if (appModes == 0) {
    state.SkipWithError("the app's pass took no mode of the 24\"");
    return;
  }
  state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["modes"] = static_cast<double>(modes);
  state.counters["app_modes"] = static_cast<double>(appModes);
  // The time per size in the file, taken or not (the boot itself included:
  // the file of no sizes gives what that costs alone).
  if (sizes > 0)
    state.counters["per_size"] = benchmark::Counter(
        static_cast<double>(sizes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_BootWithOverrideSizes)
    ->ArgName("sizes")
    ->Arg(0)
    ->Arg(1024)
    ->Arg(2048)
    ->Arg(4096)
    ->Arg(sim::kMaxScaledSizes)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
