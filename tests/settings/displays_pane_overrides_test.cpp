// The configuration override section of the Displays pane, its edits and the
// banner over the pane: what the rows show, what each edit stores under the
// override key of the model (and its undo snapshot), the red and blue banner,
// and the apply through the administrator prompt with the file it installs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/display_overrides.h"
#include "display/edid_parser.h"
#include "displays_fixture.h"
#include "platform/core/base64.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/pasteboard.h"
#include "support/recorded.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::Value;

// Two monitors of one vendor and model (22962, 2000), one of another model
// with a 1280 x 768 panel, and one of a third model turned a quarter.
const std::string kMachine = R"([
  {"name": "t1", "displayID": 2, "vendor": 22962, "model": 2000, "serial": 1, "uuid": "11111111-0000-0000-0000-000000000001",
   "productName": {"en_US": "Twin"}, "origin": [0, 0],
   "modes": [{"width": 1920, "height": 1080, "number": 1, "native": true}, {"width": 1280, "height": 720, "number": 2}]},
  {"name": "t2", "displayID": 3, "vendor": 22962, "model": 2000, "serial": 2, "uuid": "11111111-0000-0000-0000-000000000002",
   "productName": {"en_US": "Twin"}, "origin": [1920, 0],
   "modes": [{"width": 1920, "height": 1080, "number": 1, "native": true}]},
  {"name": "n", "displayID": 4, "vendor": 22962, "model": 3000, "serial": 3, "uuid": "11111111-0000-0000-0000-000000000003",
   "productName": {"en_US": "Narrow"}, "origin": [3840, 0],
   "modes": [{"width": 1280, "height": 768, "number": 1, "native": true}]},
  {"name": "r", "displayID": 5, "vendor": 22962, "model": 4000, "serial": 4, "uuid": "11111111-0000-0000-0000-000000000004",
   "productName": {"en_US": "Turned"}, "origin": [5120, 0], "rotation": 90, "canRotate": true,
   "modes": [{"width": 1920, "height": 1080, "number": 1, "native": true}]}
])";
const std::string kTwin = "@2:v22962m2000-";
const std::string kTwinFile = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-59b2/DisplayProductID-7d0";

class DisplaysOverrides : public DisplaysPaneTest {
 protected:
  void SetUp() override {
    DisplaysPaneTest::SetUp();
    openWith(kMachine);
    twin1 = displayNamed("Twin (1)");
    twin2 = displayNamed("Twin (2)");
    clickEntry("Twin (1)");
  }
  static std::optional<Value> stored(PrefKey key, const std::string& item = kTwin) {
    return orvane::prefs().object(std::string(orvane::rawValue(key)) + item);
  }
  static void store(PrefKey key, Value value, const std::string& item = kTwin) {
    orvane::prefs().set(std::string(orvane::rawValue(key)) + item, std::move(value));
  }
  static bool pending(const std::string& item = kTwin) {
    return orvane::prefs().boolForKey("isOverrideSettingsRequireApply" + item);
  }
  // The override section on, for the shown display's model.
  void enable() {
    ASSERT_TRUE(clickIn("Edit the system configuration of this display"));
    orvane::prefs().remove("isOverrideSettingsRequireApply" + kTwin);
  }
  // The banner line of the pane ("" when none).
  std::string banner() {
    for (auto& line : lines())
      if (line.rfind("banner ", 0) == 0) return line;
    return "";
  }
  bool bannerIs(const std::string& colorName, const std::string& second) {
    const auto color = platform::withAlpha(
        platform::resolveColor(colorName == "red" ? platform::NamedColor::systemRed : platform::NamedColor::systemBlue,
                               platform::Application::shared()->effectiveAppearance()),
        0.9);
    const std::string line = banner();
    return line.find("fill=" + color.description() + " ") != std::string::npos &&
           line.find("button \"" + second + "\"") != std::string::npos;
  }
  void addSize(const std::string& width, const std::string& height) {
    typeIn("addManualResolutionWidth", width);
    typeIn("addManualResolutionHeight", height);
    pressAction("overrideAddResolution:");
  }
  // Clicks the first button that sends `action` (the image buttons have no title).
  void pressAction(const std::string& action) {
    auto button = withAction(action);
    ASSERT_TRUE(button->isEnabled) << action;
    button->performClick();
  }
  std::shared_ptr<platform::Button> withAction(const std::string& action, const char* file = __builtin_FILE(),
                                               int line = __builtin_LINE()) {
    return viewWhere<platform::Button>(pane().view(), "button sending " + action,
                                       [&](const platform::Button& b) { return b.action == action; }, file, line);
  }

