// The Displays pane's control settings section: which rows each kind of
// display gets (DDC working, off or failed; Apple; HDR), the DDC sections'
// labels, fields and their shown defaults, the per-controller identifiers,
// and the screensaver rows with stored values the handlers never wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "controls/ddc.h"
#include "displays_fixture.h"
#include "platform/sim/pictures.h"
#include "support/png_pixels.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::Value;

// The Norvik 27Q's settings suffix.
const std::string kNorvik = "@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-";

// Adds two views of the dumped grid: the control settings section with identifiers, tags and
// actions removed, and lookup of a labelled block of rows within it.
class DisplaysControls : public DisplaysPaneTest {
 protected:
  // The rows of the control settings section (after the second separator),
  // each without identifiers, tags and actions.
  std::vector<std::string> section() {
    // Rows are collected only while exactly two separator rows have been seen, so the section
    // starts after the second separator. A third separator is still pushed before the count moves
    // to 3, and every row after it is dropped.
    std::vector<std::string> all = rows(), out;
    int separators = 0;
    for (auto& row : all) {
      // The check comes before the increment so the second separator row itself stays out of the
      // section.
      if (separators == 2) out.push_back(brief(row));
      if (row == "\"\" | line") ++separators;
    }
    return out;
  }
  // Takes the row by value and returns the trimmed copy; the dumped row is left as it is.
  static std::string brief(std::string row) {
    // Each token begins with a space, so erasing from the token up to the next space removes the
    // token and its leading space. For example, `checkbox "x" id=k on` becomes `checkbox "x" on`.
    for (const char* token : {" id=", " tag=", " action="})
      for (auto at = row.find(token); at != std::string::npos; at = row.find(token)) {
        // The search starts one past the token's leading space, so it finds the space that ends
        // the value; with no such space the erase runs to the end of the row.
        const auto end = row.find(' ', at + 1);
        // After each erase the next search starts again from the beginning of the row, which also
        // catches a second copy of the same token.
        row.erase(at, end == std::string::npos ? std::string::npos : end - at);
      }
    return row;
  }
  // The row of the section labelled `label`, and the `n` rows after it.
  std::vector<std::string> rowsFrom(const std::string& label, std::size_t n, const char* file = __builtin_FILE(),
                                    int line = __builtin_LINE()) {
    // Matches the first row whose text starts with the quoted label, so "DDC Power:" cannot match
    // "DDC Backlight:".
    const auto all = section();
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].starts_with("\"" + label + "\"")) {
        // The label row plus `n` rows must fit, so `i + n` has to be a valid index. With `n` = 2
        // on a 10-row section, a label at index 8 fails and one at index 7 passes.
        if (i + n >= all.size()) lookupFailed(std::to_string(n) + " rows after \"" + label + "\"", "the section ends", file, line);
        // Returns `n + 1` rows: the label row and the `n` rows after it, for example 3 rows for
        // rowsFrom("DDC Mute:", 2).
        return {all.begin() + static_cast<std::ptrdiff_t>(i), all.begin() + static_cast<std::ptrdiff_t>(i + n + 1)};
      }
      // Continuation rows (empty label) are left out, so the failure message lists only the real
      // labels seen before the search gave up.
      if (!all[i].starts_with("\"\"")) labels.push_back(all[i].substr(0, all[i].find(" |")));
    }
    lookupFailed("row \"" + label + "\"", "the section's rows are labelled " + ::testing::PrintToString(labels), file,
                 line);
  }
};

// Each expected row uses the shape brief() leaves: quoted label, " | ", control kind with its
// text, then its state such as on, off or "disclosure closed".
const std::string kDDCHelp =
    "\"\" | text \"DDC allows for hardware backlight, display volume control and other features. Requires compatible "
    "external display and connection.\"";
const std::string kSoftware =
    "\"Video and audio control settings:\" | checkbox \"Enable software-based video adjustments\" on";
const std::string kSoftwareHelp =
    "\"\" | text \"Software control allows dimming even without hardware support provides various other video "
    "adjustments. Required for combined brightness and XDR/HDR upscaling.\"";
const std::string kCombined = "\"\" | checkbox \"Combined brightness\" on";
const std::string kCombinedHelp =
    "\"\" | text \"Combine hardware brightness control, software dimming and XDR/HDR upscaling into one unified "
    "brightness control.\"";
