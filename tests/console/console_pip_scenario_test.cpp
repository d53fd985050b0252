// The picture-in-picture window on the default machine, as the console shows
// it: the window, its capture and its picture.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console_fixture.h"
#include "support/png_pixels.h"

namespace orvane_test {
namespace {

class PipCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
  std::vector<std::string> windowsTitled(const std::string& title) {
    std::vector<std::string> out;
    for (auto& line : step("windows"))
      if (line.find(" \"" + title + "\" ") != std::string::npos) out.push_back(line);
    return out;
  }
  // How many frames the stream `streams` lists under `number` has had.
  int framesOfStream(int number) {
    const std::string line =
        firstRecorded(startingWith(step("streams"), "stream " + std::to_string(number) + " "), "the stream");
    const auto at = line.find(" frames=");
    return at == std::string::npos ? -1 : std::stoi(line.substr(at + 8));
  }
  int framesOfFirstStream() { return framesOfStream(1); }
};

TEST_F(PipCommands, TheMonitorsWindowTurnsWithItsCaptureRunningAndGoesWithIt) {
  // The 27-inch monitor: tag number 2, 1920 x 1080 points at 3840 x 2160 pixels.
  EXPECT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  // Content 720 x 405 under a 28-point title bar, centred on the built-in display.
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 3 \"Norvik 27Q\" kind=window level=0 frame=408,191.667,720,433 alpha=1 "
                                     "visible key collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  const std::string running =
      "stream 1 display=2 output=3840x2160 format=BGRA cursor=shown source=whole queue=com.apple.main-thread "
      "state=running";
  auto streams = step("streams");
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_TRUE(streams[0].starts_with(running)) << streams[0];
  EXPECT_EQ(streams[1], "running on display 2: 1");

  EXPECT_TRUE(carriedOut(step("action pipRotateBy: 2:1")));
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 3 \"Norvik 27Q\" kind=window level=0 frame=408,-95.333,389.25,720 "
                                     "alpha=1 visible key collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  streams = step("streams");
  ASSERT_EQ(streams.size(), 2u) << "the same capture";
  EXPECT_TRUE(streams[0].starts_with(running)) << streams[0];

  EXPECT_EQ(step("frame 2"), std::vector<std::string>{"frame complete to 1 running stream of display 2"});
  const auto picture = (home_.path() / "pip.png").string();
  EXPECT_EQ(step("snapshot " + picture + " 3"), std::vector<std::string>{"snapshot " + picture + " 390x720"});
  EXPECT_TRUE(std::filesystem::exists(picture));

  EXPECT_TRUE(carriedOut(step("action minimizePipWindow: 2")));
  EXPECT_NE(firstRecorded(windowsTitled("Norvik 27Q"), "the windows of Norvik 27Q").find(" miniaturized collection="), std::string::npos);

  EXPECT_TRUE(carriedOut(step("action destroyDisplayPipWindow: 2")));
  EXPECT_TRUE(windowsTitled("Norvik 27Q").empty());
  EXPECT_TRUE(contains(step("streams"), "running on display 2: 0"));
}

// The window's own close button, as the person's mouse presses it: the
// window is only ordered out, its capture runs on, and the menu brings the
// same window back.
TEST_F(PipCommands, TheCloseButtonOrdersTheWindowOutAndTheMenuBringsTheSameOneBack) {
  ASSERT_TRUE(carriedOut(step("press \"Norvik 27Q\" > moreOptionsClicked:")));
  EXPECT_EQ(step("click \"Norvik 27Q\" > Picture in Picture > Start Picture in Picture"),
            std::vector<std::string>{"clicked \"Norvik 27Q\" > \"Picture in Picture\" > \"Start Picture in Picture\"; "
                                     "window \"Norvik 27Q\" opened"});
  const std::string frame = "frame=408,191.667,720,433 alpha=1";
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 3 \"Norvik 27Q\" kind=window level=0 " + frame +
                                     " visible key collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  EXPECT_EQ(step("press close"), std::vector<std::string>{"pressed the close button of \"Norvik 27Q\"; window "
                                                          "\"Norvik 27Q\" hidden"});
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 3 \"Norvik 27Q\" kind=window level=0 " + frame +
                                     " hidden collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  const auto streams = step("streams");
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_NE(streams[0].find(" state=running"), std::string::npos) << streams[0];
  EXPECT_EQ(streams[1], "running on display 2: 1");
  // No window with a title bar is on screen now: there is none to press.
  EXPECT_EQ(step("press close"), refusal("press close", "no window with a title bar is on screen (see windows)"));
  EXPECT_EQ(step("press close 3"),
            refusal("press close 3", "the window \"Norvik 27Q\" is not on screen: its title bar cannot be pressed"));

  EXPECT_EQ(step("click \"Norvik 27Q\" > Picture in Picture > Show and Bring to Front"),
            std::vector<std::string>{"clicked \"Norvik 27Q\" > \"Picture in Picture\" > \"Show and Bring to Front\"; "
                                     "window \"Norvik 27Q\" opened"});
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 3 \"Norvik 27Q\" kind=window level=0 " + frame +
                                     " visible collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  EXPECT_EQ(step("streams"), streams) << "the same capture, still running";

  // Visible but not key: the close button is the front window's, and again
  // only orders it out.
  EXPECT_EQ(step("press close"), std::vector<std::string>{"pressed the close button of \"Norvik 27Q\"; window "
                                                          "\"Norvik 27Q\" hidden"});
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 3 \"Norvik 27Q\" kind=window level=0 " + frame +
                                     " hidden collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  EXPECT_EQ(step("streams"), streams) << "the same capture, still running";
}

