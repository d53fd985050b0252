// EDID in the Displays pane: retrieval and its outcomes, the data rows in the
// chosen view with their line counts, and the export with its save panel,
// its four outcomes and the bytes written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "displays_fixture.h"
#include "platform/core/paths.h"
#include "platform/sim/files.h"
#include "platform/sim/monitor.h"
#include "platform/widgets/grid_view.h"
#include "support/recorded.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;

// The Norvik 27Q's EDID as the machine description gives it.
const std::string kNorvikEDID =
    "00FFFFFFFFFFFF003A562741315A32300C200104B53C227826EE91A3544C99260F5054000000010101010101010101010101010101014DD000"
    "A0F0703E803020350055502100001E000000FC004E6F7276696B203237510A2020000000FF004E323751303333310A20202020000000FD00"
    "183C1E8C37000A20202020202000CA";
const std::string kNorvikBase64 =
    "AP///////wA6VidBMVoyMAwgAQS1PCJ4Ju6Ro1RMmSYPUFQAAAABAQEBAQEBAQEBAQEBAQEBTdAAoPBwPoAwIDUAVVAhAAAeAAAA/ABOb3J2aWsg"
    "MjdRCiAgAAAA/wBOMjdRMDMzMQogICAgAAAA/QAYPB6MNwAKICAgICAgAMo=";

