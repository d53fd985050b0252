// Rotation, HDR and underscan; the info dictionaries; the accessibility zoom.
#include <gtest/gtest.h>

#include "platform/core/notifications.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_info.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/zoom.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"

using namespace platform;

namespace {

constexpr DisplayID kPanel = 1, kWide = 2, kSquare = 3;  // three_displays.json

class GraphicsSettings : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    boot("three_displays.json");
  }
  void boot(const std::string& fixture) { bootMachineFile(fixture); }
};

TEST_F(GraphicsSettings, RotationTurnsTheBoundsAtOnceAndIsAnnounced) {
  std::vector<std::pair<DisplayID, std::uint32_t>> calls;
  registerReconfigurationCallback([&](DisplayID d, std::uint32_t f) { calls.emplace_back(d, f); });
  ASSERT_EQ(setDisplayRotation(kWide, 90), GraphicsStatus::success);
  EXPECT_EQ(displayRotation(kWide), 90.0);
  EXPECT_EQ(displayBounds(kWide), makeRect(1440, 0, 1080, 1920));
  // The square display, left apart by the narrower turned one, moves up to it.
  EXPECT_EQ(displayBounds(kSquare), makeRect(2520, 0, 1280, 1024));
  EXPECT_TRUE(calls.empty());
  advance(0);
  namespace F = ReconfigurationFlag;
  std::erase_if(calls, [](auto& c) { return c.second == F::beginConfiguration; });
  EXPECT_EQ(calls, (std::vector<std::pair<DisplayID, std::uint32_t>>{{kWide, F::setMode | F::desktopShapeChanged},
                                                                     {kSquare, F::moved | F::desktopShapeChanged}}));
}

