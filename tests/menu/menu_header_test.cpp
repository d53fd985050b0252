// The header and bottom rows: their geometry on each system, their buttons,
// and the shading they draw.
#include <gtest/gtest.h>

#include "base/prefs.h"
#include "menu/menu_bottom_icons.h"
#include "menu_fixture.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/recording_context.h"

namespace orvane_test {
namespace {

using orvane::MenuHeaderParams;
using orvane::PrefKey;

MenuHeaderParams withLines(int lines) {
  MenuHeaderParams p;
  p.title = "Norvik 27Q";
  for (int i = 0; i < lines; ++i) p.subtitles.push_back("line " + std::to_string(i));
  return p;
}

// No setup beyond the base fixture; most tests here build headers directly with makeMenuHeader,
// and only the bottom-row test launches the app.
class MenuRows : public StatusMenuTest {};

// The width is always 251; only the height varies. For example, on system 14 the two-line header
// is 84 tall, and dropping its upper border takes 10 points off, giving 74.
TEST_F(MenuRows, HeaderHeightFollowsLinesBorderCollapseAndSystem) {
  struct Case {
    int major;
    int lines;
    bool noUpperBorder;
    bool collapsed;
    double height;
  };
  const Case cases[] = {
      {14, 2, false, false, 84}, {14, 2, true, false, 74}, {14, 0, false, true, 37}, {11, 0, false, false, 44},
      {10, 0, false, false, 40}, {10, 1, true, true, 43},
  };
  for (const auto& c : cases) {
    setSystem(c.major);
    auto p = withLines(c.lines);
    p.noUpperBorder = c.noUpperBorder;
    p.isCollapsed = c.collapsed;
    // The streamed system and line count identify which case failed.
    EXPECT_EQ(orvane::makeMenuHeader(p)->frame(), platform::makeRect(0, 0, 251, c.height)) << c.major << " " << c.lines;
  }
}

// In the expected dump the two status lines sit 20 points apart (y 14 and 34) below the title at y
// 54, and the invisible collapse button covers 0 to 251 across and 5 to 79 down, carrying the
// header's tag 9.
TEST_F(MenuRows, HeaderLaysOutImageTitleLinesAndCollapseButton) {
  auto p = withLines(2);
  p.image = platform::Image::symbol("display");
  p.tagNumber = 9;
  auto header = orvane::makeMenuHeader(p);
  EXPECT_EQ(platform::sim::viewTreeDump(*header),
            (std::vector<std::string>{
                "menuViewHeader 0,0,251,84",
                "  imageView 14,52,20,20 image=display alpha=0.8",
                "  textField 40,54,177,16 text=\"Norvik 27Q\" alpha=0.8",
                "  textField 41,14,239,13 text=\"line 0\" alpha=0.8",
                "  textField 41,34,239,13 text=\"line 1\" alpha=0.8",
                "  button 0,5,251,74 tag=9 action=collapsibleClicked: alpha=0",
            }));
  // Without display icons the text moves left; a header that cannot collapse has no button.
  orvane::prefs().set(orvane::prefsKey(PrefKey::disableDisplayIcons), true);
  // Without the icon the title starts 25 points further left (40 to 15) and gains those 25 points
  // of width (177 to 202).
  auto plain = withLines(0);
  plain.cannotChangeCollapseState = true;
  EXPECT_EQ(platform::sim::viewTreeDump(*orvane::makeMenuHeader(plain)),
            (std::vector<std::string>{"menuViewHeader 0,0,251,44",
                                      "  textField 15,14,202,16 text=\"Norvik 27Q\" alpha=0.8"}));
}

// The power button is placed only by layout, at the right edge of the width passed in: x 267 on
// system 14 and 272 on system 10 for width 300; dropping the upper border moves it down one point
// on 14.
TEST_F(MenuRows, PowerButtonComesWithTheLayoutAtTheRightEdge) {
  struct Case {
    int major;
    bool noUpperBorder;
    platform::Rect frame;
  };
  const Case cases[] = {
      {14, false, platform::makeRect(267, 12, 20, 20)},
      {14, true, platform::makeRect(267, 13, 20, 20)},
      {10, false, platform::makeRect(272, 14, 20, 20)},
  };
  for (const auto& c : cases) {
    setSystem(c.major);
    auto p = withLines(0);
    p.noUpperBorder = c.noUpperBorder;
    p.usePowerButton = true;
    p.powerOn = true;
    p.tagNumber = 4;
    auto header = orvane::makeMenuHeader(p);
    // Layout reads the frame height, so it is set first: 34 without an upper border, 44 with one.
    header->setFrameSize({300, c.noUpperBorder ? 34.0 : 44.0});
    header->layout(300, false);
    auto button = powerButton(*header);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), c.frame) << c.major;
    // As the last subview the power button is drawn over the full-width collapse button and takes
    // its clicks.
    EXPECT_EQ(header->subviews().back(), button);  // above the collapse button
    EXPECT_EQ(button->tag, 4);
    EXPECT_EQ(button->action, "powerButtonClicked:");
    // The collapse button is stretched to the width given to layout.
    EXPECT_EQ(header->clickableButton->frame().size.width, 300);
    // Another layout replaces the button instead of adding one.
    header->layout(300, false);
    int buttons = 0;
    for (auto& sub : header->subviews()) buttons += sub->identifier == "headerButton";
    EXPECT_EQ(buttons, 1);
  }
}

