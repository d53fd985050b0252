// A dummy as its settings describe it: identity, default step, names, icon,
// associations in both storage modes, typed reads, and allDummies.
#include <gtest/gtest.h>

#include "display/display.h"
#include "ui/gui_symbol_image.h"
#include "virtual/dummy.h"
#include "virtual_fixture.h"

namespace orvane_test {
namespace {

using orvane::Dummy;
using orvane::PrefKey;
using Associations = std::map<std::string, std::string>;

// Boots the default machine file before each test, after the base fixture's own setup, so that
// prefs and the device list exist; dummy() builds a disconnected dummy whose settings live under
// the given serial.
class DummyTest : public VirtualTest {
 protected:
  void SetUp() override {
    VirtualTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
  // A disconnected dummy of serial 42 with these stored terms.
  static std::shared_ptr<Dummy> dummy(std::int64_t w = 16, std::int64_t h = 9, std::uint32_t serial = 42) {
    // Every call with the same serial reaches the same stored settings, so a later dummy reads
    // what an earlier one stored, and init rewrites the aspect terms (see
    // AValueOfAnotherTypeReadsAsAbsent).
    return Dummy::init(w, h, 1, serial, Dummy::InitialConnection::disconnected, std::nullopt);
  }
};

TEST_F(DummyTest, ItsSettingsLiveUnderThePrefsIdOfItsSerial) {
  auto d = dummy();
  // The prefs id carries the serial, and each setting is stored as the key's raw name followed by
  // that id, as the last check shows.
  EXPECT_EQ(d->prefsId(), "@1:Quillet.Dummy:42-");
  EXPECT_EQ(d->serial, 42u);
  EXPECT_EQ(d->refreshRates, (std::vector<double>{60.0}));
  EXPECT_EQ(stored(PrefKey::aspectWidth, 42), platform::Value(16));
  EXPECT_TRUE(orvane::prefs().objectExists("aspectWidth@1:Quillet.Dummy:42-"));
}

// One dummy serves every case, yet the step follows each new pair of terms, because
// defaultMultiplierStep reads the stored terms rather than the ones given to init.
TEST_F(DummyTest, TheDefaultStepFollowsTheLargerTermAndItsOddness) {
  struct Case {
    std::int64_t w, h, step;
  };
  // A term of 0 or below (an edited settings file) counts as 1.
  const Case cases[] = {{16, 9, 2}, {16, 10, 1}, {4, 3, 4}, {3, 2, 6}, {5, 4, 4},  {1, 1, 20},
                        {21, 9, 2}, {9, 16, 2},  {0, 9, 2}, {-5, 4, 4}, {2, 2, 5}, {1920, 1080, 1}};
  auto d = dummy();
  for (const auto& c : cases) {
    // Labels any failure with the case's terms, for example "16:10".
    SCOPED_TRACE(std::to_string(c.w) + ":" + std::to_string(c.h));
    store(PrefKey::aspectWidth, 42, c.w);
    store(PrefKey::aspectHeight, 42, c.h);
    EXPECT_EQ(d->defaultMultiplierStep(), c.step);
  }
}

TEST_F(DummyTest, NamesComeFromTheCustomTextsOrTheTerms) {
  struct Case {
    std::optional<std::string> customName, customDisplayedName;
    std::string name, displayedName;
  };
  // An empty custom text counts as absent, so the name falls back to "Dummy" and the stored terms;
  // the displayed name falls back to the name.
  const Case cases[] = {
      {{}, {}, "Dummy 16:9", "Dummy 16:9"},
      {"", "", "Dummy 16:9", "Dummy 16:9"},
      {"Studio", {}, "Studio", "Studio"},
      {"Studio", "Left of desk", "Studio", "Left of desk"},
  };
  auto d = dummy();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.displayedName);
    for (auto [key, value] : {std::pair{PrefKey::customName, c.customName},
                              std::pair{PrefKey::customDisplayedName, c.customDisplayedName}}) {
      // An absent value removes the key, so a text stored by the previous case does not carry over
      // into this one.
      if (value)
        store(key, 42, *value);
      else
        orvane::prefs().remove(orvane::dummyPrefsKey(key, 42));
    }
    EXPECT_EQ(d->name(), c.name);
    EXPECT_EQ(d->displayedName(), c.displayedName);
  }
}

TEST_F(DummyTest, AValueOfAnotherTypeReadsAsAbsent) {
  auto d = dummy();
  // Each key gets a value of a type it does not hold: a text where a number is read, a number
  // where a text or a flag is read.
  store(PrefKey::aspectWidth, 42, "21");
  store(PrefKey::isConnected, 42, "YES");
  store(PrefKey::customName, 42, 5);
  store(PrefKey::isAspectFlipped, 42, 1);
  // An integer that is absent reads as 0, which is why the name below shows the width as 0 and
  // keeps the stored height of 9.
  EXPECT_EQ(d->prefsInteger(PrefKey::aspectWidth), 0);
  EXPECT_FALSE(d->prefsExists(PrefKey::aspectWidth));
  EXPECT_FALSE(d->prefsBool(PrefKey::isConnected));
  EXPECT_FALSE(d->prefsBool(PrefKey::isAspectFlipped));
  EXPECT_FALSE(d->prefsString(PrefKey::customName));
  EXPECT_EQ(d->name(), "Dummy 0:9");
  // Init writes its default over a value of the wrong type.
  auto again = dummy(32, 9);
  EXPECT_EQ(stored(PrefKey::aspectWidth, 42), platform::Value(32));
  EXPECT_EQ(again->name(), "Dummy 32:9");
}

TEST_F(DummyTest, TheIconFollowsTheStoredConnectionOrTheCustomSymbol) {
  auto d = dummy();
  const std::vector<platform::Color> palette{platform::Color{1, 0, 0, 1}};
  const auto multicolor = static_cast<std::uint8_t>(orvane::GUI::SymbolMode::multicolor);
  // Asks for the icon in multicolor mode with a one-colour palette.
  auto icon = [&] { return d->iconImage(multicolor, palette, 13, 2); };
  struct Case {
    std::string state;
    bool live, isConnected, temporarily;
    std::string symbol;
  };
  // The symbol follows the stored isConnected, not whether a display is live. A temporarily
  // disconnected dummy has no display but still shows the connected symbol.
  const Case cases[] = {
      {"connected", true, true, false, "rectangle.and.paperclip"},
      {"disconnected", false, false, false, "rectangle.dashed.and.paperclip"},
      {"temporarily disconnected", false, true, true, "rectangle.and.paperclip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // A live case connects unconditionally; the others drop the virtual display, so the stored
    // flag is what separates the two disconnected cases.
    if (c.live)
      d->connect(Dummy::ConnectIf::always);
    else
      d->virtualDisplay.reset();
    store(PrefKey::isConnected, 42, c.isConnected);
    d->isTemporarilyDisconnected = c.temporarily;
    auto image = icon();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name, c.symbol);
    ASSERT_TRUE(image->symbolConfiguration);
    EXPECT_EQ(image->symbolConfiguration->paletteColors, palette);
  }
  // A custom symbol is asked with an empty palette; an unknown one falls back.
  store(PrefKey::customDisplayedImage, 42, "tv");
  auto custom = icon();
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->name, "tv");
  ASSERT_TRUE(custom->symbolConfiguration);
  EXPECT_TRUE(custom->symbolConfiguration->paletteColors.empty());
  // The fallback is the connected symbol, because the last case left isConnected stored as true.
  store(PrefKey::customDisplayedImage, 42, "no.such.symbol");
  ASSERT_TRUE(icon());
  EXPECT_EQ(icon()->name, "rectangle.and.paperclip");
}