  std::shared_ptr<orvane::Display> twin1, twin2;
};

TEST_F(DisplaysOverrides, EntryRowsByKindOfDisplay) {
  // Off: the section is its one checkbox.
  auto section = [&] {
    std::vector<std::string> out;
    bool in = false;
    for (auto& row : rows()) {
      if (row.find("line") != std::string::npos) {
        if (in) break;
        in = true;
        continue;
      }
      if (in) out.push_back(row);
    }
    return out;
  };
  EXPECT_EQ(section(), (std::vector<std::string>{
                           "\"Configuration override:\" | checkbox \"Edit the system configuration of this display\" off "
                           "id=isOverrideEnabled tag=" + std::to_string(twin1->tagNumber) + " action=overrideTogglePreference:",
                           "\"\" | text \"Smooth scaling, custom scaled resolutions, edit defaults, change display name "
                           "and type. All displays of same vendor/model are affected!\""}));
  // A dummy's virtual display and a display that cannot take an override: one text row (and its help).
  auto dummy = addDummy(0xABCD, "Spare");
  ASSERT_TRUE(dummy->connect(orvane::Dummy::ConnectIf::always));
  advance(2);
  clickEntry("Spare");
  EXPECT_EQ(firstRecorded(section(), "the configuration section"),
            "\"Configuration:\" | text \"The configuration of this dummy display is managed by the app\"");
  EXPECT_EQ(section().size(), 2u);
  auto other = displayNamed("Narrow");
  other->isOverrideCapable = false;
  clickEntry("Narrow");
  EXPECT_EQ(firstRecorded(section(), "the configuration section"),
            "\"Configuration:\" | text \"System configuration override not supported\"");
  EXPECT_EQ(section().size(), 2u);
}

TEST_F(DisplaysOverrides, ProtectionRowsOnlyBefore10_15WhenFileSystemAccessIsNotAllowed) {
  store(PrefKey::isOverrideEnabled, true);
  const std::string warning = "System Integrity Protection is not disabled!";
  struct Case {
    int major, minor, patch;
    std::uint32_t allowed;
    bool shown;
  };
  const Case cases[] = {
      {10, 14, 6, 0, true}, {10, 14, 6, platform::kCSRAllowUnrestrictedFS, false}, {10, 15, 0, 0, false}, {14, 0, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " allowed " + std::to_string(c.allowed));
    platform::sim::setOperatingSystemVersion(c.major, c.minor, c.patch);
    platform::sim::setCSRConfig(c.allowed);
    orvane::refreshSettingsPanes();
    EXPECT_EQ(linesWith(rows(), warning).size(), c.shown ? 1u : 0u);
    EXPECT_EQ(has("More on System Integrity Protection…"), c.shown);
  }
  platform::sim::setOperatingSystemVersion(10, 14, 6);
  platform::sim::setCSRConfig(0);
  orvane::refreshSettingsPanes();
  ASSERT_TRUE(clickIn("More on System Integrity Protection…"));
  EXPECT_EQ(lastRecorded(platform::sim::openedItems(), "the opened items").target,
            "https://developer.apple.com/documentation/security/disabling_and_enabling_system_integrity_protection");
}