const std::string kDim = "\"\" | checkbox \"Dim display brightness on screensaver...\" off";
const std::string kDimHelp =
    "\"\" | text \"Screen brightness is changed to a desired level (when originally higher) upon screensaver start.\"";
const std::string kCalibration = "\"\" | button \"Show upscale peak calibration\" ; disclosure closed";
const std::string kAdvanced = "\"\" | button \"Show advanced control settings\" ; disclosure closed";
const std::string kHardware = "\"\" | checkbox \"Enable hardware brightness control\" on";
const std::string kHardwareHelp = "\"\" | text \"Let the application control display hardware backlight.\"";
const std::string kHDR = "\"\" | checkbox \"Allow DDC hardware brightness control in HDR mode\" off";
const std::string kHDRHelp =
    "\"\" | text \"Some displays do not support DDC brightness control in HDR mode. Enabling this for compatible "
    "displays allows brightness control while preserving unclipped HDR content.\"";

// Checks the Norvik 27Q's rows with every disclosure closed, then with hardware brightness off,
// then with DDC off.
TEST_F(DisplaysControls, ADDCDisplayWithItsSectionsClosedOffAndWithHDR) {
  open();
  clickEntry("Norvik 27Q");
  // The order here is the order the grid shows the rows in.
  const std::vector<std::string> working = {
      "\"Hardware control:\" | checkbox \"Enable DDC control\" on",
      kDDCHelp,
      "\"\" | button \"Show DDC communication settings\" ; disclosure closed",
      "\"\" | button \"Show DDC control settings\" ; disclosure closed",
      "\"\" | button \"Show DDC input source settings\" ; disclosure closed",
      "\"\" | button \"Show DDC audio settings\" ; disclosure closed",
      kHardware,
      kHardwareHelp,
      kHDR,  // the Norvik 27Q has HDR
      kHDRHelp,
      kSoftware,
      kSoftwareHelp,
      kCombined,
      kCombinedHelp,
      kDim,
      kDimHelp,
      kCalibration,
      kAdvanced,
  };
  EXPECT_EQ(section(), working);

  // Without hardware brightness the HDR row goes, and so does combined brightness.
  ASSERT_TRUE(clickIn("Enable hardware brightness control"));
  // The four erased rows all come after index 6, so the hardware checkbox keeps index 6 and is the
  // only row that changes in place.
  auto expected = working;
  std::erase(expected, kHDR);
  std::erase(expected, kHDRHelp);
  std::erase(expected, kCombined);
  std::erase(expected, kCombinedHelp);
  expected[6] = "\"\" | checkbox \"Enable hardware brightness control\" off";
  EXPECT_EQ(section(), expected);
  // Switched back on so the DDC-off step starts from the first layout and not from the
  // hardware-off one.
  ASSERT_TRUE(clickIn("Enable hardware brightness control"));

  // DDC off: the controllers are set up again without DDC.
  ASSERT_TRUE(clickIn("Enable DDC control"));
  // Turning DDC off is recorded as the display's disableDDC preference being true.
  EXPECT_TRUE(displayNamed("Norvik 27Q")->prefsBool(PrefKey::disableDDC));
  // With DDC off, the DDC disclosures, the hardware rows and combined brightness all go; only the
  // DDC checkbox and its help stay ahead of the software rows.
  EXPECT_EQ(section(), (std::vector<std::string>{"\"Hardware control:\" | checkbox \"Enable DDC control\" off", kDDCHelp,
                                                 kSoftware, kSoftwareHelp, kDim, kDimHelp, kCalibration, kAdvanced}));
}

