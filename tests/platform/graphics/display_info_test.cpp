// The info dictionaries of the displays.
#include <gtest/gtest.h>

#include "platform/graphics/display_info.h"
#include "platform/graphics/displays.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "support/lookups.h"
#include "three_displays_fixture.h"

using namespace platform;
using orvane_test::GraphicsSettings;

namespace {

// The fixture's kSquare display has both info dictionaries. Typed reads go through the as*
// accessors, which this test treats as empty (false) when the stored value has another type. The
// two dictionaries compare equal before any edit, so each later edit shows up as a difference
// between them.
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
  // Display 99 is unknown, so the lookup gives an empty result instead of a dictionary.
  EXPECT_FALSE(coreDisplayInfoDictionary(99));

  // A value of the wrong type, in one dictionary only.
  ASSERT_TRUE(sim::setInfoDictionaryEntry(kSquare, sim::InfoDictionary::skyLight, DisplayInfoKey::supportsRotation,
                                          Value("yes")));
  // The string "yes", stored only in the skyLight dictionary, makes asBool fail there, while the
  // coreDisplay copy still reads true.
  EXPECT_FALSE(skyLightInfoDictionary(kSquare)->at(DisplayInfoKey::supportsRotation).asBool());
  EXPECT_EQ(coreDisplayInfoDictionary(kSquare)->at(DisplayInfoKey::supportsRotation).asBool(), true);
  // A nullopt value removes the key, and with InfoDictionary::both it goes from both dictionaries.
  ASSERT_TRUE(sim::setInfoDictionaryEntry(kSquare, sim::InfoDictionary::both, DisplayInfoKey::productName, std::nullopt));
  EXPECT_EQ(coreDisplayInfoDictionary(kSquare)->count(DisplayInfoKey::productName), 0u);
  // Marking one dictionary unavailable hides only that one; the other is still returned.
  ASSERT_TRUE(sim::setInfoDictionaryAvailable(kSquare, sim::InfoDictionary::coreDisplay, false));
  EXPECT_FALSE(coreDisplayInfoDictionary(kSquare));
  EXPECT_TRUE(skyLightInfoDictionary(kSquare));
}

// Displays 7 and 9 are read after the quirks.json machine boots.
TEST_F(GraphicsSettings, InfoDictionariesOfVirtualAndAirPlayDisplays) {
  startMachine();
  boot("quirks.json");
  auto nameless = coreDisplayInfoDictionary(7);
  ASSERT_TRUE(nameless);
  // The virtual display leaves out the vendor, serial and product-name keys entirely, so count is
  // checked rather than at.
  EXPECT_EQ(nameless->at(DisplayInfoKey::isVirtualDevice).asBool(), true);
  EXPECT_EQ(nameless->count(DisplayInfoKey::vendorID), 0u);
  EXPECT_EQ(nameless->count(DisplayInfoKey::serialNumber), 0u);
  EXPECT_EQ(nameless->count(DisplayInfoKey::productName), 0u);
  auto airplay = skyLightInfoDictionary(9);
  EXPECT_EQ(airplay->at(DisplayInfoKey::isAirPlay).asBool(), true);
  // Product names are a nested dictionary keyed by locale, here en_GB.
  EXPECT_EQ(*airplay->at(DisplayInfoKey::productName).asDictionary()->at("en_GB").asString(), "Living Room");
}

}  // namespace