// An action that takes the picture-in-picture window, off screen, from hidden
// to the Dock or back names it, as it would a window on screen.
TEST_F(PipCommands, AnActionThatSendsAHiddenWindowToTheDockOrBackNamesIt) {
  ASSERT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  ASSERT_EQ(step("press close"), std::vector<std::string>{"pressed the close button of \"Norvik 27Q\"; window "
                                                          "\"Norvik 27Q\" hidden"});
  EXPECT_EQ(step("action minimizePipWindow: 2"),
            std::vector<std::string>{"sent minimizePipWindow: with tag 2; window \"Norvik 27Q\" miniaturized"});
  EXPECT_TRUE(firstRecorded(windowsTitled("Norvik 27Q"), "the window").find(" miniaturized ") != std::string::npos);
  EXPECT_EQ(step("action hidePipWindow: 2"),
            std::vector<std::string>{"sent hidePipWindow: with tag 2; window \"Norvik 27Q\" hidden"});
  EXPECT_TRUE(firstRecorded(windowsTitled("Norvik 27Q"), "the window").find(" hidden ") != std::string::npos);
}

// A title-bar button of a window named by its number or title acts on that
// window, whichever window is key.
TEST_F(PipCommands, ATitleBarButtonOfANamedWindowActsOnThatWindowNotTheKeyOne) {
  ASSERT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  ASSERT_FALSE(step("settings General").empty());
  EXPECT_EQ(step("press minimise Norvik 27Q"),
            std::vector<std::string>{"pressed the minimise button of \"Norvik 27Q\"; window \"Norvik 27Q\" "
                                     "miniaturized"});
  ASSERT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  EXPECT_EQ(step("press close 3"), std::vector<std::string>{"pressed the close button of \"Norvik 27Q\"; window "
                                                            "\"Norvik 27Q\" hidden"});
  const auto settings = firstRecorded(startingWith(step("windows"), "window 4 \"General\" "), "the settings window");
  EXPECT_NE(settings.find(" visible key "), std::string::npos) << settings;
  EXPECT_EQ(step("press close 9"),
            refusal("press close 9", "no open window \"9\" (see windows; a title is the rest of the line)"));
}