TEST_F(DisplaysOverrides, RangeWarnings) {
  // The range is the model's; the native ratio each display's own.
  for (auto item : {kTwin, std::string("@2:v22962m3000-")}) {
    for (auto key : {PrefKey::isOverrideEnabled, PrefKey::isOverrideAllowSmoothScale, PrefKey::isOverrideSmoothScaleCustomize})
      store(key, true, item);
  }
  setDeviceValue(*twin1, PrefKey::showNativeSmoothScalingAdvancedSettings, true);
  setDeviceValue(*displayNamed("Narrow"), PrefKey::showNativeSmoothScalingAdvancedSettings, true);
  const std::string order = "Minimum width/height value should be lower than the maximum!";
  const std::string leeway = "It is recommended to have some more leeway in the range.";
  const std::string aspect = "For best results stick close to the display aspect ratio!";
  struct Case {
    std::int64_t minW, minH, maxW, maxH;
    std::string onTwin;    // native 1920 x 1080
    std::string onNarrow;  // native 1280 x 768
  };
  const Case cases[] = {
      {1000, 600, 0, 0, aspect, ""},
      {0, 0, 0, 0, "", ""},
      {0, 0, 1920, 1080, "", ""},
      {1920, 1080, 1280, 720, order, order},
      {1280, 720, 1300, 1000, leeway, leeway},
      {1280, 720, 1379, 1000, leeway, leeway},  // 99 of leeway across
      {1280, 720, 1380, 820, "", aspect},       // 100 each way
      {1833, 1000, 0, 0, aspect, aspect},       // 0.055 wider than 16:9
      {1822, 1000, 0, 0, "", aspect},           // 0.044 wider than 16:9
      {1280, 720, 1920, 1080, "", aspect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.minW) + "x" + std::to_string(c.minH) + " - " + std::to_string(c.maxW) + "x" +
                 std::to_string(c.maxH));
    for (auto item : {kTwin, std::string("@2:v22962m3000-")}) {
      store(PrefKey::overrideSmoothScaleMinWidth, c.minW, item);
      store(PrefKey::overrideSmoothScaleMinHeight, c.minH, item);
      store(PrefKey::overrideSmoothScaleMaxWidth, c.maxW, item);
      store(PrefKey::overrideSmoothScaleMaxHeight, c.maxH, item);
    }
    for (auto [name, expected] : {std::pair{"Twin (1)", c.onTwin}, std::pair{"Narrow", c.onNarrow}}) {
      clickEntry(name);
      int warnings = 0;
      for (auto& text : {order, leeway, aspect}) warnings += static_cast<int>(linesWith(rows(), text).size());
      EXPECT_EQ(warnings, expected.empty() ? 0 : 1) << name;
      if (!expected.empty()) {
        EXPECT_EQ(linesWith(rows(), expected).size(), 1u) << name;
      }
    }
  }
  // Range fields show stored values above 0 only.
  EXPECT_EQ(control<platform::TextField>(pane(), "overrideSmoothScaleMinWidth")->stringValue, "1280");
  store(PrefKey::overrideSmoothScaleMinWidth, std::int64_t{0}, "@2:v22962m3000-");
  orvane::refreshSettingsPanes();
  EXPECT_EQ(control<platform::TextField>(pane(), "overrideSmoothScaleMinWidth")->stringValue, "");
  // Collapsed, the disclosure shows none of its rows and closes no section.
  ASSERT_TRUE(clickIn("Show advanced settings for native smooth scaling"));
  EXPECT_FALSE(has("overrideSmoothScaleMinWidth"));
}