// In the on state the on-name is the image and the off-name the pressed image, and the off state
// swaps them; without names, system 14 uses the power.circle pair and system 11 the i.circle pair;
// with powerOn unset there is no button at all.
TEST_F(MenuRows, PowerButtonImagesByStateNamesAndSystem) {
  struct Case {
    int major;
    std::optional<bool> on;
    std::optional<std::string> onName, offName;
    std::string image, pressed;  // empty: no button
  };
  const Case cases[] = {
      {14, true, "lightbulb.circle.fill", "lightbulb.circle", "lightbulb.circle.fill", "lightbulb.circle"},
      {14, false, "lightbulb.circle.fill", "lightbulb.circle", "lightbulb.circle", "lightbulb.circle.fill"},
      {14, true, std::nullopt, std::nullopt, "power.circle.fill", "power.circle"},
      {11, false, std::nullopt, std::nullopt, "i.circle", "i.circle.fill"},
      {14, std::nullopt, std::nullopt, std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    setSystem(c.major);
    auto p = withLines(0);
    p.usePowerButton = true;
    p.powerOn = c.on;
    p.headerPowerOnIconName = c.onName;
    p.headerPowerOffIconName = c.offName;
    auto header = orvane::makeMenuHeader(p);
    header->layout(251, false);
    auto button = findPowerButton(*header);
    if (c.image.empty()) {
      EXPECT_FALSE(button);
      continue;
    }
    ASSERT_TRUE(button);
    EXPECT_EQ(button->imageName(), c.image);
    ASSERT_TRUE(button->alternateImage);
    EXPECT_EQ(button->alternateImage->name, c.pressed);
  }
  // No power button when the header may not use one.
  auto p = withLines(0);
  p.powerOn = true;
  auto header = orvane::makeMenuHeader(p);
  header->layout(251, false);
  EXPECT_FALSE(findPowerButton(*header));
}

TEST_F(MenuRows, HeaderShadingBandsFadeOutwardsAndStayFlatInDark) {
  auto header = orvane::makeMenuHeader(withLines(0));
  // Sets the appearance, draws into a recording context and rounds each operation's alpha to four
  // places, so values such as 1/60 compare as 0.0167.
  auto alphas = [&](platform::AppearanceName appearance) {
    header->appearance = appearance;
    platform::RecordingContext context;
    header->draw(header->bounds(), context);
    std::vector<double> out;
    for (auto& op : context.ops()) out.push_back(std::round(op.color.alpha * 10000) / 10000);
    return out;
  };
  // Upper strips, lower strips, then the header's light band.
  EXPECT_EQ(alphas(platform::AppearanceName::aqua),
            (std::vector<double>{0.05, 0.025, 0.0167, 0.0125, 0.05, 0.025, 0.0167, 0.0125, 0.6}));
  EXPECT_EQ(alphas(platform::AppearanceName::darkAqua),
            (std::vector<double>{0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.02, 0.1}));
  platform::RecordingContext context;
  header->draw(header->bounds(), context);
  // Operation 3 is the last upper strip, 4 points tall at y 37; operation 7 the last lower strip
  // at y 3; operation 8 the band filling the 30 points between them, from y 7 to 37.
  EXPECT_EQ(entryAt(context.ops(), 3, "drawing operation").rect, platform::makeRect(0, 37, 251, 4));
  EXPECT_EQ(entryAt(context.ops(), 7, "drawing operation").rect, platform::makeRect(0, 3, 251, 4));
  EXPECT_EQ(entryAt(context.ops(), 8, "drawing operation").rect, platform::makeRect(0, 7, 251, 30));

  // Collapsed without an upper border: only the band, over the whole header.
  auto p = withLines(0);
  p.noUpperBorder = true;
  p.isCollapsed = true;
  auto flat = orvane::makeMenuHeader(p);
  platform::RecordingContext flatContext;
  flat->draw(flat->bounds(), flatContext);
  ASSERT_EQ(flatContext.ops().size(), 1u);
  // This header is 27 tall, and the band alone fills it.
  EXPECT_EQ(flatContext.ops()[0].rect, platform::makeRect(0, 0, 251, 27));
}

TEST_F(MenuRows, BottomRowOffersSettingsUpdateOrToolsAndQuit) {
  launchApp();
  // A fixed menu width of 300 makes the bottom-row x positions predictable.
  orvane::statusMenu()->sizeOverride = platform::Size{300, 500};
  orvane::prefs().set(orvane::prefsKey(PrefKey::collapseToolsMenuToIconRow), false);
  orvane::updateMenu();
  auto buttons = bottomButtons();
  ASSERT_EQ(buttons.size(), 3u);
  std::vector<double> xs;
  for (auto& b : buttons) xs.push_back(b->frame().origin.x);
  // Settings, update and quit, spaced 30 and then 40 points apart.
  EXPECT_EQ(xs, (std::vector<double>{197, 227, 267}));
  EXPECT_EQ(buttons[0]->imageName(), "gearshape.circle");
  EXPECT_EQ(buttons[0]->action, "prefsClicked:");
  EXPECT_EQ(buttons[1]->imageName(), "arrow.triangle.2.circlepath.circle");
  EXPECT_EQ(buttons[2]->imageName(), "multiply.circle");
  EXPECT_EQ(buttons[2]->action, "terminate:");
  // The update button starts a check the person sees; quit goes to the application.
  const int checks = platform::sim::updaterRecord().userChecks;
  // The update button counts as a check started by the person, raising the user-check counter by
  // one.
  buttons[1]->performClick();
  EXPECT_EQ(platform::sim::updaterRecord().userChecks, checks + 1);
  const int quits = platform::Application::shared()->terminateRequests();
  buttons[2]->performClick();
  EXPECT_EQ(platform::Application::shared()->terminateRequests(), quits + 1);

  orvane::prefs().set(orvane::prefsKey(PrefKey::collapseToolsMenuToIconRow), true);
  orvane::updateMenu();
  // With the option on, the second button opens the tools: it sends the collapse action with tag
  // 0, the tools' tag.
  auto tools = entryAt(bottomButtons(), 1, "bottom-row button");
  EXPECT_EQ(tools->imageName(), "ellipsis.circle.fill");
  EXPECT_EQ(tools->action, "collapsibleClicked:");
  EXPECT_EQ(tools->tag, 0);
  setSystem(11);
  orvane::updateMenu();
  // On system 11 the settings button uses the gearshape image without the circle.
  EXPECT_EQ(entryAt(bottomButtons(), 0, "bottom-row button")->imageName(), "gearshape");
}

}  // namespace
}  // namespace orvane_test
