// Test fixture of the stream windows: the app on a Mac with three sources (a
// panel of 3456 x 2234 pixels, a HiDPI monitor of 1920 x 1080 points and
// 3840 x 2160 pixels, a monitor of 1920 x 1080 pixels), through its first pass.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "support/app_fixture.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/display_streams.h"
#include "virtual/stream_view_controller.h"
#include "support/lookups.h"

namespace orvane_test {

// Points and rectangles equal to a thousandth of a point (layout divides).
inline ::testing::AssertionResult near(platform::Point actual, platform::Point expected) {
  if (std::fabs(actual.x - expected.x) < 1e-3 && std::fabs(actual.y - expected.y) < 1e-3)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not (" << expected.x << ", "
                                       << expected.y << ")";
}

inline ::testing::AssertionResult near(platform::Rect actual, platform::Rect expected) {
  const double a[4] = {actual.origin.x, actual.origin.y, actual.size.width, actual.size.height};
  const double e[4] = {expected.origin.x, expected.origin.y, expected.size.width, expected.size.height};
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(a[i] - e[i]) < 1e-3))
      return ::testing::AssertionFailure() << "(" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3]
                                           << ") is not (" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3]
                                           << ")";
  return ::testing::AssertionSuccess();
}

class StreamTest : public AppTest {
 protected:
  static constexpr std::uint32_t kPanel = 1, kVelmor = 2, kPlain = 3;

  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("stream_sources.json");
    launchApp(2.0);
  }
  // The window server's record of the newest stream; none before the first.
  static std::optional<platform::sim::DisplayStreamRecord> newestStream(const char* file = __builtin_FILE(),
                                                                         int line = __builtin_LINE()) {
    auto all = platform::sim::displayStreams();
    if (all.empty()) lookupFailed("display stream", "none was made", file, line);
    return all.back();
  }
  // The window server's record of the stream with that number.
  static platform::sim::DisplayStreamRecord streamRecord(std::uint64_t id, const char* file = __builtin_FILE(),
                                                         int line = __builtin_LINE()) {
    return *required(platform::sim::displayStream(id), "display stream " + std::to_string(id),
                     [] { return std::to_string(platform::sim::displayStreams().size()) + " streams were made"; },
                     file, line);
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