TEST_F(GraphicsSettings, RefusalsLeaveTheDisplayAsItWas) {
  struct Case {
    const char* name;
    std::function<GraphicsStatus()> call;
    GraphicsStatus expected;
  };
  float fraction = 0;
  const std::vector<Case> cases = {
      {"rotate a display that cannot", [] { return setDisplayRotation(kPanel, 90); }, GraphicsStatus::failure},
      {"rotate by 45 degrees", [] { return setDisplayRotation(kWide, 45); }, GraphicsStatus::illegalArgument},
      {"HDR without support", [] { return setDisplayHDREnabled(kSquare, true); }, GraphicsStatus::failure},
      {"HDR of an unknown display", [] { return setDisplayHDREnabled(99, true); }, GraphicsStatus::illegalArgument},
      {"underscan without support", [&] { return displayUnderscan(kWide, fraction); }, GraphicsStatus::failure},
      {"underscan of zero", [] { return setDisplayUnderscan(kSquare, 0.0f); }, GraphicsStatus::illegalArgument},
      {"underscan above one", [] { return setDisplayUnderscan(kSquare, 1.2f); }, GraphicsStatus::illegalArgument},
  };
  for (auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.name;

  sim::DisplayFaults faults;
  faults.refuseRotation = faults.refuseHDR = faults.refuseUnderscan = true;
  ASSERT_TRUE(sim::setDisplayFaults(kWide, faults));
  ASSERT_TRUE(sim::setDisplayFaults(kSquare, faults));
  EXPECT_EQ(setDisplayRotation(kWide, 90), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayHDREnabled(kWide, true), GraphicsStatus::failure);
  EXPECT_EQ(setDisplayUnderscan(kSquare, 0.95f), GraphicsStatus::failure);
  EXPECT_EQ(displayUnderscan(kSquare, fraction), GraphicsStatus::failure);

  auto wide = orvane_test::required(sim::displayState(kWide), "wide display state", {}),
       square = orvane_test::required(sim::displayState(kSquare), "square display state", {});
  EXPECT_EQ(wide->rotation, 0);
  EXPECT_FALSE(wide->hdrEnabled);
  EXPECT_FLOAT_EQ(static_cast<float>(square->underscan), 0.9f);
  EXPECT_EQ(displayBounds(kWide), makeRect(1440, 0, 1920, 1080));
}

TEST_F(GraphicsSettings, HDRAndUnderscanApplyAtOnce) {
  int notifications = 0;
  NotificationCenter::defaultCenter().addObserver(kScreenParametersChangedNotification,
                                                  [&](const Notification&) { ++notifications; });
  EXPECT_TRUE(displaySupportsHDR(kWide));
  EXPECT_FALSE(displaySupportsHDR(kSquare));
  ASSERT_EQ(setDisplayHDREnabled(kWide, true), GraphicsStatus::success);
  EXPECT_TRUE(displayIsHDREnabled(kWide));
  advance(0);
  EXPECT_EQ(notifications, 1);

  float fraction = 0;
  ASSERT_EQ(displayUnderscan(kSquare, fraction), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(fraction, 0.9f);
  ASSERT_EQ(setDisplayUnderscan(kSquare, 0.9437f), GraphicsStatus::success);
  ASSERT_EQ(displayUnderscan(kSquare, fraction), GraphicsStatus::success);
  EXPECT_FLOAT_EQ(fraction, 0.9437f);
}

TEST_F(GraphicsSettings, InfoDictionariesCarryNamesNumbersAndCapabilities) {
  auto info = coreDisplayInfoDictionary(kSquare);
  ASSERT_TRUE(info);
  const Dictionary* names = info->at(DisplayInfoKey::productName).asDictionary();
  ASSERT_TRUE(names);
  EXPECT_EQ(*names->at("de").asString(), "Quadrat");
  EXPECT_EQ(info->at(DisplayInfoKey::vendorID).asInteger(), 22962);
  EXPECT_EQ(info->at(DisplayInfoKey::supportsRotation).asBool(), true);
  EXPECT_EQ(info->at(DisplayInfoKey::supportsUnderscan).asBool(), true);
  EXPECT_EQ(info->at(DisplayInfoKey::isAirPlay).asBool(), false);
  EXPECT_EQ(info->count(DisplayInfoKey::isVirtualDevice), 0u);
  ASSERT_EQ(skyLightInfoDictionary(kSquare), info);
  EXPECT_FALSE(coreDisplayInfoDictionary(99));

  // A value of the wrong type, in one dictionary only.
  ASSERT_TRUE(sim::setInfoDictionaryEntry(kSquare, sim::InfoDictionary::skyLight, DisplayInfoKey::supportsRotation,
                                          Value("yes")));
  EXPECT_FALSE(skyLightInfoDictionary(kSquare)->at(DisplayInfoKey::supportsRotation).asBool());
  EXPECT_EQ(coreDisplayInfoDictionary(kSquare)->at(DisplayInfoKey::supportsRotation).asBool(), true);
  ASSERT_TRUE(sim::setInfoDictionaryEntry(kSquare, sim::InfoDictionary::both, DisplayInfoKey::productName, std::nullopt));
  EXPECT_EQ(coreDisplayInfoDictionary(kSquare)->count(DisplayInfoKey::productName), 0u);
  ASSERT_TRUE(sim::setInfoDictionaryAvailable(kSquare, sim::InfoDictionary::coreDisplay, false));
  EXPECT_FALSE(coreDisplayInfoDictionary(kSquare));
  EXPECT_TRUE(skyLightInfoDictionary(kSquare));
}

TEST_F(GraphicsSettings, InfoDictionariesOfVirtualAndAirPlayDisplays) {
  startMachine();
  boot("quirks.json");
  auto nameless = coreDisplayInfoDictionary(7);
  ASSERT_TRUE(nameless);
  EXPECT_EQ(nameless->at(DisplayInfoKey::isVirtualDevice).asBool(), true);
  EXPECT_EQ(nameless->count(DisplayInfoKey::vendorID), 0u);
  EXPECT_EQ(nameless->count(DisplayInfoKey::serialNumber), 0u);
  EXPECT_EQ(nameless->count(DisplayInfoKey::productName), 0u);
  auto airplay = skyLightInfoDictionary(9);
  EXPECT_EQ(airplay->at(DisplayInfoKey::isAirPlay).asBool(), true);
  EXPECT_EQ(*airplay->at(DisplayInfoKey::productName).asDictionary()->at("en_GB").asString(), "Living Room");
}

TEST_F(GraphicsSettings, ZoomParameters) {
  ZoomParameters z;
  ASSERT_EQ(zoomParameters(mainConnectionID(), z), GraphicsStatus::success);
  EXPECT_FALSE(z.on);
  EXPECT_EQ(z.factor, 1.0);
  // Zoom off shows the whole desktop, (0, 0) to (4640, 1080): factor 1 around its centre.
  EXPECT_EQ(z.centre, (Point{2320, 540}));
  EXPECT_EQ(zoomParameters(mainConnectionID() + 1, z), GraphicsStatus::invalidConnection);
  sim::setZoom(ZoomParameters{{960, 540}, 2.0, true});
  ASSERT_EQ(zoomParameters(mainConnectionID(), z), GraphicsStatus::success);
  EXPECT_EQ(z.centre, (Point{960, 540}));
  EXPECT_EQ(z.factor, 2.0);
  sim::setZoom(std::nullopt);
  EXPECT_EQ(zoomParameters(mainConnectionID(), z), GraphicsStatus::failure);
}

}  // namespace
