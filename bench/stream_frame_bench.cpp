// A stream window's frames: each frame the capture delivers is shown by
// handing its surface to the subview's layer, with no copy and no layout. The
// time per frame covers the window server's delivery on the main queue and
// the view's handler; it fails when a frame does not reach the layer.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/app_globals.h"
#include "app/display_registry.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/executor.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"
#include "virtual/stream_view_controller.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

void BM_StreamFrameShown(benchmark::State& state) {
  const auto home = platform::sim::processFolder("orvane-bench-stream-home");
  std::filesystem::remove_all(home);
  sim::freshMachine({home, true});
  resetAppGlobals();
  auto description = sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  const auto booted = description ? sim::bootMachine(*description) : platform::failure(description.error());
  if (!booted) {
    state.SkipWithError(("the machine did not boot: " + booted.error()).c_str());
    return;
  }
  updateDisplays();
  // The 27-inch monitor at its full 3840 x 2160 pixels, in a window-sized view.
  auto controller = std::make_shared<StreamViewController>();
  controller->displayId = 2;
  controller->outputWidth = 3840;
  controller->outputHeight = 2160;
  controller->view();
  if (!controller->stream) {
    state.SkipWithError("no capture was made");
    return;
  }
  const auto stream = controller->stream->streamID();
  const auto& layer = controller->streamSubView->layer();
  const auto subview = controller->streamSubView->frame();
  std::int64_t shown = 0;
  for (auto _ : state) {
    const std::shared_ptr<platform::Surface> before = layer->contents;
    sim::deliverStreamFrame(stream);
    sim::virtualClock().runUntilIdle();
    if (!layer->contents || layer->contents == before) {
      state.SkipWithError("a frame did not reach the layer");
      return;
    }
    ++shown;
  }
  if (controller->streamSubView->frame() != subview) {
    state.SkipWithError("the frames changed the layout");
    return;
  }
  state.counters["frames"] = static_cast<double>(shown);
  controller->stopStream();
  resetAppGlobals();
}
BENCHMARK(BM_StreamFrameShown)->Unit(benchmark::kMicrosecond);

}  // namespace