TEST_F(PipCommands, TheCropDialogCropsTheMonitorsCaptureToTheTypedArea) {
  const auto picture = (home_.path() / "crop.png").string();
  EXPECT_EQ(runScript("action showDisplayPipWindow: 2\n"
                      "action isPipWindowPartial: 2\n"
                      "action setPipWindowPartial: 2\n"
                      "snapshot " + picture + " alert\n"
                      "answer 1 50 50 25 25\n"
                      "streams\n",
                      /*stopOnError=*/true),
            0);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "alert \"Set Up PIP Crop Area\" \"\" buttons: \"OK\" \"Cancel\" fields: #1=\"100.00\" "
                              "#3=\"100.00\" #7=\"0.00\" #9=\"0.00\""));
  ASSERT_EQ(startingWith(lines, "snapshot " + picture + " ").size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(picture));
  // The first capture, the whole display once cropping went on, then the typed area.
  const auto streams = startingWith(lines, "stream ");
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_NE(streams[1].find(" state=stopped "), std::string::npos) << streams[1];
  EXPECT_TRUE(streams[2].starts_with("stream 3 display=2 output=1920x1080 format=BGRA cursor=shown "
                                     "source=480,270,960,540 queue=com.apple.main-thread state=running"))
      << streams[2];
  EXPECT_TRUE(contains(lines, "running on display 2: 1"));
}

// The window shows the monitor's live picture by itself: its capture gets a
// frame when it starts and again when the picture changes (the pointer moves
// onto the monitor), none while nothing changes, and the snapshot shows the
// monitor's desktop, not the window's black background.
TEST_F(PipCommands, TheMonitorsWindowShowsItsPictureWithoutAFrameCommand) {
  EXPECT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  EXPECT_TRUE(step("wait 1").empty());
  const int started = framesOfFirstStream();
  EXPECT_GE(started, 1);
  EXPECT_EQ(step("mouse 2500 500"), std::vector<std::string>{"mouse 2500 500 on display 2"});
  EXPECT_TRUE(step("wait 0.1").empty());
  const int moved = framesOfFirstStream();
  EXPECT_GT(moved, started);
  EXPECT_TRUE(step("wait 600").empty());
  EXPECT_EQ(framesOfFirstStream(), moved) << "nothing changed";

  const auto picture = (home_.path() / "live.png").string();
  EXPECT_EQ(step("snapshot " + picture + " 3"), std::vector<std::string>{"snapshot " + picture + " 720x433"});
  Png png(picture);
  ASSERT_TRUE(png.valid());
  // The middle of the content: the monitor's light grey desktop at full light.
  EXPECT_NEAR(png.grey(360, 250), 235, 4);
}

// The monitor made main, its window opens on the monitor itself: each frame
// it shows is a change of the monitor's picture, and the next frame shows it
// within the picture before, only so deep; then the picture is the last one
// again, and it settles after a few frames.
TEST_F(PipCommands, TheMonitorShownInItsOwnWindowSettlesAfterAFewFrames) {
  EXPECT_EQ(step("main 2"), (std::vector<std::string>{"display 2 is the main display", "display 1 is at -1536,0",
                                                       "display 3 is at -3456,0", "display 4 is at -1536,-1080"}));
  EXPECT_TRUE(step("wait 1.1").empty());
  EXPECT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  EXPECT_TRUE(step("wait 1").empty());
  // Centred on the monitor, which is main now (its top-left corner at 0,0).
  EXPECT_EQ(windowsTitled("Norvik 27Q"),
            std::vector<std::string>{"window 4 \"Norvik 27Q\" kind=window level=0 frame=600,231.667,720,433 alpha=1 "
                                     "visible key collection=2180 shadow=yes titlebar=yes buttons=close,minimise,zoom"});
  const int shown = framesOfFirstStream();
  EXPECT_GT(shown, 2) << "the window's own frames are changes of the monitor";
  EXPECT_LE(shown, 8);
  EXPECT_TRUE(step("wait 600").empty());
  EXPECT_EQ(framesOfFirstStream(), shown);
}

