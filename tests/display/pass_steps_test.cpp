// The per-display steps of the reconfiguration pass on the default machine:
// each external display gets its framebuffer service for DDC/CI, the registry
// references stay one per service the displays hold, and the small steps log.
#include <gtest/gtest.h>

#include "app/app_delegate.h"
#include "app/application.h"
#include "support/app_fixture.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/pass_steps.h"
#include "platform/sim/machine.h"
#include "platform/sim/registry.h"
#include "support/lookups.h"
#include "support/results.h"

using namespace orvane;
namespace sim = platform::sim;

namespace {

class PassSteps : public orvane_test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
    launchApp();
  }
  void pass(bool full = false) { forcedPass(full); }
  static std::optional<platform::IOService> port(std::uint32_t id) {
    auto d = displayWithID(id);
    if (!d || !d->intelServicePort) return std::nullopt;
    return d->intelServicePort->service;
  }
  static platform::IOService framebuffer(std::uint32_t id) { return orvane_test::registryServices(id).framebuffer; }
  // Every reference the registry handed out is one a display keeps.
  static void expectOneReferencePerPort() {
    std::size_t ports = 0;
    for (const auto& d : allDisplays(IncludeMementos::yes)) ports += d->intelServicePort ? 1 : 0;
    EXPECT_EQ(sim::registryHeldReferences(), ports) << ::testing::PrintToString(sim::registryHeldObjects());
    EXPECT_EQ(sim::registryOverReleases(), 0u);
  }
};

TEST_F(PassSteps, ExternalDisplaysGetTheirFramebufferAndTheBuiltInNone) {
  pass();
  EXPECT_EQ(port(1), std::nullopt);
  for (std::uint32_t id : {2u, 3u, 4u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(port(id), framebuffer(id));
    EXPECT_EQ(orvane_test::knownDisplay(id)->intelServicePort->displayID, id);
    EXPECT_TRUE(loggedContains("Service found for display " + std::to_string(id) + " "));
  }
  EXPECT_TRUE(orvane_test::knownDisplay(4)->intelServicePort->isHDMISink);
  EXPECT_TRUE(loggedContains("Intel service port update initiated "));
  EXPECT_TRUE(loggedContains("Service port update completed "));
  expectOneReferencePerPort();

  // Every pass finds the services again; the references the displays held are given back.
  pass();
  pass(true);
  expectOneReferencePerPort();
  EXPECT_TRUE(port(2));
}

TEST_F(PassSteps, AnAppleDisplayIsNotLookedUpAndALostServiceIsKept) {
  ASSERT_TRUE(orvane_test::succeeded(sim::plugDisplay("appledisplay")));
  advance(2.0);
  pass();
  ASSERT_TRUE(displayWithID(6));
  EXPECT_TRUE(orvane_test::knownDisplay(6)->isAppleCapable);
  EXPECT_EQ(port(6), std::nullopt);
  EXPECT_FALSE(loggedContains("Service found for display 6"));
  EXPECT_FALSE(loggedContains("for display with ID 6 "));

  // The registry stops answering: the displays keep what they had.
  const auto before = port(2);
  sim::setRegistryMatchingFails(true);
  pass();
  EXPECT_EQ(port(2), before);
  EXPECT_FALSE(loggedContains("Service found for display 2"));
  expectOneReferencePerPort();
}

TEST_F(PassSteps, CustomEDIDStepOnlyReportsOutsideSafeMode) {
  pass();
  EXPECT_TRUE(loggedContains("Setting custom EDIDs "));
  EXPECT_TRUE(loggedContains("Enforcing protections for all displays "));
  app->safeMode = true;
  markLog();
  applyCustomEDIDs();
  EXPECT_TRUE(logged().empty());
}

}  // namespace