TEST_F(DummyTest, SingleModeKeepsOneAssociationUnderItsTwoKeys) {
  auto d = dummy();
  // In single mode the second association replaces the first, and the dictionary key stays unset.
  d->associateDisplayById("@1:Quillet.Display:A-", "Alpha");
  d->associateDisplayById("@1:Quillet.Display:B-", "Beta");
  EXPECT_EQ(d->associatedDisplays(), (Associations{{"@1:Quillet.Display:B-", "Beta"}}));
  EXPECT_EQ(stored(PrefKey::associatedDisplayPrefsId, 42), platform::Value("@1:Quillet.Display:B-"));
  EXPECT_EQ(stored(PrefKey::associatedDisplayName, 42), platform::Value("Beta"));
  EXPECT_FALSE(stored(PrefKey::associatedDisplays, 42));

  // Disassociating an id that is not the stored one leaves the association as it is.
  d->disassociateDisplay("@1:Quillet.Display:A-");
  EXPECT_TRUE(d->hasAssociatedDisplays()) << "another display: nothing changes";
  d->disassociateDisplay("@1:Quillet.Display:B-");
  EXPECT_FALSE(d->hasAssociatedDisplays());
  EXPECT_FALSE(stored(PrefKey::associatedDisplayPrefsId, 42));
  EXPECT_FALSE(stored(PrefKey::associatedDisplayName, 42));

  // A display is stored under its own name, not the one it is shown with.
  auto display = std::make_shared<orvane::Display>(2, "9C2B", "Norvik 27Q", 1, 2, 3, orvane::IsVirtual::no,
                                                   orvane::IsDummy::no, std::nullopt);
  // Only the displayed name is customised, so the association's stored name stays the display's
  // own name.
  orvane::prefs().set(display->prefsKey(PrefKey::customDisplayedName), "Left screen");
  d->associateDisplay(*display);
  EXPECT_EQ(d->associatedDisplays(), (Associations{{display->prefsId(), "Norvik 27Q"}}));
}

