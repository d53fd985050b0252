// The slider commands on the default machine: listing a display's sliders,
// dragging one to a value that reaches the monitor, scrolling one, and
// pictures of the rows and of the on-screen display.
#include <filesystem>

#include "base/prefs.h"
#include "console/console_sliders.h"
#include "console/console_text.h"
#include "console_fixture.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/graphics.h"
#include "platform/sim/monitor.h"
#include "platform/sim/pictures.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/recording_context.h"
#include "platform/widgets/view_controller.h"
#include "support/png_pixels.h"
#include "ui/slider.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

class SliderCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 2").empty());
  }
  std::string line(const std::string& control) {
    auto lines = startingWith(step("sliders 2"), "slider " + control + " ");
    return lines.empty() ? "" : lines[0];
  }
};

TEST_F(SliderCommands, SlidingTheContrastReachesTheMonitor) {
  EXPECT_EQ(line("hardwareContrast"),
            "slider hardwareContrast value=0.75 min=0 max=1 left=\"75%\" right=\"\" enabled menu=hidden "
            "submenu=\"DDC Control\"");
  EXPECT_EQ(line("resolution"), "slider resolution value=2 min=0 max=4 left=\"1920x1080\" right=\"\" enabled menu=yes");
  EXPECT_EQ(step("slide 2 hardwareContrast 0.4"),
            std::vector<std::string>{"slider hardwareContrast value=0.4 left=\"\" right=\"40%\" enabled"});
  step("wait 1");
  EXPECT_EQ(platform::sim::monitorValue(2, 0x12), 40);
  // The last Set VCP on the monitor's bus is contrast (0x12) at 40.
  auto bus = step("bus 2 1");
  ASSERT_EQ(bus.size(), 1u);
  EXPECT_NE(bus[0].find("set 0x12 = 40"), std::string::npos) << bus[0];
  EXPECT_TRUE(contains(step("monitor 2"), "vcp 0x12 current=40 max=100"));
  EXPECT_EQ(line("hardwareContrast"),
            "slider hardwareContrast value=0.4 min=0 max=1 left=\"\" right=\"40%\" enabled menu=hidden "
            "submenu=\"DDC Control\"");
}

// A slide has done its work before the next command (unless that is a further
// move of the same slider), a scroll when its line is printed, as a click has:
// the monitor holds the value without a wait.
TEST_F(SliderCommands, ASlideAndAScrollReachTheMonitorWithoutAWait) {
  EXPECT_EQ(step("slide 2 hardwareContrast 0.4"),
            std::vector<std::string>{"slider hardwareContrast value=0.4 left=\"\" right=\"40%\" enabled"});
  EXPECT_TRUE(contains(step("monitor 2"), "vcp 0x12 current=40 max=100"));
  EXPECT_EQ(step("scroll 2 hardwareContrast 10"),
            std::vector<std::string>{"slider hardwareContrast value=0.5 left=\"50%\" right=\"\" enabled"});
  EXPECT_EQ(platform::sim::monitorValue(2, 0x12), 50);
}