TEST_F(DisplaysControls, ADisplayWhoseDDCFailedAndAnAppleDisplay) {
  // No I2C bus of the Mac offers a reply transaction, so no DDC connection comes up.
  const std::string noReplies = R"(, "registry": {"transactionTypes": []})";
  // An empty uuid makes monitor() write "uuid": null. Both displays get the no-reply registry, so
  // the Apple display's rows cannot come from a working DDC link.
  openWith("[" + monitor(3, "Plain", "", noReplies) + "," +
           monitor(2, "Studio", "",
                   noReplies + R"(, "kind": "appleExternal", "vendor": "0x610", "nativeBrightness": {"value": 0.8})") +
           "]");
  clickEntry("Plain");
  // A display whose DDC failed keeps its DDC checkbox on, and a warning row takes the place of the
  // DDC disclosures and hardware rows.
  EXPECT_EQ(section(),
            (std::vector<std::string>{"\"Hardware control:\" | checkbox \"Enable DDC control\" on", kDDCHelp,
                                      "\"\" | text \"⚠️ Unable to enable DDC due to display or connection issues.\"",
                                      kSoftware, kSoftwareHelp, kDim, kDimHelp, kCalibration, kAdvanced}));

  clickEntry("Studio");
  // The Apple display has no DDC rows at all, yet it still gets combined brightness.
  EXPECT_EQ(section(),
            (std::vector<std::string>{
                "\"Hardware control:\" | checkbox \"Enable brightness control (Apple hardware)\" on", kHardwareHelp,
                kSoftware, kSoftwareHelp, kCombined, kCombinedHelp, kDim, kDimHelp, kCalibration, kAdvanced}));
  // An Apple display may be treated as a generic one.
  ASSERT_TRUE(clickIn("Show advanced control settings"));
  const auto advanced = section();
  // The generic-display option is looked for anywhere in the section, because opening the advanced
  // settings adds rows that this test does not list.
  EXPECT_NE(std::find(advanced.begin(), advanced.end(),
                      "\"\" | checkbox \"Treat as generic third-party (non-Apple) display\" off"),
            advanced.end());
}

