// Gamma transfer tables: what the system writes, what another program writes,
// and the ColorSync restore.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/gamma.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"

using namespace platform;

namespace {

constexpr DisplayID kPanel = 1, kNameless = 7;  // quirks.json: 1024 samples, and none

// Each test boots quirks.json, which holds a 1024-sample panel and a display with unusable tables.
class GraphicsGamma : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("quirks.json");
  }
  struct Read {
    GraphicsStatus status;
    std::uint32_t count;
    std::vector<float> red, green, blue;
  };
  // The tables are prefilled with -1 and the count with 99, so the test can tell what the call
  // actually wrote. The table size is the caller's capacity, and it caps the returned count.
  static Read read(DisplayID id, std::size_t capacity = 256) {
    Read r{GraphicsStatus::success, 99, std::vector<float>(capacity, -1), std::vector<float>(capacity, -1),
           std::vector<float>(capacity, -1)};
    r.status = displayTransferTables(id, r.red, r.green, r.blue, r.count);
    return r;
  }
  // Builds a straight line from 0 at index 0 to top at index n-1. Every caller passes n of 16 or
  // 256, so n-1 is never zero.
  static std::vector<float> ramp(std::size_t n, float top) {
    std::vector<float> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = top * static_cast<float>(i) / static_cast<float>(n - 1);
    return t;
  }
};

TEST_F(GraphicsGamma, SystemWritesAreStoredAtTheDisplaysSizeAndReadBack) {
  // The panel stores 1024 samples, but a read with room for 256 returns 256.
  EXPECT_EQ(displayGammaTableCapacity(kPanel), 1024u);
  auto start = read(kPanel);
  ASSERT_EQ(start.status, GraphicsStatus::success);
  EXPECT_EQ(start.count, 256u);  // cut to what the caller has room for
  EXPECT_FLOAT_EQ(start.red[255], 1.0f);
  EXPECT_FLOAT_EQ(start.red[0], 0.0f);

  // Half brightness in red, levels above 1 limited, 256 samples spread over 1024.
  auto red = ramp(256, 0.5f), green = ramp(256, 1.5f), blue = ramp(256, 1.0f);
  // The 256 samples are spread over 1024 stored ones. Stored red[512] is about 0.5 * 512 / 1023 ≈
  // 0.250. Green's top of 1.5 is stored as 1.0.
  ASSERT_EQ(setDisplayTransferTables(kPanel, 256, red, green, blue), GraphicsStatus::success);
  auto state = orvane_test::required(sim::displayState(kPanel), "display state", orvane_test::describeSystemDisplays);
  ASSERT_EQ(state->gamma.red.size(), 1024u);
  EXPECT_EQ(state->gammaWriter, sim::GammaWriter::system);
  // Only successful system writes are counted.
  EXPECT_EQ(state->systemGammaWrites, 1);
  EXPECT_FLOAT_EQ(state->gamma.red.back(), 0.5f);
  EXPECT_NEAR(state->gamma.red[512], 0.5f * 512 / 1023, 1e-3);
  EXPECT_FLOAT_EQ(state->gamma.green.back(), 1.0f);
  auto back = read(kPanel);
  // Reading back at 256 samples comes within 1e-3 of what was written.
  EXPECT_NEAR(back.red[128], red[128], 1e-3);
  EXPECT_NEAR(back.blue[200], blue[200], 1e-3);
}

TEST_F(GraphicsGamma, BadWritesAreRefusedAndChangeNothing) {
  auto ok = ramp(256, 1.0f), half = ramp(256, 0.5f);
  std::vector<float> withNaN = ok;
  withNaN[3] = std::nanf("");
  // A zero count, a count past the tables, a NaN in any channel, and an unknown display are all
  // illegal arguments. The nameless display instead gives failure.
  EXPECT_EQ(setDisplayTransferTables(kPanel, 0, half, half, half), GraphicsStatus::illegalArgument);
  // A count larger than the tables handed over is never read past them.
  EXPECT_EQ(setDisplayTransferTables(kPanel, 257, half, half, half), GraphicsStatus::illegalArgument);
  EXPECT_EQ(setDisplayTransferTables(kPanel, 256, half, withNaN, half), GraphicsStatus::illegalArgument);
  EXPECT_EQ(setDisplayTransferTables(99, 256, half, half, half), GraphicsStatus::illegalArgument);
  // A display whose tables cannot be used.
  EXPECT_EQ(setDisplayTransferTables(kNameless, 256, half, half, half), GraphicsStatus::failure);
  auto none = read(kNameless);
  EXPECT_EQ(none.status, GraphicsStatus::failure);
  // A failed read reports a count of 0.
  EXPECT_EQ(none.count, 0u);

  sim::DisplayFaults faults;
  faults.refuseGammaWrite = true;
  faults.failGammaRead = true;
  // Both faults are set at once, one refusing the write and one failing the read.
  ASSERT_TRUE(sim::setDisplayFaults(kPanel, faults));
  EXPECT_EQ(setDisplayTransferTables(kPanel, 256, half, half, half), GraphicsStatus::failure);
  EXPECT_EQ(read(kPanel).status, GraphicsStatus::failure);
  EXPECT_EQ(read(kPanel).count, 0u);
  auto state = orvane_test::required(sim::displayState(kPanel), "display state", orvane_test::describeSystemDisplays);
  // The refused write is not counted, and the stored table keeps its original top of 1.0.
  EXPECT_EQ(state->systemGammaWrites, 0);
  EXPECT_FLOAT_EQ(state->gamma.red.back(), 1.0f);
}

TEST_F(GraphicsGamma, ForeignTablesAreSeenAndColorSyncRestoresEveryDisplay) {
  sim::GammaTables foreign{ramp(16, 0.25f), ramp(16, 0.5f), ramp(16, 0.75f)};
  ASSERT_TRUE(sim::writeForeignGammaTables(kPanel, foreign));
  auto seen = read(kPanel);
  // The foreign 16-sample tables are read back at 256, and their last sample still equals each
  // ramp's top.
  EXPECT_FLOAT_EQ(seen.red[255], 0.25f);
  EXPECT_FLOAT_EQ(seen.blue[255], 0.75f);
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).gammaWriter, sim::GammaWriter::foreign);
  EXPECT_EQ(orvane_test::systemDisplay(kPanel).systemGammaWrites, 0);

  auto half = ramp(256, 0.5f);
  // Display 9 gets a system write first, so the restore is checked on a second display too.
  ASSERT_EQ(setDisplayTransferTables(9, 256, half, half, half), GraphicsStatus::success);
  restoreColorSyncSettings();
  EXPECT_EQ(sim::colorSyncRestoreCount(), 1);
  for (DisplayID id : {kPanel, DisplayID{9}}) {
    auto state = orvane_test::required(sim::displayState(id), "display state", orvane_test::describeSystemDisplays);
    EXPECT_EQ(state->gammaWriter, sim::GammaWriter::colorSync);
    const auto& red = state->gamma.red;
    EXPECT_FLOAT_EQ(red.back(), 1.0f) << id;
    // After the restore each table ends at 1.0 and its middle sample is within one sample step of
    // 0.5.
    EXPECT_NEAR(red[red.size() / 2], 0.5f, 1.0 / static_cast<double>(red.size())) << id;
  }
}

}  // namespace