// Slides of one slider with nothing between them are one quick drag: the
// monitor's write queue keeps only the newest value, so the wire carries the
// last one. A wait, or a move of another slider, between them ends the drag:
// then every value reaches the wire. Each slide prints its own line either way.
TEST_F(SliderCommands, ARunOfSlidesOfOneSliderIsOneQuickDrag) {
  struct Case {
    const char* name;
    const char* between;
    std::vector<int> sent;
  };
  const std::vector<int> every = {31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
  const Case cases[] = {
      {"slides in a row", "", {40}},
      {"a wait after each", "wait 0.01", every},
      {"another slider moved between", "slide 2 volume 0.5", every},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    step("slide 2 hardwareContrast 0.9");
    step("wait 1");
    platform::sim::clearI2CTrace();
    for (int percent : every) {
      const std::string value = "0." + std::to_string(percent);
      EXPECT_EQ(step("slide 2 hardwareContrast " + value),
                std::vector<std::string>{"slider hardwareContrast value=" + orvane::console::plainNumber(percent / 100.0) +
                                         " left=\"\" right=\"" + std::to_string(percent) + "%\" enabled"});
      if (*c.between) step(c.between);
    }
    // The contrast values the bus carried, each once (a write goes out in two cycles).
    std::vector<int> sent;
    for (const auto& line : step("bus 2 200"))
      if (auto at = line.find("| set 0x12 = "); at != std::string::npos) {
        const int raw = std::stoi(line.substr(at + 13));
        if (sent.empty() || sent.back() != raw) sent.push_back(raw);
      }
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(platform::sim::monitorValue(2, 0x12), 40);
  }
}

// A value beyond a slider's range is held at the range's nearest end, and the
// answer says so with the range; a value at an end is taken as it is. The
// television's underscan runs from 8800 to 10000 and reaches the window server.
TEST_F(SliderCommands, AValueOutsideTheRangeIsHeldAtItsEndAndSaysSo) {
  EXPECT_EQ(firstRecorded(startingWith(step("sliders 4"), "slider underscan "), "the underscan slider"),
            "slider underscan value=10000 min=8800 max=10000 left=\"100%\" right=\"\" enabled menu=hidden "
            "submenu=\"Image Adjustments\"");
  struct Case {
    const char* typed;
    std::string shown;
    double underscan;
    const char* held;  // empty: inside the range
  };
  const std::string low = "slider underscan value=8800 left=\"\" right=\"88%\" enabled";
  const std::string high = "slider underscan value=10000 left=\"100%\" right=\"\" enabled";
  const Case cases[] = {
      {"5000", low, 0.88, "5000 is outside the range of underscan (8800 to 10000): held at 8800"},
      {"8799.9", low, 0.88, "8799.9 is outside the range of underscan (8800 to 10000): held at 8800"},
      {"8800", low, 0.88, ""},
      {"8800.5", "slider underscan value=8800.5 left=\"\" right=\"88%\" enabled", 0.88, ""},
      {"10000", high, 1.0, ""},
      {"10000.1", high, 1.0, "10000.1 is outside the range of underscan (8800 to 10000): held at 10000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> answer{c.shown};
    if (*c.held) answer.emplace_back(c.held);
    EXPECT_EQ(step(std::string("slide 4 underscan ") + c.typed), answer);
    step("wait 0.1");
    EXPECT_NEAR(systemDisplay(4).underscan, c.underscan, 1e-6);
  }
  // A resolution slider's range is its entries' indexes.
  EXPECT_EQ(step("slide 2 resolution 5"),
            (std::vector<std::string>{"slider resolution value=4 left=\"3840x2160\" right=\"\" enabled",
                                      "5 is outside the range of resolution (0 to 4): held at 4"}));
}

TEST_F(SliderCommands, ScrollingAndSwitchingTheResolution) {
  EXPECT_EQ(step("scroll 2 hardwareBrightness -10"),
            std::vector<std::string>{"slider hardwareBrightness value=0.9 left=\"90%\" right=\"\" enabled"});
  step("slide 2 resolution 4");
  step("wait 2");
  EXPECT_TRUE(contains(startingWith(step("modes 2"), "mode 5 "),
                       "mode 5 3840x2160 lodpi \"60Hz\" 8bpc \"3840x2160 LoDPI, 60Hz, 8 bpc, Native\" current native"));
  EXPECT_EQ(step("slide 2 nothing 1"), refusal("slide 2 nothing 1", "display 2 has no slider \"nothing\" (see sliders 2)"));
  EXPECT_EQ(step("slide 2 hardwareContrast x"), refusal("slide 2 hardwareContrast x", "\"x\" is not a number"));
  EXPECT_EQ(step("sliders 9"), refusal("sliders 9", noDefaultDisplay("9")));
}

// The app's own sliders (Night Shift's strength, in Tools > System Colors)
// are listed and dragged with `tools` for the display ID; a name a display
// has not says where the slider is, or the one meant.
TEST_F(SliderCommands, TheAppsOwnSlidersAreListedAndDraggedAsTools) {
  EXPECT_EQ(step("sliders tools"), std::vector<std::string>{"slider blueLight value=0.5 min=0 max=1 left=\"0.0\" "
                                                             "right=\"\" enabled menu=yes submenu=\"System Colors\""});
  EXPECT_EQ(step("slide tools blueLight 0.8"),
            std::vector<std::string>{"slider blueLight value=0.8 left=\"6.0\" right=\"\" enabled"});
  EXPECT_NEAR(platform::sim::nightShiftState().strength, 0.8, 1e-6);
  for (const auto& [command, why] : std::vector<std::pair<std::string, std::string>>{
           {"slide 1 blueLight 0.8",
            "display 1 has no slider \"blueLight\": it is the app's own, in the status menu's Tools (slide tools "
            "blueLight VALUE; see sliders tools)"},
           {"slide 2 brightness 0.3", "display 2 has no slider \"brightness\" (did you mean combinedBrightness? see "
                                      "sliders 2)"},
           {"scroll 2 contrst 1", "display 2 has no slider \"contrst\" (did you mean contrast? see sliders 2)"},
           {"slide tools nothing 1", "the app has no slider \"nothing\" of its own (see sliders tools)"},
       })
    EXPECT_EQ(step(command), refusal(command, why));
}

TEST_F(SliderCommands, HoldingTheResolutionKnobStillStoresItsStopAsAFavourite) {
  auto favourites = [this] { return startingWith(step("defaults resolutionFavorites@"), "resolutionFavorites@"); };
  ASSERT_TRUE(favourites().empty());
  // Stop 4 is the native 3840x2160; 1.6 s held passes the 1.5 s long press
  // (and stops before the next one, 1.0 s after it). Just before letting go
  // the dots are on, favourite 1 at the end of the bar.
  const auto held = step("slide 2 resolution 4 hold 1.6");
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0], "slider resolution value=4 left=\"3840x2160\" right=\"\" enabled held");
  EXPECT_TRUE(held[1].starts_with("dots intensity=1 ")) << held[1];
  EXPECT_TRUE(held[1].ends_with(" 1@1")) << held[1];
  EXPECT_EQ(held[2], "slider resolution value=4 left=\"3840x2160\" right=\"\" enabled");
  auto stored = favourites();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0].find("{1 = {"), std::string::npos) << stored[0];
  EXPECT_NE(stored[0].find("width = 3840"), std::string::npos) << stored[0];
  EXPECT_NE(stored[0].find("height = 2160"), std::string::npos) << stored[0];

  // Held for less than the long press: no favourite is added.
  ASSERT_EQ(step("slide 2 resolution 1 hold 1.4").size(), 3u);
  EXPECT_EQ(favourites(), stored);

  for (const auto& [line, error] : std::vector<std::pair<std::string, std::string>>{
           {"slide 2 resolution 4 hold", "usage: slide ID|tools CONTROL VALUE [hold SECONDS] | ID VALUE"},
           {"slide 2 resolution 4 keep 1", "usage: slide ID|tools CONTROL VALUE [hold SECONDS] | ID VALUE"},
           {"slide 2 resolution 4 hold -1", "\"-1\" is not a number of seconds"},
       })
    EXPECT_EQ(step(line), refusal(line, error)) << line;
}

