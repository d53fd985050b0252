// A run that ends while an alert or a panel of the app is open (`quit` typed
// to it, or the input ending) answers it with no button: the console says it
// closed unanswered, the app takes none of its actions, and the next run on
// the same home finds the monitors, the dummies, the settings and the files as
// they were.
#include <functional>

#include "console_fixture.h"
#include "platform/sim/i2c_trace.h"
#include "platform/sim/monitor.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"

namespace orvane_test {
namespace {

using EndingWithAQuestionOpen = ConsoleTest;

// The 27" (display 2, "Norvik 27Q") as the settings and the dummy association name it.
const std::string k27 = "@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-";
// A preset 16:9 dummy, connected; the app tags it 5.
const std::string kConnectedDummy = "wait 1.1\naction createDummy: 10\nanswer 1\n";
const std::string kAssociatedDummy = kConnectedDummy + "action associateDummy: 5 " + k27 + "\n";
// The 27"'s EDID, read into the Displays pane, ready to export.
const std::string kEDIDRead =
    "wait 1.1\nsettings Displays\npress \"Norvik 27Q\"\n"
    "press \"Retrieve display EDID (Extended Display Identification Data)\"\npress \"Retrieve EDID Data\"\n";

struct OpenQuestion {
  std::string name;     // as the console names it: alert "TEXT", savePanel "TITLE"
  std::string opening;  // the lines that leave it open
  // The next run's lines on the same home, and parts of the lines it prints,
  // in order, that show the action not taken (none: the effect does not
  // outlast the run, or the question has no action).
  std::string readBack;
  std::vector<std::string> kept;
  // What the Mac the run left shows of an action that does not outlast it;
  // true when the action was not taken.
  std::function<bool()> untouchedNow = nullptr;
};

// Whether every part is found, in order, each in a later line than the one before.
::testing::AssertionResult inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  auto line = lines.begin();
  for (const auto& part : parts) {
    line = std::find_if(line, lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    if (line == lines.end()) return ::testing::AssertionFailure() << "no line with \"" << part << "\" (in order)";
    ++line;
  }
  return ::testing::AssertionSuccess();
}

std::vector<OpenQuestion> everyOpenQuestion() {
  // The 27" was sent no power mode but on (1): its backlight goes off with 4,
  // its power with 5. The bus keeps what was sent after the termination pass
  // switched the backlight back on.
  const auto powerKept = [] {
    for (const auto& entry : platform::sim::i2cTraceOf(2))
      if (entry.note.starts_with("set 0xD6 = ") && entry.note != "set 0xD6 = 1") return false;
    return platform::sim::monitorPoweredOn(2);
  };
  return {
      // The monitor's menu: its DDC commands.
      {"alert \"Display Factory Reset\"",
       "wait 1.1\nmonitor 2 set 0x12 30\nslide 2 volume 0.2\nwait 1\naction ddcFactoryReset: 2\n",
       "monitor 2\ndefaults volume-\n",
       {"vcp 0x10 current=70 ", "vcp 0x12 current=30 ", "volume-Quillet.DDC" + k27 + " = 0.2"}},
      {"alert \"Reset stored DDC values as well?\"",
       "wait 1.1\nslide 2 volume 0.2\nwait 1\naction ddcFactoryReset: 2\nanswer 1\n",
       "defaults volume-\n",
       {"volume-Quillet.DDC" + k27 + " = 0.2"}},
      {"alert \"Reset All Stored Values\"",
       "wait 1.1\nslide 2 volume 0.2\nwait 1\naction ddcValuesReset: 2\n",
       "defaults volume-\n",
       {"volume-Quillet.DDC" + k27 + " = 0.2"}},
      {"alert \"DDC Power Off\"", "wait 1.1\naction ddcPowerOff: 2\n", "@launch defaults warningDismissed\n",
       {"no settings"}, powerKept},
      {"alert \"DDC Backlight Control\"", "wait 1.1\naction ddcBacklightOff: 2\n",
       "@launch defaults warningDismissed\n", {"no settings"}, powerKept},
      // The 27" as the main display is asked about once more.
      {"alert \"Turn Display Off?\"", "wait 1.1\nmain 2\nwait 2\naction ddcPowerOff: 2\nanswer 1\n", "", {},
       powerKept},
      {"alert \"Turn Display Backlight Off?\"",
       "wait 1.1\nmain 2\nwait 2\naction ddcBacklightOff: 2\nanswer 1\n", "", {}, powerKept},
      // Connecting and disconnecting displays.
      {"alert \"Disconnecting a Display\"", "wait 1.1\naction connectDisconnectDisplay: 3\n",
       "@launch defaults warningDismissed\n", {"no settings"}},
      {"alert \"Disconnecting Displays\"", "wait 1.1\naction disconnectAllDisplaysButMain:\n",
       "@launch defaults warningDismissed\n", {"no settings"}},
      // Dummies: making, connecting, editing, discarding, associating.
      {"alert \"Create a custom dummy\"", "wait 1.1\naction createCustomDummy:\n", "dummies\n", {"no dummies"}},
      {"alert \"Dummy 16:9 was created!\"", "wait 1.1\naction createDummy: 10\n", "wait 1.1\ndummies\n",
       {" disconnected aspect=16:9 "}},
      {"alert \"Dummy for Norvik 27Q was created!\"", "wait 1.1\naction createDummyForDisplay: 2\n",
       "@launch defaults isConnected\n", {"no settings"}},
      {"alert \"Rename Dummy\"", kConnectedDummy + "action renameDummy: 5\n", "wait 1.1\ndummies\n",
       {"\"Dummy 16:9\" "}},
      // A resize to the same terms would still take the default step (1) instead of the preset's (2).
      {"alert \"Create a custom dummy\"", "wait 1.1\naction createDummy: 20\nanswer 2\naction resizeDummy: 5\n",
       "wait 1.1\ndummies\n", {"aspect=16:10 step=2 "}},
      {"alert \"Do you want to discard the dummy?\"", kConnectedDummy + "action discardDummy: 5\n",
       "wait 1.1\ndummies\n", {"\"Dummy 16:9\" "}},
      {"alert \"Do you want to discard all dummies?\"", kConnectedDummy + "action discardAllDummies:\n",
       "wait 1.1\ndummies\n", {"\"Dummy 16:9\" "}},
      {"alert \"Do you want to disassociate all dummies from all displays?\"",
       kAssociatedDummy + "action disassociateAllDummies:\n", "wait 1.1\ndummies\n", {"  associated " + k27}},
      {"alert \"Switching association mode\"", kAssociatedDummy + "action allowMultipleAssociatedDisplays: 5\n",
       "wait 1.1\ndummies\n", {"association mode=single ", "  associated " + k27}},
      {"alert \"Do you want to disconnect the dummy as well?\"",
       kAssociatedDummy + "action allowMultipleAssociatedDisplays: 5\nanswer 1\n", "wait 1.1\ndummies\n",
       {" connected aspect=16:9 ", "association mode=multiple "}},
      {"alert \"Disassociate other associated dummies?\"",
       kAssociatedDummy + "action createDummy: 20\nanswer 1\naction associateDummy: 6 " + k27 + "\n",
       "wait 1.1\ndummies\n", {"\"Dummy 16:9\"", "  associated " + k27, "\"Dummy 16:10\"", "  associated " + k27}},
      // A notice: the association connects the dummy whatever the person does with it.
      {"alert \"This dummy will now be connected\"",
       "wait 1.1\naction createDummy: 10\nanswer 2\naction associateDummy: 5 " + k27 + "\n", "", {}},
      // Streams: their crop areas.
      {"alert \"Set Up Stream Crop Area\"", "wait 1.1\naction setFullScreenWindowPartial: 2\n",
       "@launch defaults fullScreenWindowPartial\n", {"no settings"}},
      {"alert \"Set Up PIP Crop Area\"", "wait 1.1\naction setPipWindowPartial: 2\n",
       "@launch defaults pipWindowPartial\n", {"no settings"}},
      // The settings window.
      {"alert \"Changing display identification\"",
       "settings Advanced\npress \"Use alternative method to identify displays\"\n",
       "@launch defaults alwaysUseSerial\n", {"no settings"}},
      {"alert \"Do you want to proceed?\"", "settings Advanced\npress \"Enable lower than 720p resolutions\"\n",
       "@launch defaults enableLessThan720p\n", {"no settings"}},
      {"alert \"Are sure you want to reset app settings?\"",
       "@launch defaults write showSliderLabels -bool true\nsettings Advanced\npress \"Reset App Settings\"\n",
       "@launch defaults showSliderLabels\n", {"showSliderLabels = 1"}},
      {"savePanel \"Select export location!\"", kEDIDRead + "press \"Export EDID Binary...\"\n", "", {}},
      {"openPanel \"Select EDID data file\"",
       "wait 1.1\nsettings Displays\npress \"Helmar S24\"\npress \"Edit the system configuration of this display\"\n"
       "press \"EDID (Extended Display Identification) override\"\n"
       "press \"Enable EDID override with custom EDID data\"\npress \"Upload EDID Binary...\"\n",
       "@launch defaults customEDID\n", {"no settings"}},
      {"alert \"Administrator credentials requested\"",
       "wait 1.1\nsettings Displays\npress \"Norvik 27Q\"\npress \"Edit the system configuration of this display\"\n"
       "press \"Add custom scaled resolutions\"\ntype addManualResolutionWidth 2560\n"
       "type addManualResolutionHeight 1440\npress overrideAddResolution:\npress \"Apply Changes\"\n",
       "overrides\n", {"no override files"}},
      // The app's own questions and notices.
      {"alert \"Fix Accessibility Permissions\"", "@launch trust off\nwait 1.1\naction checkAccessibilityPrivileges:\n",
       "", {}, [] { return platform::sim::accessibilityPromptCount() == 0; }},
      {"alert \"Permissions Configured\"", "wait 1.1\naction checkAccessibilityPrivileges:\n", "", {}},
      {"alert \"The app is already running…\"", "wait 1.1\nreopen\n", "", {},
       [] {
         const auto items = platform::sim::statusItems();
         return !items.empty() && items.front()->menu && !items.front()->menu->isOpen();
       }},
      {"alert \"Safe Mode Activated\"", "@launch shift on\nwait 1.1\n", "", {}},
  };
}

TEST_F(EndingWithAQuestionOpen, QuitOrTheEndOfTheInputAnswersNoQuestionOfTheApp) {
  const auto questions = everyOpenQuestion();
  for (std::size_t i = 0; i < questions.size(); ++i) {
    const auto& question = questions[i];
    for (const char* ending : {"quit\n", ""}) {
      SCOPED_TRACE(question.name + (*ending ? " ended by quit" : " ended by the end of the input"));
      const std::string home = "home" + std::to_string(i) + (*ending ? "q" : "e");
      const auto start = output().size();
      boot(defaultMachine(), /*echoLog=*/false, home);
      EXPECT_EQ(runScript(question.opening + ending, /*stopOnError=*/true), 0);
      // Closed by the run's end, and nothing opened after it.
      const auto said = output();
      EXPECT_TRUE(contains({said.begin() + static_cast<std::ptrdiff_t>(start), said.end()},
                           question.name + " closed unanswered: the run ends"));
      if (question.untouchedNow) {
        EXPECT_TRUE(question.untouchedNow());
      }
      if (question.readBack.empty()) continue;
      const auto before = output().size();
      boot(defaultMachine(), /*echoLog=*/false, home);
      EXPECT_EQ(runScript(question.readBack, /*stopOnError=*/true), 0);
      const auto all = output();
      EXPECT_TRUE(inOrder({all.begin() + static_cast<std::ptrdiff_t>(before), all.end()}, question.kept));
    }
  }
}

}  // namespace
}  // namespace orvane_test