TEST_F(DisplaysControls, EachDDCControlHasItsLabelFieldsAndDefaultCode) {
  open();
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("Show DDC control settings"));
  const auto all = section();
  struct Case {
    const char* label;
    const char* code;
  };
  // The codes are the text the code fields show by default. Power and Backlight are expected to
  // show the same code.
  const Case cases[] = {
      {"DDC Brightness:", "10"},   {"DDC Contrast:", "12"},         {"DDC Volume:", "62"},
      {"DDC Mute:", "8d"},         {"DDC Red Gain:", "16"},         {"DDC Green Gain:", "18"},
      {"DDC Blue Gain:", "1a"},    {"DDC Red Black Level:", "6c"},  {"DDC Green Black Level:", "6e"},
      {"DDC Blue Black Level:", "70"}, {"DDC Factory Reset:", "04"}, {"DDC Input Source:", "60"},
      {"DDC Power:", "d6"},        {"DDC Backlight:", "d6"},
  };
  std::vector<std::string> labels;
  // The label is the text between the row's first two quotes, for example `DDC Mute:`.
  for (auto& row : all)
    if (row.starts_with("\"DDC ")) labels.push_back(row.substr(1, row.find('"', 1) - 1));
  std::vector<std::string> expectedLabels;
  for (auto& c : cases) expectedLabels.push_back(c.label);
  // Compares the order as well as the set, so a block that moves or repeats fails here.
  EXPECT_EQ(labels, expectedLabels);
  const std::string codeRow = "\"\" | text \"Override control code with\" ; field \"";
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A gain or black level: supported, range, skew, inversion, neutral value, code.
    const auto block = rowsFrom(c.label, 5);
    ASSERT_GE(block.size(), 2u);
    EXPECT_EQ(block[0], "\"" + std::string(c.label) + "\" | checkbox \"Supported by the display\" on");
    // The first code row after the label belongs to the block itself, because each block's code
    // row comes before the next block's label.
    const auto code = std::find_if(block.begin() + 1, block.end(), [&](auto& r) { return r.starts_with(codeRow); });
    ASSERT_NE(code, block.end());
    EXPECT_EQ(*code, codeRow + c.code + "\" ; text \" (comma delimited hex values)\"");
  }
  // The blocks that are not value ranges.
  EXPECT_EQ(rowsFrom("DDC Mute:", 2),
            (std::vector<std::string>{"\"DDC Mute:\" | checkbox \"Supported by the display\" on",
                                      "\"\" | text \"ON value is\" ; field \"1\" ; text \", OFF value is\" ; field \"2\" ; "
                                      "text \" (default is 1 and 2)\"",
                                      codeRow + "8d\" ; text \" (comma delimited hex values)\""}));
  // These blocks have one row after the label, and that row is the code row.
  EXPECT_EQ(rowsFrom("DDC Factory Reset:", 1)[1], codeRow + "04\" ; text \" (comma delimited hex values)\"");
  EXPECT_EQ(rowsFrom("DDC Input Source:", 1)[1], codeRow + "60\" ; text \" (comma delimited hex values)\"");
  EXPECT_EQ(rowsFrom("DDC Power:", 2),
            (std::vector<std::string>{"\"DDC Power:\" | checkbox \"Supported by the display\" on",
                                      "\"\" | text \"OFF value is\" ; field \"5\" ; text \" (default is 5)\"",
                                      codeRow + "d6\" ; text \" (comma delimited hex values)\""}));
  // The backlight block has an on/off value pair and a wait time before its code row.
  EXPECT_EQ(rowsFrom("DDC Backlight:", 2)[1],
            "\"\" | text \"ON value is\" ; field \"1\" ; text \", OFF value is\" ; field \"4\" ; text \" (default is 1 and 4)\"");
  EXPECT_EQ(rowsFrom("DDC Backlight:", 2)[2],
            "\"\" | text \"Wait\" ; field \"2000\" ; text \"  milliseconds between backlight state change operations\"");
  // Checks the full value-range block: supported, range, skew slider at 0, inversion off, neutral
  // value 100, then the code.
  EXPECT_EQ(rowsFrom("DDC Volume:", 5),
            (std::vector<std::string>{
                "\"DDC Volume:\" | checkbox \"Supported by the display\" on",
                "\"\" | text \"Use DDC value range\" ; field \"0\" ; text \"-\" ; field \"100\" ; text \" (low - high, "
                "default is 0-100)\"",
                "\"\" | text \"DDC mapping skew (gamma):\" ; slider 0",
                "\"\" | checkbox \"Invert value scale\" off",
                "\"\" | text \"Default/neutral scale value is\" ; field \"100\" ; text \" %\"",
                codeRow + "62\" ; text \" (comma delimited hex values)\""}));

  // A per-controller field carries the whole key; a stored value and a stored code list show.
  const std::string low = "ddcControlLowValue@2:volume-Quillet.DDC" + kNorvik + "-";
  // Looked up by its full key, so the field's identifier has to be the whole preference key and
  // not just the control name.
  auto field = control<platform::TextField>(pane(), low);
  ASSERT_TRUE(field);
  // The field's tag identifies the display it belongs to.
  EXPECT_EQ(field->tag, displayNamed("Norvik 27Q")->tagNumber);
  orvane::prefs().set(low, Value(std::int64_t{7}));
  orvane::prefs().set("ddcControlCodeList@2:volume-Quillet.DDC" + kNorvik + "-", Value(std::string("62, e0")));
  orvane::prefs().set("ddcControlCodeList@2:mute-Quillet.DDC" + kNorvik + "-", Value(std::int64_t{8}));
  // The pane is rebuilt so the stored values are read again; fields that are already built are not
  // refreshed by setting preferences.
  pane().rebuildPane();
  EXPECT_EQ(control<platform::TextField>(pane(), low)->stringValue, "7");
  EXPECT_EQ(rowsFrom("DDC Volume:", 5)[5], codeRow + "62, e0\" ; text \" (comma delimited hex values)\"");
  // An integer stored as a code list shows an empty field: only a string is shown as the list.
  EXPECT_EQ(rowsFrom("DDC Mute:", 2)[2], codeRow + "\" ; text \" (comma delimited hex values)\"");  // not a text
}

TEST_F(DisplaysControls, UnsupportedControlsCloseTheirSectionsAndKeepTheirRows) {
  open();
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("Show DDC control settings"));
  const std::string unavailable = "ddcControlIsUnavailable@2:volume-Quillet.DDC" + kNorvik + "-";
  // Clicking by the preference key toggles the volume's support checkbox; the key then reads true.
  ASSERT_TRUE(clickIn(unavailable));
  EXPECT_TRUE(orvane::prefs().boolForKey(unavailable));
  EXPECT_EQ(rowsFrom("DDC Volume:", 1)[0], "\"DDC Volume:\" | checkbox \"Supported by the display\" off");
  // With the control unsupported, the range row is still present right after the label row.
  EXPECT_EQ(rowsFrom("DDC Volume:", 1)[1].rfind("\"\" | text \"Use DDC value range\"", 0), 0u);
  // Without volume there are no audio settings.
  const auto all = section();
  // Unsupported volume removes the audio disclosure entirely, not just its contents.
  EXPECT_EQ(std::count(all.begin(), all.end(), "\"\" | button \"Show DDC audio settings\" ; disclosure closed"), 0);
}