// A full-screen window cannot be minimised: its minimise button is disabled
// (`windows` lists none, and pressing it is refused) and the menu's
// "Miniaturize" leaves it on its screen, full screen.
TEST_F(PipCommands, AFullScreenWindowCannotBeMinimised) {
  ASSERT_TRUE(carriedOut(step("press \"Norvik 27Q\" > moreOptionsClicked:")));
  ASSERT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Picture in Picture > Start Picture in Picture")));
  ASSERT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Picture in Picture > Toggle Full Screen (Stretch)")));
  // The laptop's whole screen, 1536 x 960.
  const std::vector<std::string> fullScreen{
      "window 3 \"Norvik 27Q\" kind=window level=0 frame=0,0,1536,960 alpha=1 visible key collection=2180 "
      "shadow=yes titlebar=yes buttons=close,zoom"};
  EXPECT_EQ(windowsTitled("Norvik 27Q"), fullScreen);
  EXPECT_EQ(step("press minimise"),
            refusal("press minimise", "the minimise button of \"Norvik 27Q\" is disabled"));
  EXPECT_EQ(windowsTitled("Norvik 27Q"), fullScreen);
  EXPECT_EQ(step("click \"Norvik 27Q\" > Picture in Picture > Miniaturize"),
            std::vector<std::string>{"clicked \"Norvik 27Q\" > \"Picture in Picture\" > \"Miniaturize\""});
  EXPECT_EQ(windowsTitled("Norvik 27Q"), fullScreen);
  // Still full screen: the zoom button takes it out.
  EXPECT_EQ(step("press zoom"), std::vector<std::string>{"pressed the zoom button of \"Norvik 27Q\"; out of full screen"});
}

// A stream of the television while the monitor's window sits on it (the
// television made main, the laptop moved above it, both windows open on the
// television; the television's capture hides the cursor): the pointer moved
// from the television onto the monitor changes only the monitor's picture,
// and the monitor's window showing it is a change of the television, whose
// stream gets a frame within a refresh; then both settle.
TEST_F(PipCommands, AStreamOfTheTelevisionFollowsTheMonitorsWindowOnIt) {
  ASSERT_EQ(step("main 4"), (std::vector<std::string>{"display 4 is the main display", "display 1 is at 0,1080",
                                                       "display 2 is at 1536,1080", "display 3 is at -1920,1080"}));
  // The 24-inch monitor slides up two points to keep sharing an edge.
  ASSERT_EQ(step("move 1 above centre"),
            (std::vector<std::string>{"display 1 is at 192,-960", "display 3 is at -1920,1078"}));
  ASSERT_TRUE(step("wait 1.1").empty());
  ASSERT_TRUE(carriedOut(step("action showDisplayPipWindow: 4")));
  ASSERT_TRUE(carriedOut(step("action showDisplayPipWindow: 2")));
  ASSERT_TRUE(carriedOut(step("press \"Tevra TV\" > moreOptionsClicked:")));
  ASSERT_TRUE(carriedOut(step("click \"Tevra TV\" > Picture in Picture > Hide Mouse Cursor")));
  const std::string onTheTelevision = " frame=600,231.667,720,433 ";
  for (const auto& title : {"Tevra TV", "Norvik 27Q"})
    EXPECT_NE(firstRecorded(windowsTitled(title), title).find(onTheTelevision), std::string::npos) << title;
  // The monitor's capture, and the television's made anew without the cursor.
  const auto streams = startingWith(step("streams"), "stream ");
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_TRUE(streams[1].starts_with("stream 2 display=2 ") && streams[1].find(" cursor=shown ") != std::string::npos)
      << streams[1];
  EXPECT_TRUE(streams[2].starts_with("stream 3 display=4 ") && streams[2].find(" cursor=hidden ") != std::string::npos)
      << streams[2];
  ASSERT_TRUE(step("wait 600").empty());
  const int television = framesOfStream(3), monitor = framesOfStream(2);

  ASSERT_EQ(step("mouse 2500 1500"), std::vector<std::string>{"mouse 2500 1500 on display 2"});
  ASSERT_TRUE(step("wait 0.017").empty());
  EXPECT_EQ(framesOfStream(2), monitor + 1);
  EXPECT_GT(framesOfStream(3), television) << "the monitor's new frame on the television";
  ASSERT_TRUE(step("wait 600").empty());
  EXPECT_LE(framesOfStream(3), television + 8);
  const int settled = framesOfStream(3);
  ASSERT_TRUE(step("wait 600").empty());
  EXPECT_EQ(framesOfStream(3), settled);
  EXPECT_EQ(framesOfStream(2), monitor + 1);
}

