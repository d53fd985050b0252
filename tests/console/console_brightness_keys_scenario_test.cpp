// The brightness keys end to end on the default machine, as a person at the
// console sees them: the media key, the DDC writes on the 27" monitor's bus
// (bytes and checksums), and the value the app shows afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "console/console_fixture.h"
#include "support/text_patterns.h"

namespace orvane_test {
namespace {

// A Set VCP Feature write of `bus`: "... write 0x6E 51 84 03 10 00 28 80 -> ok | set 0x10 = 40".
struct BusWrite {
  int code = 0;
  int value = 0;
  bool checksumOk = false;
};

std::vector<BusWrite> brightnessWrites(const std::vector<std::string>& lines) {
  std::vector<BusWrite> out;
  for (const auto& line : lines) {
    const auto m = orvane_test::regexSearch(line, R"(write 0x6E ((?:[0-9A-F]{2} ?)+) -> ok)");
    if (!m) continue;
    std::vector<int> bytes;
    std::istringstream in((*m)[1]);
    for (std::string b; in >> b;) bytes.push_back(std::stoi(b, nullptr, 16));
    // 51 84 03 CODE HI LO CHK, the checksum the XOR of the address 6E and every byte before it.
    if (bytes.size() != 7 || bytes[0] != 0x51 || bytes[1] != 0x84 || bytes[2] != 0x03 || bytes[3] != 0x10) continue;
    int x = 0x6E;
    for (int i = 0; i < 6; ++i) x ^= bytes[i];
    out.push_back({bytes[3], bytes[4] << 8 | bytes[5], x == bytes[6]});
  }
  return out;
}

// The hardware brightness `devices` shows for display 2, in the monitor's 0 ... 100.
std::optional<int> shownHardwareBrightness(const std::vector<std::string>& lines) {
  bool inNorvik = false;
  for (const auto& line : lines) {
    if (line.starts_with("device ")) inNorvik = line.starts_with("device 2 ");
    if (!inNorvik) continue;
    if (const auto m = orvane_test::regexSearch(line, R"(control hardwareBrightness DDC value=([0-9.]+))"))
      return static_cast<int>(std::lround(std::stod((*m)[1]) * 100));
  }
  return std::nullopt;
}

// The combined brightness `devices` shows for display 2.
std::optional<double> shownCombinedBrightness(const std::vector<std::string>& lines) {
  bool inNorvik = false;
  for (const auto& line : lines) {
    if (line.starts_with("device ")) inNorvik = line.starts_with("device 2 ");
    if (!inNorvik) continue;
    if (const auto m = orvane_test::regexSearch(line, R"(control combinedBrightness Combined value=([0-9.]+))"))
      return std::stod((*m)[1]);
  }
  return std::nullopt;
}

TEST_F(ConsoleTest, BrightnessKeysReachTheMonitorOnItsBus) {
  step("wait 2");
  step("mouse 2000 300");  // on the 27" monitor, at the top of its range
  ASSERT_EQ(shownHardwareBrightness(step("devices")), 100);

  // One press down and one up: each a step, and the monitor's last value is the one shown.
  step("media brightnessDown");
  step("wait 1");
  auto lines = step("devices");
  const auto down = shownHardwareBrightness(lines);
  const auto combinedDown = shownCombinedBrightness(lines);
  ASSERT_TRUE(down && combinedDown);
  EXPECT_NEAR(*combinedDown, 0.9375, 0.002);
  step("media brightnessUp");
  step("wait 1");
  lines = step("devices");
  const auto up = shownHardwareBrightness(lines);
  ASSERT_TRUE(up && shownCombinedBrightness(lines));
  EXPECT_NEAR(*shownCombinedBrightness(lines), 1.0, 0.002);
  EXPECT_GT(*up, *down);
  auto writes = brightnessWrites(step("bus 2 40"));
  ASSERT_FALSE(writes.empty());
  for (auto& w : writes) EXPECT_TRUE(w.checksumOk);
  EXPECT_EQ(writes.back().value, *up);

  // Two seconds held: the last value on the wire is the app's, and no value
  // goes out more often in a row than the write cycles (2) send it.
  step("hold brightnessDown 2.0");
  step("wait 1");
  const auto held = shownHardwareBrightness(step("devices"));
  ASSERT_TRUE(held);
  EXPECT_LT(*held, *up);
  writes = brightnessWrites(step("bus 2 400"));
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back().value, *held);
  int run = 1;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_TRUE(writes[i].checksumOk) << "write " << i;
    if (i == 0) continue;
    run = writes[i].value == writes[i - 1].value ? run + 1 : 1;
    EXPECT_LE(run, 2) << "value " << writes[i].value << " at write " << i;
  }
}

}  // namespace
}  // namespace orvane_test