TEST_F(DisplaysControls, DimmingOnScreensaverShowsItsLevelAndHidesTheBacklightOption) {
  open();
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("Show advanced control settings"));
  // This backlight option appears only once the advanced settings are open and only while
  // screensaver dimming is off.
  const std::string backlight = "\"\" | checkbox \"Turn off (non-main) display backlight on screen saver\" off";
  auto shown = section();
  EXPECT_NE(std::find(shown.begin(), shown.end(), backlight), shown.end());

  ASSERT_TRUE(clickIn("Dim display brightness on screensaver..."));
  const std::string longHelp =
      "\"\" | text \"Screen brightness is changed to a desired level (when originally higher) upon screensaver start. "
      "When the display is set as main the lower limit is 30% for combined or software brightness, 10% for Apple "
      "hardware brightness, 0% for DDC hardware brightness.\"";
  auto level = [&](const std::string& percent) {
    return "\"\" | text \"... to\" ; field \"" + percent + "\" ; text \"% in terms of the actual brightness method\"";
  };
  shown = section();
  auto dim = std::find(shown.begin(), shown.end(), "\"\" | checkbox \"Dim display brightness on screensaver...\" on");
  ASSERT_NE(dim, shown.end());
  // Makes sure two rows follow the dim checkbox before dim[1] and dim[2] are read.
  ASSERT_LT(dim + 2, shown.end());
  // With nothing stored, the level field shows 50.
  EXPECT_EQ(dim[1], level("50"));
  EXPECT_EQ(dim[2], longHelp);
  EXPECT_EQ(std::find(shown.begin(), shown.end(), backlight), shown.end());

  // Stored values no handler writes: not finite, or beyond the integer range times 100.
  const std::string key = "dimBrightnessOnScreenSaverTo" + kNorvik;
  struct Case {
    Value stored;
    const char* shows;
  };
  // Stored numbers show as percent: 1.5 shows 150. NaN and both infinities fall back to the
  // default 50, ±1e30 clamp to the 64-bit integer limits, and a string shows 0. In double
  // arithmetic 0.29 × 100 is just below 29, so the expected "29" means the product is rounded, not
  // truncated (truncating would give 28).
  const Case cases[] = {
      {Value(std::nan("")), "50"},
      {Value(std::numeric_limits<double>::infinity()), "50"},
      {Value(-std::numeric_limits<double>::infinity()), "50"},
      {Value(1e30), "9223372036854775807"},
      {Value(-1e30), "-9223372036854775808"},
      {Value(1.5), "150"},
      {Value(0.29), "29"},
      {Value(std::string("dim")), "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    orvane::prefs().set(key, c.stored);
    // Rebuilt for each case so the field reflects that case's stored value.
    pane().rebuildPane();
    auto field = control<platform::TextField>(pane(), "dimBrightnessOnScreenSaverTo");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->stringValue, c.shows);
  }
}