TEST_F(DisplaysOverrides, ManualResolutionRows) {
  store(PrefKey::isOverrideEnabled, true);
  store(PrefKey::isOverrideManualResolutions, true);
  const std::string empty = "Specify and add at least one custom resolution!";
  auto sizeRows = [&] { return linesWith(rows(), "action=overrideRemoveResolution:"); };
  struct Case {
    std::optional<Value> list;
    std::size_t rowCount;
    bool warning;
  };
  auto texts = [](std::initializer_list<const char*> entries) {
    platform::Array out;
    for (auto e : entries) out.emplace_back(std::string(e));
    return Value(out);
  };
  const Case cases[] = {
      {texts({"1920,1080", "abc", "42"}), 1, false},
      {texts({"1920,40000", "20000000,1080"}), 0, false},
      {std::nullopt, 0, true},
      {Value(std::string("1920,1080")), 0, true},
      {texts({}), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list ? c.list->description() : "none");
    if (c.list)
      store(PrefKey::overrideManualResolutions, *c.list);
    else
      orvane::prefs().remove("overrideManualResolutions" + kTwin);
    orvane::refreshSettingsPanes();
    EXPECT_EQ(sizeRows().size(), c.rowCount);
    EXPECT_EQ(linesWith(rows(), empty).size(), c.warning ? 1u : 0u);
  }
  // The remove button packs the size above the tag number; the status tells the modes.
  store(PrefKey::overrideManualResolutions, texts({"1920,1080", "1280,720", "1600,900"}));
  orvane::refreshSettingsPanes();
  const auto shown = sizeRows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_NE(shown[0].find("tag=" + std::to_string(twin1->tagNumber + 1920 * (std::int64_t{1} << 24) + 1080 * (std::int64_t{1} << 48))),
            std::string::npos);
  EXPECT_NE(shown[0].find("(currently active as low res)"), std::string::npos);
  EXPECT_NE(shown[2].find("(currently not active)"), std::string::npos);
  EXPECT_EQ(orvane::paneControlTag(5, 1920, 1080), std::optional<std::int64_t>(303993007059763205));
}

TEST_F(DisplaysOverrides, SizeEditorsPrefillFromTheDisplayTurnedWhenRotatedAndTypedSizesSurviveRebuilds) {
  for (auto key : {PrefKey::isOverrideEnabled, PrefKey::isOverrideNativeResolution, PrefKey::isOverrideManualResolutions})
    store(key, true, "@2:v22962m4000-");
  clickEntry("Turned");
  // Turned a quarter, the display reports its modes (the native one too)
  // turned; the configuration takes the panel as it is built.
  ASSERT_EQ(displayNamed("Turned")->referenceModes.nativeWidth, 1080);
  EXPECT_EQ(control<platform::TextField>(pane(), "overrideNativeResolutionWidth")->stringValue, "1920");
  EXPECT_EQ(control<platform::TextField>(pane(), "overrideNativeResolutionHeight")->stringValue, "1080");
  EXPECT_EQ(linesWith(rows(), "text \"  (currently 1920 x 1080)\"").size(), 1u);
  // A stored value (any, present) wins over the display's own.
  store(PrefKey::overrideNativeResolutionWidth, std::int64_t{0}, "@2:v22962m4000-");
  orvane::refreshSettingsPanes();
  EXPECT_EQ(control<platform::TextField>(pane(), "overrideNativeResolutionWidth")->stringValue, "0");

  // Text typed into the add fields is carried into the fields of every rebuild.
  typeIn("addManualResolutionWidth", "2560");
  ASSERT_TRUE(clickIn("Edit raw display name"));
  EXPECT_EQ(control<platform::TextField>(pane(), "addManualResolutionWidth")->stringValue, "2560");
  auto width = control<platform::TextField>(pane(), "addManualResolutionWidth");
  auto height = control<platform::TextField>(pane(), "addManualResolutionHeight");
  EXPECT_EQ(width->nextKeyView.lock(), height);
  EXPECT_EQ(height->nextKeyView.lock(), width);
}