platform::Data bytesOf(const std::string& hex) {
  platform::Data out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

class DisplaysEDID : public DisplaysPaneTest {
 protected:
  // Opens the Norvik 27Q's EDID tools.
  void openTools() {
    open();
    clickEntry("Norvik 27Q");
    ASSERT_TRUE(clickIn("showDisplayEDIDInfo"));
  }
  void retrieve() { ASSERT_TRUE(clickIn("Retrieve EDID Data")); }
  // The text and the height of the grid row labelled `label`.
  std::pair<std::string, double> row(const std::string& label, const char* file = __builtin_FILE(),
                                     int line = __builtin_LINE()) {
    auto& grid = *pane().gridView;
    const auto r = gridRowLabelled(grid, label, file, line);
    auto text = gridCellAs<platform::TextField>(grid, 1, r, file, line);
    return {text->stringValue, grid.row(r)->height.value_or(-1)};
  }
  std::vector<platform::sim::AlertRecord> alertsSince(std::size_t from) {
    auto all = platform::sim::alertsShown();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  static std::optional<platform::Data> fileBytes(const std::string& macPath) {
    std::ifstream in(platform::hostPath(macPath), std::ios::binary);
    if (!in) return std::nullopt;
    return platform::Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(DisplaysEDID, RetrievedBytesShowInTheViewChosenForEveryDisplay) {
  openTools();
  EXPECT_EQ(row("EDID data:").first, "EDID retrieval not attempted yet.");
  retrieve();
  // Base64 has no line breaks: ceil(172 / 81) = 3 monospaced lines of 13 points.
  EXPECT_EQ(row("EDID data:"), std::make_pair(kNorvikBase64, 39.0));
  struct Case {
    const char* choice;
    std::string start;
    double height;
  };
  const Case cases[] = {
      {"Show data as hexadecimal numbers", "00 FF FF FF FF FF FF 00 3A 56 27 41 31 5A 32 30\n0C 20", 8 * 13},
      {"Show data as C style array", "{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x3A, 0x56, 0x27, 0x41, \n",
       11 * 13},
      {"Show data in HEX editor style",
       "     00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F  \n     -----------  -----------  -----------  "
       "-----------\n00 | 00 FF FF FF  FF FF FF 00  3A 56 27 41",
       12 * 13},
      {"Show length only", "EDID data is available - 128 bytes", 13},
      {"Show data as Base64 encoded string", kNorvikBase64, 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    auto popUp = control<platform::PopUpButton>(pane(), "displayEDIDFormat");
    ASSERT_TRUE(popUp);
    ASSERT_TRUE(platform::sim::choose(*popUp, c.choice));
    const auto [text, height] = row("EDID data:");
    EXPECT_EQ(text.substr(0, c.start.size()), c.start);
    EXPECT_EQ(height, c.height);
  }
  // The view is one setting of the app; a stored value without a view shows
  // Base64 and leaves the pop-up without a selection.
  orvane::prefs().set(orvane::prefsKey(PrefKey::displayEDIDFormat), std::int64_t{5});
  orvane::refreshSettingsPanes();
  EXPECT_EQ(row("EDID data:").first, kNorvikBase64);
  EXPECT_EQ(control<platform::PopUpButton>(pane(), "displayEDIDFormat")->indexOfSelectedItem(), -1);
}

TEST_F(DisplaysEDID, AFailedReadSaysSoAndOffersNoExport) {
  openTools();
  ASSERT_TRUE(clickIn("I2C communication (for debugging only)"));
  auto norvik = displayNamed("Norvik 27Q");
  ASSERT_TRUE(platform::sim::vanishMonitor(norvik->identifier));
  retrieve();
  EXPECT_EQ(row("EDID data:").first, "EDID data retrieval failed.");
  EXPECT_FALSE(has("Export EDID Binary..."));
  // Back on the bus, a read of a given length over I2C gives exactly those bytes.
  ASSERT_TRUE(platform::sim::returnMonitor(norvik->identifier));
  typeIn("displayEDIDLength", "8");
  retrieve();
  EXPECT_EQ(row("EDID data:").first, "AP///////wA=");
}

TEST_F(DisplaysEDID, ExportWritesTheBytesWhereThePersonSaysAndReportsEachOutcome) {
  openTools();
  retrieve();
  auto norvik = displayNamed("Norvik 27Q");
  setDeviceValue(*norvik, PrefKey::customDisplayedName, std::string("Desk"));
  orvane::refreshSettingsPanes();
  const std::string path = "/Users/Shared/EDIDs/norvik.bin";
  struct Case {
    const char* name;
    bool ok;           // the panel's OK (else Cancel)
    const char* path;  // the path it answers with; none when null
    platform::sim::FileFaults faults;
    std::optional<std::string> message;  // none: no alert
    std::string information;
    bool written;
  };
  const Case cases[] = {
      {"cancel", false, nullptr, {}, std::nullopt, "", false},
      {"no path", true, nullptr, {}, "Unable to create the export file!", "Incorrect path selected", false},
      {"empty path", true, "", {}, "Unable to create the export file!", "Incorrect path selected", false},
      {"write fails", true, path.c_str(), {.failWrites = true}, "Unable to create the export file!",
       "An error occured during the operation.", false},
      {"rename fails", true, path.c_str(), {.failRenames = true}, "Unable to create the export file!",
       "An error occured during the operation.", false},
      {"written", true, path.c_str(), {}, "Export successful",
       "The EDID data file was created in the selected folder.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::sim::setFileFaults(c.faults);
    platform::sim::queuePanelAnswer({c.ok, c.path ? std::optional<std::string>(c.path) : std::nullopt});
    if (c.message) platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(0));
    const auto alertsBefore = platform::sim::alertsShown().size();
    ASSERT_TRUE(clickIn("Export EDID Binary..."));
    const auto panel = lastRecorded(platform::sim::panelsShown(), "the panels shown");
    EXPECT_EQ(panel.kind, "savePanel");
    EXPECT_EQ(panel.title, "Select export location!");
    EXPECT_EQ(panel.nameFieldStringValue, "Norvik 27Q_EDID.bin");
    EXPECT_EQ(panel.nameFieldLabel, "EDID file name");
    EXPECT_TRUE(panel.canCreateDirectories);
    const auto alerts = alertsSince(alertsBefore);
    ASSERT_EQ(alerts.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(alerts[0].messageText, *c.message);
      EXPECT_EQ(alerts[0].informativeText, c.information);
      EXPECT_EQ(alerts[0].style, c.written ? platform::AlertStyle::informational : platform::AlertStyle::critical);
    }
    EXPECT_EQ(fileBytes(path).has_value(), c.written);
    // An atomic write leaves no temporary file behind.
    EXPECT_FALSE(std::filesystem::exists(platform::hostPath(path + ".orvane-write")));
  }
  EXPECT_EQ(fileBytes(path), bytesOf(kNorvikEDID));
  // A later write that fails at its last step leaves the earlier file whole.
  platform::sim::setFileFaults({.failRenames = true});
  platform::sim::queuePanelAnswer({true, path});
  platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(0));
  ASSERT_TRUE(clickIn("Export EDID Binary..."));
  EXPECT_EQ(fileBytes(path), bytesOf(kNorvikEDID));
}

// A path that climbs above the simulated root lands inside it, and a folder
// that is a link leading out of the root is a failed write: nothing is written
// on the host outside the run's home.
TEST_F(DisplaysEDID, AnExportNeverLeavesTheSimulatedRoot) {
  openTools();
  retrieve();
  orvane_test::TempDir outside;
  std::filesystem::create_directories(platform::hostPath("/Users/me"));
  std::filesystem::create_directory_symlink(std::filesystem::relative(outside.path(), platform::hostPath("/Users/me")),
                                            platform::hostPath("/Users/me/out"));
  const struct {
    std::string path;
    std::string information;
    std::string landsAt;  // where the bytes are under the root, if anywhere
  } cases[] = {
      {"/../../../.." + outside.path().string() + "/x.bin", "The EDID data file was created in the selected folder.",
       outside.path().string() + "/x.bin"},
      {"/Users/me/out/new/y.bin", "An error occured during the operation.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::sim::queuePanelAnswer({true, c.path});
    platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(0));
    ASSERT_TRUE(clickIn("Export EDID Binary..."));
    EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").informativeText, c.information);
    if (!c.landsAt.empty()) {
      EXPECT_EQ(fileBytes(c.landsAt), bytesOf(kNorvikEDID));
    }
    EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  }
}

// An export to a link that names a file not there yet writes that file, as
// a file, making only the folders on the way; the link stays a link.
TEST_F(DisplaysEDID, AnExportThroughALinkToANewFileWritesThatFile) {
  openTools();
  retrieve();
  std::filesystem::create_directories(platform::hostPath("/Users/Shared"));
  const struct {
    const char* link;
    const char* target;  // relative to the link's folder
    const char* landsAt;
  } cases[] = {
      {"/Users/Shared/link.bin", "new.bin", "/Users/Shared/new.bin"},
      {"/Users/Shared/deeper.bin", "made/on/the/way.bin", "/Users/Shared/made/on/the/way.bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    std::filesystem::create_symlink(c.target, platform::hostPath(c.link));
    platform::sim::queuePanelAnswer({true, std::string(c.link)});
    platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(0));
    ASSERT_TRUE(clickIn("Export EDID Binary..."));
    EXPECT_EQ(lastRecorded(platform::sim::alertsShown(), "the alerts shown").messageText, "Export successful");
    EXPECT_TRUE(std::filesystem::is_regular_file(platform::hostPath(c.landsAt)));
    EXPECT_EQ(fileBytes(c.landsAt), bytesOf(kNorvikEDID));
    EXPECT_TRUE(std::filesystem::is_symlink(platform::hostPath(c.link)));
  }
}

TEST_F(DisplaysEDID, ExportWithoutDataAlertsBeforeAnyPanel) {
  openTools();
  retrieve();
  // The export button of this build, clicked after a read over I2C has failed
  // and taken the data away.
  auto stale = control(pane(), "Export EDID Binary...");
  ASSERT_TRUE(stale);
  ASSERT_TRUE(clickIn("I2C communication (for debugging only)"));
  ASSERT_TRUE(platform::sim::vanishMonitor(displayNamed("Norvik 27Q")->identifier));
  retrieve();
  const auto panelsBefore = platform::sim::panelsShown().size();
  platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(0));
  stale->performClick();
  EXPECT_EQ(platform::sim::panelsShown().size(), panelsBefore);
  const auto alert = lastRecorded(platform::sim::alertsShown(), "the alerts shown");
  EXPECT_EQ(alert.messageText, "Unable to acquire the required data!");
  EXPECT_EQ(alert.informativeText, "");
  EXPECT_EQ(alert.style, platform::AlertStyle::critical);
}

}  // namespace
}  // namespace orvane_test