TEST_F(DisplaysControls, TimingFieldsShowStoredValuesOrTheirDefaults) {
  open();
  clickEntry("Norvik 27Q");
  ASSERT_TRUE(clickIn("Show DDC communication settings"));
  // Seven rows after the startup label cover the three radios with their help texts and the three
  // timing rows, all showing their defaults.
  EXPECT_EQ(rowsFrom("DDC values on startup:", 7),
            (std::vector<std::string>{
                "\"DDC values on startup:\" | radio \"Assume last used or default values are valid (recommended)\" on",
                "\"\" | radio \"Write last used values to display\" off",
                "\"\" | text \"Hold SHIFT during app startup to engage safe mode and prevent writing saved value. With "
                "combined control enabled, DDC brightness might be reapplied even when unselected.\"",
                "\"\" | radio \"Read values from display\" off",
                "\"\" | text \"DDC read is not universally supported by otherwise DDC capable displays.\"",
                "\"DDC communication:\" | text \"Send commands\" ; field \"2\" ; text \" time(s), with a delay of \" ; "
                "field \"10\" ; text \"  milliseconds\"",
                "\"\" | text \"Try again on failure\" ; field \"4\" ; text \" more times after waiting for\" ; field "
                "\"5\" ; text \"  milliseconds\"",
                "\"\" | text \"Wait\" ; field \"10\" ; text \"  milliseconds for the display's response on read\""}));
  // The radio of value 2 carries it from bit 24; a typed timing is stored and shown.
  ASSERT_TRUE(clickIn("Write last used values to display"));
  // The stored restore mode after the click is 2.
  EXPECT_EQ(displayNamed("Norvik 27Q")->prefsInteger(PrefKey::ddcRestoreMode), 2);
  // typeIn commits the field with Return; the value is stored and then shown again as typed.
  typeIn("ddcReadSleepMilliseconds", "40");
  EXPECT_EQ(displayNamed("Norvik 27Q")->prefsInteger(PrefKey::ddcReadSleepMilliseconds), 40);
  EXPECT_EQ(control<platform::TextField>(pane(), "ddcReadSleepMilliseconds")->stringValue, "40");
  // The text between two fields is centred, the others are not.
  auto between = controlNamed(pane().view(), "ddcWriteNumOfCycles")->superview()->subviews();
  ASSERT_EQ(between.size(), 5u);
  auto text = [&](std::size_t i) { return viewAs<platform::TextField>(between[i], "text " + std::to_string(i)); };
  EXPECT_EQ(text(2)->alignment, platform::TextAlignment::center);
  EXPECT_NE(text(0)->alignment, platform::TextAlignment::center);
  EXPECT_NE(text(4)->alignment, platform::TextAlignment::center);
}

TEST_F(DisplaysControls, APictureOfThePaneWithEverySectionOpenShowsItsWholeDocument) {
  open();
  clickEntry("Norvik 27Q");
  // Every disclosure of the pane is opened, eight in all, which later checks use as the box count.
  for (const char* section :
       {"Show display information", "Show additional settings", "Show DDC communication settings",
        "Show DDC control settings", "Show DDC input source settings", "Show DDC audio settings",
        "Show upscale peak calibration", "Show advanced control settings"})
    ASSERT_TRUE(clickIn(section)) << section;
  // Also turns on custom input sources, which adds rows to the input source section.
  ASSERT_TRUE(clickIn("ddcUseCustomInputSources@2:hardwareInputSource-Quillet.DDC" + kNorvik + "-"));
  const auto& window = *required(pane().view()->window(), "window of the pane");
  const double document = pane().scrolledView->frame().size.height;
  const double visible = pane().scrollerView->contentView()->frame().size.height;
  // The document must be taller than the visible area, otherwise the height check below could not
  // show that the picture goes past the window.
  ASSERT_GT(document, visible);
  const auto path = (home() / "displays.png").string();
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::writeWindowPicture(window, path)));
  Png picture(path);
  ASSERT_TRUE(picture.valid());
  EXPECT_EQ(picture.width(), static_cast<int>(window.frame().size.width));
  // The picture is the window plus the part of the document that is scrolled out of view, so its
  // height is the window's height plus (document − visible).
  EXPECT_EQ(picture.height(), static_cast<int>(window.frame().size.height + document - visible));
  // Each section's box is drawn behind its own rows: from its open disclosure row to its closing row.
  const auto dumped = lines();
  // Dump row lines are kept in order; each one's position equals its row number, as the check on
  // grid[last] expects.
  std::vector<std::string> grid;
  for (auto& line : dumped)
    if (line.starts_with("row ")) grid.push_back(line);
  std::size_t boxes = 0;
  for (auto& line : dumped) {
    if (!line.starts_with("box rows ")) continue;
    ++boxes;
    // A line such as "box rows 12-20" gives first = 12 and last = 20: stoul stops at the '-', and
    // the second parse starts just after it.
    const auto first = std::stoul(line.substr(9));
    const auto last = std::stoul(line.substr(line.find('-') + 1));
    // Guards the indexing below; a box that ends past the grid fails here instead of reading out
    // of range.
    ASSERT_LT(last, grid.size()) << line;
    EXPECT_NE(grid[first].find("disclosure open"), std::string::npos) << line;
    // A box's last row must be an empty row with no label and no controls.
    EXPECT_EQ(grid[last], "row " + std::to_string(last) + " \"\" |") << line;
  }
  // One box per opened section, so eight in total.
  EXPECT_EQ(boxes, 8u);
}

}  // namespace
}  // namespace orvane_test
