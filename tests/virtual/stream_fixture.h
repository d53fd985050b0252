// Test fixture of the stream windows: the app on a Mac with three sources (a
// panel of 3456 x 2234 pixels, a HiDPI monitor of 1920 x 1080 points and
// 3840 x 2160 pixels, a monitor of 1920 x 1080 pixels), through its first pass.
#pragma once

#include <memory>
#include <optional>

#include "app/app_fixture.h"
#include "app/display_registry.h"
#include "display/display.h"
#include "platform/sim/display_streams.h"
#include "virtual/stream_view_controller.h"

namespace orvane_test {

class StreamTest : public AppTest {
 protected:
  static constexpr std::uint32_t kPanel = 1, kSharp = 2, kPlain = 3;

  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("stream_sources.json");
    launchApp(2.0);
  }
  static std::shared_ptr<orvane::Display> display(std::uint32_t id) { return orvane::displayWithID(id); }
  // The window server's record of the newest stream; none before the first.
  static std::optional<platform::sim::DisplayStreamRecord> newestStream() {
    auto all = platform::sim::displayStreams();
    if (all.empty()) return std::nullopt;
    return all.back();
  }
  // The picture the subview's layer shows: the surface's number, 0 for none.
  static std::uint32_t shownSurface(const orvane::StreamViewController& controller) {
    const auto& contents = controller.streamSubView->layer()->contents;
    return contents ? contents->surfaceID() : 0;
  }
  // The surface of the newest frame the stream got; 0 for none.
  static std::uint32_t lastSurface(std::uint64_t stream) {
    auto record = platform::sim::displayStream(stream);
    return record && !record->frames.empty() ? record->frames.back().surfaceID : 0;
  }
};

}  // namespace orvane_test