// The stream sliders live only in the display's stream submenus; the console
// lists them with the others and drags them there: the picture-in-picture
// window's opacity and the full-screen stream's picture follow.
TEST_F(SliderCommands, TheStreamSlidersSetThePipWindowsAlphaAndTheStreamsUnderscan) {
  const auto listed = startingWith(step("sliders 3"), "slider ");
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(listed.end() - 2, listed.end()),
            (std::vector<std::string>{"slider fullScreenWindowUnderscan value=1 min=0.1 max=1 left=\"100%\" right=\"\" "
                                      "enabled menu=hidden submenu=\"Stream Display\"",
                                      "slider pipWindowAlpha value=1 min=0.1 max=1 left=\"100%\" right=\"\" enabled "
                                      "menu=hidden submenu=\"Picture in Picture\""}));

  // The 24-inch monitor (tag 3) in a picture-in-picture window.
  ASSERT_TRUE(carriedOut(step("action showDisplayPipWindow: 3")));
  auto pip = orvane_test::required(orvane::pipWindowOf(*orvane::displayWithID(3)), "the monitor's pip window");
  EXPECT_EQ(step("slide 3 pipWindowAlpha 0.5"),
            std::vector<std::string>{"slider pipWindowAlpha value=0.5 left=\"\" right=\"50%\" enabled"});
  EXPECT_FLOAT_EQ(static_cast<float>(pip->alphaValue()), 0.5f);
  EXPECT_FLOAT_EQ(orvane::prefs().floatForKey(orvane::displayWithID(3)->prefsKey(orvane::PrefKey::pipWindowAlpha)),
                  0.5f);
  ASSERT_EQ(step("scroll 3 pipWindowAlpha -10").size(), 1u);
  EXPECT_LT(pip->alphaValue(), 0.5) << "scrolled down";

  // Streamed full screen onto the television (tag 4): the picture keeps its
  // aspect in the screen, then shrinks to half about its centre.
  ASSERT_TRUE(carriedOut(step("action fullScreenStreamDisplay: 4:3")));
  auto window = orvane_test::required(orvane::fullScreenWindowOf(*orvane::displayWithID(3)), "the stream window");
  auto* stream = dynamic_cast<orvane::StreamViewController*>(window->contentViewController().get());
  ASSERT_NE(stream, nullptr);
  const auto area = stream->streamSubView->frame();
  EXPECT_EQ(stream->streamSubView->layer()->frame(), area);
  EXPECT_EQ(step("slide 3 fullScreenWindowUnderscan 0.5"),
            std::vector<std::string>{"slider fullScreenWindowUnderscan value=0.5 left=\"\" right=\"50%\" enabled"});
  const auto picture = stream->streamSubView->layer()->frame();
  EXPECT_NEAR(picture.size.width, area.size.width / 2, 0.01);
  EXPECT_NEAR(picture.size.height, area.size.height / 2, 0.01);
  EXPECT_NEAR(picture.minX(), area.minX() + area.size.width / 4, 0.01);
  EXPECT_NEAR(picture.minY(), area.minY() + area.size.height / 4, 0.01);
}