TEST_F(DummyTest, MultipleModeKeepsADictionaryAndIgnoresTheSingleKeys) {
  auto d = dummy();
  // Stored in single mode, before the flag switches the dummy to multiple mode.
  d->associateDisplayById("@1:Quillet.Display:A-", "Alpha");  // single mode, left stored
  store(PrefKey::allowMultipleAssociatedDisplays, 42, true);
  EXPECT_FALSE(d->hasAssociatedDisplays()) << "the other mode's keys are ignored";

  d->associateDisplayById("@1:Quillet.Display:B-", "Beta");
  d->associateDisplayById("@1:Quillet.Display:C-", "Gamma");
  // Associating an id that is already present replaces its name and keeps a single entry.
  // Associations is a std::map, so the comparison does not depend on insertion order.
  d->associateDisplayById("@1:Quillet.Display:B-", "Beta 2");
  EXPECT_EQ(d->associatedDisplays(),
            (Associations{{"@1:Quillet.Display:B-", "Beta 2"}, {"@1:Quillet.Display:C-", "Gamma"}}));
  EXPECT_EQ(stored(PrefKey::associatedDisplayPrefsId, 42), platform::Value("@1:Quillet.Display:A-"))
      << "not migrated";

  // A sits only in the single-mode keys, which multiple mode does not touch, so both entries
  // remain.
  d->disassociateDisplay("@1:Quillet.Display:A-");
  EXPECT_EQ(d->associatedDisplays().size(), 2u);
  d->disassociateDisplay("@1:Quillet.Display:B-");
  d->disassociateDisplay("@1:Quillet.Display:C-");
  // Removing the last entry leaves an empty dictionary in place rather than removing the key.
  EXPECT_EQ(stored(PrefKey::associatedDisplays, 42), platform::Value(platform::Dictionary{}))
      << "emptied, still stored";

  // Anything but a dictionary of texts reads as empty; associating replaces it.
  for (const auto& garbage : {platform::Value("@1:Quillet.Display:B-"),
                              platform::Value(platform::Dictionary{{"@1:Quillet.Display:B-", platform::Value(7)}})}) {
    // Stores a plain text and then a dictionary holding a number; both read as no associations.
    store(PrefKey::associatedDisplays, 42, garbage);
    EXPECT_FALSE(d->hasAssociatedDisplays());
  }
  d->associateDisplayById("@1:Quillet.Display:D-", "Delta");
  EXPECT_EQ(d->associatedDisplays(), (Associations{{"@1:Quillet.Display:D-", "Delta"}}));

  // Without a prefsId every association goes, in both modes.
  d->disassociateDisplay(std::nullopt);
  // All three keys must be gone whatever the mode; rawValue names the failing key in the message.
  for (auto key : {PrefKey::associatedDisplayPrefsId, PrefKey::associatedDisplayName, PrefKey::associatedDisplays})
    EXPECT_FALSE(stored(key, 42)) << orvane::rawValue(key);
}

// A plain display in the list must not count, and the dummies must come back in list order.
TEST_F(DummyTest, AllDummiesFollowsTheDeviceListNotTheTags) {
  EXPECT_TRUE(orvane::allDummies().empty());
  auto display = std::make_shared<orvane::Display>(2, "9C2B", "Norvik 27Q", 1, 2, 3, orvane::IsVirtual::no,
                                                   orvane::IsDummy::no, std::nullopt);
  // addDevice returns a truthy result on success.
  ASSERT_TRUE(orvane::addDevice(display));
  EXPECT_TRUE(orvane::allDummies().empty());
  auto first = dummy(16, 9, 1), second = dummy(16, 9, 2);
  ASSERT_TRUE(orvane::addDevice(first));
  ASSERT_TRUE(orvane::addDevice(second));
  auto& list = orvane::devices();
  // allDummies must return second, then first, showing that it follows the list and not the order
  // the dummies were added.
  std::swap(list[0], list[2]);  // second, first, display
  auto all = orvane::allDummies();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->serial, 2u);
  EXPECT_EQ(all[1]->serial, 1u);
  // Looking up a dummy by tag returns the same shared object; a non-dummy's tag finds nothing.
  EXPECT_EQ(orvane::dummyWithTag(first->tagNumber), first);
  EXPECT_FALSE(orvane::dummyWithTag(display->tagNumber));
}

}  // namespace
}  // namespace orvane_test