// A window's background is painted: where the capture shows no picture (the
// full-screen stream of the 27" monitor letterboxed on Helmar's 16:10 screen)
// the window is black. Seen in another stream (Helmar's picture-in-picture
// window), it is drawn as the screen shows it, opaque: the bars are black
// there too.
TEST_F(PipCommands, AStreamWindowsBlackBackgroundIsPainted) {
  EXPECT_TRUE(carriedOut(step("action fullScreenStreamDisplay: 3:2")));
  EXPECT_TRUE(step("wait 1").empty());
  const auto picture = (home_.path() / "full.png").string();
  const auto lines = step("snapshot " + picture + " Norvik 27Q");
  ASSERT_EQ(lines, std::vector<std::string>{"snapshot " + picture + " 1920x1200"});
  Png png(picture);
  ASSERT_TRUE(png.valid());
  EXPECT_EQ(png.grey(960, 20), 0) << "the bar above the picture";
  EXPECT_NEAR(png.grey(960, 600), 235, 4) << "the picture";

  EXPECT_TRUE(carriedOut(step("action showDisplayPipWindow: 3")));
  EXPECT_TRUE(step("wait 1").empty());
  const auto seen = (home_.path() / "helmar.png").string();
  // Content 720 x 450 (Helmar's 1920 x 1200 points at 0.375) under a 28-point title bar.
  ASSERT_EQ(step("snapshot " + seen + " Helmar S24"), std::vector<std::string>{"snapshot " + seen + " 720x478"});
  Png helmar(seen);
  ASSERT_TRUE(helmar.valid());
  // The bars of 60 points above and below the monitor's picture, 22.5 pixels here.
  for (int y : {28 + 10, 28 + 450 - 10}) EXPECT_EQ(helmar.pixel(360, y), 0xFF000000u) << "the bar at " << y;
  EXPECT_NEAR(helmar.grey(360, 28 + 225), 235, 4) << "the monitor's picture";
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Paused from the menu, the window keeps the picture it had: the monitor
// dimmed and the pointer moved onto it give the capture frames, but the
// window's snapshot is the same file. Unpaused, the next change shows.
TEST_F(PipCommands, APausedWindowKeepsItsPictureAndFollowsOnceUnpaused) {
  ASSERT_TRUE(carriedOut(step("press \"Norvik 27Q\" > moreOptionsClicked:")));
  ASSERT_TRUE(carriedOut(step("click \"Norvik 27Q\" > Picture in Picture > Start Picture in Picture")));
  ASSERT_TRUE(step("wait 1").empty());
  const auto snapshot = [this](const std::string& name) {
    const auto path = (home_.path() / name).string();
    EXPECT_EQ(step("snapshot " + path + " Norvik 27Q"), std::vector<std::string>{"snapshot " + path + " 720x433"});
    return path;
  };
  const auto before = snapshot("before.png");

  EXPECT_EQ(step("click \"Norvik 27Q\" > Picture in Picture > Pause Picture in Picture"),
            std::vector<std::string>{"clicked \"Norvik 27Q\" > \"Picture in Picture\" > \"Pause Picture in Picture\""});
  const int framesBefore = framesOfFirstStream();
  EXPECT_EQ(step("slide 2 combinedBrightness 0.2"),
            std::vector<std::string>{"slider combinedBrightness value=0.2 left=\"\" right=\"20%\" enabled"});
  EXPECT_EQ(step("mouse 2496 540"), std::vector<std::string>{"mouse 2496 540 on display 2"});
  ASSERT_TRUE(step("wait 1").empty());
  EXPECT_GT(framesOfFirstStream(), framesBefore) << "the capture runs on";
  const auto paused = snapshot("paused.png");
  EXPECT_EQ(fileBytes(paused), fileBytes(before));

  EXPECT_EQ(step("click \"Norvik 27Q\" > Picture in Picture > Unpause Picture in Picture"),
            std::vector<std::string>{"clicked \"Norvik 27Q\" > \"Picture in Picture\" > \"Unpause Picture in Picture\""});
  EXPECT_EQ(step("slide 2 combinedBrightness 0.1"),
            std::vector<std::string>{"slider combinedBrightness value=0.1 left=\"\" right=\"10%\" enabled"});
  ASSERT_TRUE(step("wait 1").empty());
  const auto after = snapshot("after.png");
  EXPECT_NE(fileBytes(after), fileBytes(before));
  Png was(before), now(after);
  ASSERT_TRUE(was.valid() && now.valid());
  EXPECT_LT(now.grey(360, 250), was.grey(360, 250) - 100) << "the dimmed monitor";
}

}  // namespace
}  // namespace orvane_test