TEST_F(SliderCommands, APictureOfTheRows) {
  const auto path = (home_.path() / "sliders.png").string();
  // One row per slider, each as wide as the status menu that shows it.
  const auto rows = startingWith(step("sliders 2"), "slider ").size();
  const auto shown = step("snapshot " + path + " sliders 2");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("snapshot " + path + " 251x", 0), 0u) << shown[0];
  EXPECT_GT(rows, 10u);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SliderCommands, EveryRowShowsThePictureOfItsIconAndItsValueInsideTheBar) {
  const auto path = (home_.path() / "rows.png").string();
  ASSERT_EQ(step("slide 2 hardwareContrast 0.2").size(), 1u);
  ASSERT_EQ(step("snapshot " + path + " sliders 2").size(), 1u);
  const auto rows = orvane::console::displaySliders(orvane::displayWithID(2));
  ASSERT_EQ(rows.size(), 21u);

  // Each row's icon is a symbol the system has, drawn as its picture in the
  // icon's frame: paths, never a placeholder box.
  std::vector<std::string> icons;
  for (const auto& [control, slider] : rows) {
    SCOPED_TRACE(control);
    ASSERT_TRUE(slider->icon && slider->icon->image) << "a row without an icon";
    icons.push_back(slider->icon->image->name);
    platform::RecordingContext drawn;
    platform::sim::drawViewTree(*slider->icon, drawn);
    int shapes = 0;
    for (const auto& op : drawn.ops()) {
      EXPECT_NE(op.kind, platform::DrawOp::Kind::image);
      if (op.kind == platform::DrawOp::Kind::fillPath || op.kind == platform::DrawOp::Kind::strokePath) ++shapes;
    }
    EXPECT_GT(shapes, 0);
  }
  EXPECT_EQ(icons, (std::vector<std::string>{
                       "sun.max", "sun.max.fill", "sun.haze.fill", "speaker", "circle.righthalf.fill", "r.circle.fill",
                       "g.circle.fill", "b.circle.fill", "r.circle", "g.circle", "b.circle", "bolt.circle", "sparkles",
                       "r.circle", "g.circle", "b.circle", "thermometer.sun.fill", "circle.righthalf.fill",
                       "rectangle.stack", "arrow.up.right.and.arrow.down.left.rectangle", "square.on.square.dashed"}));

  // In the picture (rows stacked from 5 points below the top), a row's point
  // (x, y) of its container lies at pixel (12 + x, top of the row + height - y).
  Png png(path);
  ASSERT_TRUE(png.valid());
  auto pixel = [&](std::size_t row, double x, double y) {
    double top = 5;
    for (std::size_t i = 0; i < row; ++i) top += rows[i].second->view->frame().size.height;
    const double height = rows[row].second->view->frame().size.height;
    return png.grey(static_cast<int>(12 + x), static_cast<int>(top + height - y));
  };
  // The value boxes span y 13 to 25 of the row. The brightness at 100 %
  // writes "100%" in the left box, over the white level of the bar.
  ASSERT_EQ(rows[0].first, "combinedBrightness");
  for (double y : {14.0, 19.0, 24.0}) EXPECT_GE(pixel(0, 150, y), 250) << "white level at y " << y;
  // The contrast at 20 % writes "20%" in the right box, over the bare grey track.
  ASSERT_EQ(rows[4].first, "hardwareContrast");
  for (double y : {14.0, 19.0, 24.0}) {
    EXPECT_GT(pixel(4, 150, y), 150) << "track at y " << y;
    EXPECT_LT(pixel(4, 150, y), 215) << "track at y " << y;
  }
  int darkest = 255;
  for (double x = 195; x < 229; ++x)
    for (double y = 15; y < 24; ++y) darkest = std::min(darkest, pixel(4, x, y));
  EXPECT_LT(darkest, 140) << "the text of the right box";
  // Above the bar the menu's own background shows.
  EXPECT_GT(pixel(4, 150, 32), 220);
  EXPECT_LT(pixel(4, 150, 32), 250);
}