// Edits of one display's section, the pending mark of its model and the banner.
TEST_F(DisplaysOverrides, EditsMarkTheModelPendingAndTheBannerOffersUndo) {
  enable();
  ASSERT_TRUE(clickIn("Add custom scaled resolutions"));
  ASSERT_TRUE(clickIn("Edit default resolution"));
  orvane::DisplayOverrides::commitPendingChanges(*twin1);
  orvane::refreshSettingsPanes();
  EXPECT_EQ(banner(), "");
  const auto list = [] {
    auto value = stored(PrefKey::overrideManualResolutions);
    std::vector<std::string> out;
    if (value && value->asArray())
      for (auto& entry : *value->asArray()) out.push_back(*entry.asString());
    return out;
  };
  struct Step {
    std::string what;
    std::function<void()> act;
    bool pendingAfter;
    std::vector<std::string> listAfter;
  };
  const Step steps[] = {
      {"12a in an integer field writes nothing", [&] { typeIn("overrideDefaultResolutionWidth", "12a"); }, false, {}},
      {"an empty height adds nothing and empties both fields",
       [&] {
         addSize("2560", "");
         EXPECT_EQ(control<platform::TextField>(pane(), "addManualResolutionWidth")->stringValue, "");
       },
       false, {}},
      {"a size out of range adds nothing", [&] { addSize("1920", "40000"); }, false, {}},
      {"a size", [&] { addSize("2560", "1440"); }, true, {"2560,1440"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(pending(), step.pendingAfter);
    EXPECT_EQ(list(), step.listAfter);
  }
  EXPECT_FALSE(stored(PrefKey::overrideDefaultResolutionWidth));
  // Both displays of the model are pending; the banner is red with "Undo" whichever is shown.
  EXPECT_TRUE(bannerIs("red", "Undo"));
  clickEntry("Twin (2)");
  EXPECT_TRUE(bannerIs("red", "Undo"));
  EXPECT_EQ(linesWith(rows(), "action=overrideRemoveResolution:").size(), 1u);

  // The same size again: one entry, but a pending change starts if none was.
  orvane::DisplayOverrides::commitPendingChanges(*twin2);
  addSize("2560", "1440");
  EXPECT_EQ(list(), (std::vector<std::string>{"2560,1440"}));
  EXPECT_TRUE(pending());
  EXPECT_EQ(stored(PrefKey::overrideUndo_overrideManualResolutions), Value(platform::Array{Value(std::string("2560,1440"))}));
  // A size listed twice is removed twice.
  store(PrefKey::overrideManualResolutions,
        Value(platform::Array{Value(std::string("2560,1440")), Value(std::string("800,600")), Value(std::string("2560,1440"))}));
  orvane::refreshSettingsPanes();
  pressAction("overrideRemoveResolution:");
  EXPECT_EQ(list(), (std::vector<std::string>{"800,600"}));
  // Undo puts back the first snapshot.
  ASSERT_TRUE(clickIn("Undo"));
  EXPECT_EQ(list(), (std::vector<std::string>{"2560,1440"}));
  EXPECT_FALSE(pending());
  EXPECT_EQ(banner(), "");

  // The display type radio stores the value packed above the tag number.
  ASSERT_TRUE(clickIn("Edit display type"));
  ASSERT_TRUE(clickIn("Television"));
  EXPECT_EQ(stored(PrefKey::overrideDisplayIsTV), Value(std::int64_t{1}));
  // The name field keeps any text, an empty one too.
  ASSERT_TRUE(clickIn("Edit raw display name"));
  EXPECT_EQ(control<platform::TextField>(pane(), "overrideDisplayName")->stringValue, "Twin");
  typeIn("overrideDisplayName", "");
  EXPECT_EQ(stored(PrefKey::overrideDisplayName), Value(std::string("")));
}

TEST_F(DisplaysOverrides, TheGlobalMarkAloneOffersSkip) {
  orvane::prefs().set("isOverrideSettingsRequireApply", true);
  orvane::refreshSettingsPanes();
  EXPECT_TRUE(bannerIs("red", "Skip"));
  ASSERT_TRUE(clickIn("Skip"));
  EXPECT_FALSE(orvane::prefs().objectExists("isOverrideSettingsRequireApply"));
  EXPECT_EQ(banner(), "");
}

// The apply runs in the background on macOS 11 and later: the prompt waits
// while the pane stays usable, but nothing in it changes the configuration.
TEST_F(DisplaysOverrides, ApplyInstallsTheCommittedSettingsAndTheBlueBannerStaysUntilDismissOrANewBoot) {
  enable();
  ASSERT_TRUE(clickIn("Add custom scaled resolutions"));
  addSize("2560", "1440");
  int prompts = 0;
  platform::sim::setCredentialResponder([&](const std::string&) {
    ++prompts;
    // While the prompt waits: the controls are disabled and their handlers do nothing.
    EXPECT_FALSE(clickIn("Apply Changes"));
    EXPECT_FALSE(control<platform::TextField>(pane(), "addManualResolutionWidth")->isEnabled);
    withAction("overrideAddResolution:")->performClick();
    withAction("applyOverrides:")->performClick();
    withAction("overrideTogglePreference:")->performClick();
    advance(5);
    return true;
  });
  ASSERT_TRUE(clickIn("Apply Changes"));
  // The time the prompt took has passed: the commit comes back after it.
  advance(0);
  advance(0);
  EXPECT_EQ(prompts, 1);
  EXPECT_FALSE(pending());
  EXPECT_FALSE(stored(PrefKey::overrideUndo_overrideManualResolutions));
  EXPECT_EQ(stored(PrefKey::isOverrideEnabled), Value(true));
  auto file = platform::dictionaryFromFile(kTwinFile);
  ASSERT_TRUE(file);
  const auto& sizes = *file->at("scale-resolutions").asArray();
  EXPECT_EQ(sizes.back(), Value(platform::Data{0, 0, 0x0A, 0, 0, 0, 0x05, 0xA0}));  // 2560 x 1440
  EXPECT_TRUE(bannerIs("blue", "Dismiss"));
  // "Activate Without Reboot" changes nothing; the banner stays on every rebuild.
  ASSERT_TRUE(clickIn("Activate Without Reboot"));
  orvane::refreshSettingsPanes();
  EXPECT_TRUE(bannerIs("blue", "Dismiss"));
  // A new edit turns it red; a new boot ID ends the blue one.
  ASSERT_TRUE(clickIn("Edit raw display name"));
  EXPECT_TRUE(bannerIs("red", "Undo"));
  ASSERT_TRUE(clickIn("Undo"));
  EXPECT_TRUE(bannerIs("blue", "Dismiss"));
  platform::sim::setBootTime(platform::BootTime{819500000, 0});
  orvane::refreshSettingsPanes();
  EXPECT_EQ(banner(), "");
}

TEST_F(DisplaysOverrides, DismissHidesTheBlueBannerUnlessTheBootTimeIsUnreadable) {
  for (bool readable : {true, false}) {
    SCOPED_TRACE(readable ? "boot time readable" : "boot time unreadable");
    if (!readable) platform::sim::setBootTime(std::nullopt);
    // Applied during this system start.
    orvane::prefs().set("overrideSettingsLastChangedBootID", orvane::DisplayOverrides::currentBootID());
    orvane::refreshSettingsPanes();
    ASSERT_TRUE(bannerIs("blue", "Dismiss"));
    ASSERT_TRUE(clickIn("Dismiss"));
    // Without a boot time the start is the distant past's, the very ID a dismissal stores.
    EXPECT_EQ(bannerIs("blue", "Dismiss"), !readable);
  }
}

TEST_F(DisplaysOverrides, ACancelledOrFailedApplyKeepsTheRedBanner) {
  enable();
  ASSERT_TRUE(clickIn("Add custom scaled resolutions"));
  platform::sim::queueCredentialAnswer(false);
  ASSERT_TRUE(clickIn("Apply Changes"));
  advance(0);
  EXPECT_TRUE(pending());
  EXPECT_TRUE(bannerIs("red", "Undo"));
  EXPECT_TRUE(loggedContains("Something did not work out while applying the display configuration"));
  EXPECT_FALSE(platform::dictionaryFromFile(kTwinFile));
  // Before macOS 11 the apply runs in line.
  platform::sim::setOperatingSystemVersion(10, 15, 0);
  platform::sim::queueCredentialAnswer(true);
  ASSERT_TRUE(clickIn("Apply Changes"));
  EXPECT_FALSE(pending());
  EXPECT_TRUE(bannerIs("blue", "Dismiss"));
}

// The custom EDID rows of the model, open and enabled.
class DisplaysCustomEDID : public DisplaysOverrides {
 protected:
  void SetUp() override {
    DisplaysOverrides::SetUp();
    store(PrefKey::isOverrideEnabled, true);
    store(PrefKey::isEDIDOverride, true);
    setDeviceValue(*twin1, PrefKey::showEDIDOverride, true);
    orvane::refreshSettingsPanes();
  }
  std::size_t alertCount() { return platform::sim::alertsShown().size(); }
  void paste(const std::optional<std::string>& text) {
    platform::Pasteboard::general().clearContents();
    if (text) platform::Pasteboard::general().setString(*text);
    ASSERT_TRUE(clickIn("Paste Base64 Data..."));
  }
  static std::string fileText(const std::string& macPath) {
    std::ifstream in(platform::hostPath(macPath), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(DisplaysCustomEDID, PastedTextMustBeCanonicalBase64) {
  struct Case {
    std::optional<std::string> pasted;
    std::optional<std::string> stored;  // none: refused with the alert, nothing stored
  };
  const Case cases[] = {
      {"AP//\n  ////  /wA=", "AP///////wA="},
      {"AP//-///wA=", std::nullopt},
      {"AP//_///wA=", std::nullopt},
      {"AP///////wB=", std::nullopt},
      {"AP///////w", std::nullopt},
      {std::nullopt, std::nullopt},
      {" \n\t ", ""},
  };
  const std::string secret = "hunter2-password";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted.value_or("(no text)"));
    orvane::prefs().remove("EDIDOverrideData" + kTwin);
    orvane::DisplayOverrides::commitPendingChanges(*twin1);
    const auto alerts = alertCount();
    if (!c.stored) platform::sim::queueAlertAnswer({});
    paste(c.pasted);
    EXPECT_EQ(stored(PrefKey::EDIDOverrideData), c.stored ? std::optional(Value(*c.stored)) : std::nullopt);
    EXPECT_EQ(pending(), c.stored.has_value());
    EXPECT_EQ(alertCount(), alerts + (c.stored ? 0 : 1));
    if (!c.stored) {
      EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, "Could not paste Base64 data");
    }
  }
  // Whatever was on the pasteboard stays out of the log.
  platform::sim::queueAlertAnswer({});
  markLog();
  paste(secret);
  EXPECT_TRUE(loggedContains("Clipboard data:"));
  for (auto& line : logged()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(DisplaysCustomEDID, UploadDeleteAndExportShareTheBytesOfTheModel) {
  // An empty file is accepted and shows as not uploaded.
  std::filesystem::create_directories(platform::hostPath("/Users/me"));
  std::ofstream(platform::hostPath("/Users/me/empty.bin"), std::ios::binary).flush();
  platform::sim::queuePanelAnswer({true, "/Users/me/empty.bin"});
  ASSERT_TRUE(clickIn("Upload EDID Binary..."));
  EXPECT_EQ(stored(PrefKey::EDIDOverrideData), Value(std::string("")));
  EXPECT_TRUE(pending());
  EXPECT_EQ(linesWith(rows(), "Custom EDID data not uploaded.").size(), 1u);
  // An unreadable file: the alert, nothing stored, nothing pending.
  orvane::prefs().remove("EDIDOverrideData" + kTwin);
  orvane::DisplayOverrides::commitPendingChanges(*twin1);
  platform::sim::queuePanelAnswer({true, "/Users/me/missing.bin"});
  platform::sim::queueAlertAnswer({});
  ASSERT_TRUE(clickIn("Upload EDID Binary..."));
  EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, "Unable to read the selected file!");
  EXPECT_FALSE(stored(PrefKey::EDIDOverrideData));
  EXPECT_FALSE(pending());

  // Bytes of any kind; the other display of the model shows them too.
  std::ofstream(platform::hostPath("/Users/me/edid.bin"), std::ios::binary) << std::string("\x00\xFF\xFF\x01", 4);
  platform::sim::queuePanelAnswer({true, "/Users/me/edid.bin"});
  ASSERT_TRUE(clickIn("Upload EDID Binary..."));
  EXPECT_EQ(stored(PrefKey::EDIDOverrideData), Value(std::string("AP//AQ==")));
  clickEntry("Twin (2)");
  setDeviceValue(*twin2, PrefKey::showEDIDOverride, true);
  orvane::refreshSettingsPanes();
  EXPECT_EQ(linesWith(rows(), "text \"AP//AQ==\"").size(), 1u);

  // Export writes the stored bytes; without data an empty file, still a success.
  platform::sim::queuePanelAnswer({true, "/Users/me/out.bin"});
  platform::sim::queueAlertAnswer({});
  ASSERT_TRUE(clickIn("Export Uploaded EDID..."));
  EXPECT_EQ(lastRecorded(platform::sim::panelsShown(), "the panels shown").nameFieldStringValue, "Twin (2)_EDID_override.bin");
  EXPECT_EQ(fileText("/Users/me/out.bin"), std::string("\x00\xFF\xFF\x01", 4));
  auto exportButton = control(pane(), "Export Uploaded EDID...");
  ASSERT_TRUE(clickIn("Delete Uploaded Data"));
  EXPECT_FALSE(stored(PrefKey::EDIDOverrideData));
  EXPECT_EQ(stored(PrefKey::isEDIDOverride), Value(true));
  platform::sim::queuePanelAnswer({true, "/Users/me/none.bin"});
  platform::sim::queueAlertAnswer({});
  exportButton->performClick();
  EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, "Export successful");
  EXPECT_EQ(fileText("/Users/me/none.bin"), "");
  // Data that no longer decodes: the alert before any panel.
  store(PrefKey::EDIDOverrideData, std::string("AP//-A=="));
  const auto panels = platform::sim::panelsShown().size();
  platform::sim::queueAlertAnswer({});
  exportButton->performClick();
  EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, "Unable to acquire the required data!");
  EXPECT_EQ(platform::sim::panelsShown().size(), panels);
  orvane::refreshSettingsPanes();
  EXPECT_EQ(linesWith(rows(), "There seems to be a problem with the uploaded EDID data.").size(), 1u);
}

// Nothing larger than an EDID can be (256 blocks of 128 bytes) is taken, from
// a file or from the pasteboard: the usual alert, nothing stored, nothing
// pending. A file the open panel reaches through a link out of the root is
// not read.
TEST_F(DisplaysCustomEDID, NothingLargerThanAnEDIDIsTaken) {
  std::filesystem::create_directories(platform::hostPath("/Users/me"));
  const platform::Data largest(256 * 128, 0xAB);
  platform::Data over = largest;
  over.push_back(0xCD);
  auto clear = [this] {
    orvane::prefs().remove("EDIDOverrideData" + kTwin);
    orvane::DisplayOverrides::commitPendingChanges(*twin1);
  };
  auto check = [&](const platform::Data& bytes, bool taken, const std::string& alert) {
    EXPECT_EQ(stored(PrefKey::EDIDOverrideData),
              taken ? std::optional(Value(platform::encodeBase64(bytes))) : std::nullopt);
    EXPECT_EQ(pending(), taken);
    if (!taken) {
      EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, alert);
    }
  };
  for (const auto& [bytes, taken] : {std::pair{largest, true}, std::pair{over, false}}) {
    SCOPED_TRACE(bytes.size());
    clear();
    std::ofstream(platform::hostPath("/Users/me/edid.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    platform::sim::queuePanelAnswer({true, "/Users/me/edid.bin"});
    if (!taken) platform::sim::queueAlertAnswer({});
    ASSERT_TRUE(clickIn("Upload EDID Binary..."));
    check(bytes, taken, "Unable to read the selected file!");

    // Pasted as lines of 76 letters.
    clear();
    const std::string text = platform::encodeBase64(bytes);
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += 76) lines += text.substr(at, 76) + "\r\n";
    if (!taken) platform::sim::queueAlertAnswer({});
    paste(lines);
    check(bytes, taken, "Could not paste Base64 data");
  }
  // A far longer text, and a file through a link that leads out of the root.
  clear();
  platform::sim::queueAlertAnswer({});
  paste(std::string(1'000'000, 'A'));
  check({}, false, "Could not paste Base64 data");
  orvane_test::TempDir outside;
  std::ofstream(outside.path() / "edid.bin") << "host";
  std::filesystem::create_symlink(std::filesystem::relative(outside.path() / "edid.bin", platform::hostPath("/Users/me")),
                                  platform::hostPath("/Users/me/link.bin"));
  platform::sim::queuePanelAnswer({true, "/Users/me/link.bin"});
  platform::sim::queueAlertAnswer({});
  ASSERT_TRUE(clickIn("Upload EDID Binary..."));
  check({}, false, "Unable to read the selected file!");
}

}  // namespace
}  // namespace orvane_test