TEST_F(SliderCommands, TheOnScreenDisplayShowsTheControlsPicture) {
  // A contrast step on the monitor under the mouse: the app's own icon
  // window shows the contrast symbol, a circle whose right half is filled.
  step("shortcut contrastUp control+F5");
  step("mouse 2000 500");
  step("key F5 control");
  std::string number;
  for (const auto& line : startingWith(step("windows"), "window "))
    if (line.find("level=2147483630") != std::string::npos) number = line.substr(7, line.find(' ', 7) - 7);
  ASSERT_FALSE(number.empty());
  const auto path = (home_.path() / "osd.png").string();
  EXPECT_EQ(step("snapshot " + path + " " + number), std::vector<std::string>{"snapshot " + path + " 121x121"});
  Png png(path);
  ASSERT_TRUE(png.valid());
  // Ink in the right half and on the ring, nothing in the left half's middle nor outside the ring.
  EXPECT_GT(png.alpha(85, 60), 200);
  EXPECT_LT(png.grey(85, 60), 60);
  EXPECT_GT(png.alpha(13, 60), 200);
  EXPECT_LT(png.alpha(35, 60), 30);
  EXPECT_LT(png.alpha(3, 3), 30);
}

// The built-in panel of the default machine: native brightness under the
// combined scale, where 0.2 .. 1.0 moves the panel from 0.01 to 1.0.
class CombinedBrightnessSlides : public SliderCommands {
 protected:
  double panel() const { return systemDisplay(1).brightness; }
  double stored() {
    auto lines = step("defaults combinedBrightness-");
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? -1 : std::stod(lines[0].substr(lines[0].find(" = ") + 3));
  }
  void setSmoothing(bool on) {
    const auto key = knownDisplay(1)->prefsKey(orvane::PrefKey::disableVideoControlSmoothing);
    ASSERT_EQ(step("defaults write " + key + " -bool " + (on ? "false" : "true")),
              std::vector<std::string>{"stored " + key + " = " + (on ? "0" : "1")});
  }
};

TEST_F(CombinedBrightnessSlides, SmoothedSlidesSettleOnTheValueSetAsUnsmoothedOnesDo) {
  struct Case {
    double value, panel;
  };
  // The panel's share: 0.01 below 0.2, then 0.01 + (v - 0.2) / 0.8 * 0.99.
  const Case cases[] = {{0.05, 0.01}, {0.3, 0.13375}, {0.5, 0.38125}, {0.9, 0.87625}};
  for (bool smoothing : {true, false}) {
    setSmoothing(smoothing);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "smoothing " << smoothing << ", slide to " << c.value);
      step("slide 1 combinedBrightness " + std::to_string(c.value));
      step("wait 3");
      EXPECT_NEAR(stored(), c.value, 1e-6);
      EXPECT_NEAR(panel(), c.panel, 1e-5);
      EXPECT_TRUE(firstRecorded(startingWith(step("sliders 1"), "slider combinedBrightness "), "the combined slider").starts_with(
          "slider combinedBrightness value=" + orvane::console::plainNumber(c.value) + " "));
    }
  }
}

TEST_F(CombinedBrightnessSlides, TheScreensaverGivesThePanelBackExactlyAsItWas) {
  const auto key = knownDisplay(1)->prefsKey(orvane::PrefKey::isDimBrightnessOnScreenSaver);
  ASSERT_EQ(step("defaults write " + key + " -bool true"), std::vector<std::string>{"stored " + key + " = 1"});
  const double before = panel();
  const double combinedBefore = stored();
  ASSERT_NEAR(before, 0.75, 1e-6);
  // A screensaver that stops while the dimming still moves, and one that stops long after.
  for (const char* running : {"0.05", "0.2", "3"}) {
    SCOPED_TRACE(testing::Message() << "screensaver for " << running << " s");
    step("screensaver start");
    step(std::string("wait ") + running);
    if (std::string(running) == "3") {
      // Dimmed to 0.5 on the combined scale: the panel at 0.01 + 0.3 / 0.8 * 0.99.
      EXPECT_NEAR(panel(), 0.38125, 1e-5);
      EXPECT_NEAR(stored(), 0.5, 1e-6);
    }
    step("screensaver stop");
    step("wait 3");
    EXPECT_NEAR(panel(), before, 1e-6);
    EXPECT_NEAR(stored(), combinedBefore, 1e-6);
  }
}

}  // namespace
}  // namespace orvane_test
