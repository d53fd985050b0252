// The settings window: its panes made from the storyboard, the first and
// later showings, Command-W, and the pane switcher on each system.
#include <gtest/gtest.h>

#include <algorithm>

#include "menu/status_menu.h"
#include "platform/sim/input.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/storyboard.h"
#include "settings_fixture.h"

namespace orvane_test {
namespace {

using namespace orvane;

// Each test calls launch itself, as the switcher test relaunches once per system version.
class SettingsWindow : public SettingsTest {};

// The six panes in switcher order. The accessors are called afresh at every use, so a controller
// replaced by a refresh, or left null, is what the caller sees.
std::vector<std::shared_ptr<PaneViewController>> allPanes() {
  return {generalPane(), displaysPane(), appMenuPane(), keyboardPane(), advancedPane(), aboutPane()};
}

// Whether each pane was built when the window became key.
struct BuiltWhenShown : platform::WindowDelegate {
  // One entry per pane, in allPanes order, appended each time the window becomes key. The
  // first-show test expects exactly six trues, so a second becoming-key before its check would
  // fail it.
  std::vector<bool> built;
  // The About pane has no grid, so it counts as built once its version label has text.
  void windowDidBecomeKey(platform::Window&) override {
    for (auto& pane : allPanes())
      built.push_back(pane->isViewLoaded() && (pane == aboutPane() ? aboutPane()->versionLabel->stringValue != ""
                                                                   : pane->gridView != nullptr));
  }
};

// Every pane's label column (the grid's first column, its labels trailing)
// holds each label whole: as wide as its text and ending at the column's
// edge, so that no label is squeezed against the window's side.
TEST_F(SettingsWindow, EveryPanesLabelColumnHoldsItsLabelsWhole) {
  launch();
  pressSettingsButton();
  for (auto& pane : allPanes()) {
    if (!pane->gridView) continue;  // the About pane has no grid
    auto& grid = *pane->gridView;
    // Layout runs first so that the column width and label frames are the ones the window would
    // show.
    grid.layoutSubtreeIfNeeded();
    // A column with no width counts as 0, so every label in it fails the edge check.
    const double edge = grid.column(0)->width.value_or(0);
    for (std::size_t row = 0; row < grid.numberOfRows(); ++row) {
      auto cell = grid.cell(0, row);
      // A row whose first cell is merged across several columns holds no label of the label
      // column, so it is skipped.
      const bool spans = std::any_of(grid.merges().begin(), grid.merges().end(), [&](const auto& m) {
        return m.rows.location == row && m.columns.location == 0 && m.columns.length > 1;
      });
      auto label = cell ? platform::objectAs<platform::TextField>(cell->contentView) : nullptr;
      // Rows with no text field in the first cell, or an empty one, have no label to measure.
      if (spans || !label || label->stringValue.empty()) continue;
      SCOPED_TRACE(pane->title + ": " + label->stringValue);
      // A frame as wide as the fitting width means the label was not squeezed. A max X equal to
      // the column width means it sits trailing against the column's edge.
      EXPECT_EQ(label->frame().size.width, label->fittingSize().width);
      EXPECT_EQ(label->frame().maxX(), edge);
    }
  }
}

TEST_F(SettingsWindow, TheFirstShowBuildsEveryPaneBeforeTheWindowAppearsAndLaterShowsReuseIt) {
  launch();
  EXPECT_TRUE(generalPane()->isViewLoaded());  // start-up lays out the General pane
  auto probe = std::make_shared<BuiltWhenShown>();
  // The probe is set before the first show, so it sees the window's first becoming key.
  settingsWindowController()->window()->setDelegate(probe);
  // The menu is opened so the test can check that pressing Settings closes it.
  statusMenu()->open();

  markLog();
  pressSettingsButton();
  EXPECT_TRUE(loggedContains("Settings clicked"));
  // All six panes were built before the window first became key.
  EXPECT_EQ(probe->built, std::vector<bool>(6, true));
  EXPECT_FALSE(settingsPanesNeedLayout);
  EXPECT_FALSE(statusMenu()->isOpen());
  auto window = settingsWindowController()->window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(window->title, "General");
  EXPECT_EQ(settingsWindowController()->selectedPaneIdentifier(), "General");
  // The count is kept to check that the second show activates the app exactly once more.
  const int activations = platform::Application::shared()->activations();
  EXPECT_GE(activations, 1);

  // The person looks at another pane, closes the window and opens it again.
  ASSERT_TRUE(settingsWindowController()->selectPane("App Menu"));
  // After closing, only the colour enforcer's window is open.
  window->performClose();
  EXPECT_TRUE(platform::sim::openWindows().size() == 1);  // the colour enforcer's only
  std::vector<int> layouts;
  // Layout passes are recorded after the close so the second show can be checked to lay out no
  // pane again.
  for (auto& pane : allPanes()) layouts.push_back(pane->view()->layoutPasses());
  pressSettingsButton();
  EXPECT_EQ(settingsWindowController()->window(), window);
  EXPECT_TRUE(window->isVisible());
  // App Menu's window title is "Menu". The reopened window shows the pane shown last, not General.
  EXPECT_EQ(window->title, "Menu");  // the pane shown last
  EXPECT_EQ(platform::Application::shared()->activations(), activations + 1);
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    EXPECT_EQ(allPanes()[i]->view()->layoutPasses(), layouts[i]) << allPanes()[i]->paneIdentifier();
    // Each pane loaded its view once across both showings.
    EXPECT_EQ(allPanes()[i]->viewDidLoadCount(), 1);
  }
  // The log has a single select, for App Menu; the second show only shows again.
  EXPECT_EQ(settingsWindowController()->callLog(),
            (std::vector<std::string>{"show General", "select App Menu", "show App Menu"}));
}

TEST_F(SettingsWindow, RefreshingBeforeAnyShowMakesFiveControllersAndBuildsOnlyGeneral) {
  launch();
  auto general = generalPane()->gridView;
  // Start-up had built General's grid; the refresh replaces it and leaves the other panes
  // unloaded.
  refreshSettingsPanes();

  auto scenes = platform::sim::instantiatedScenes();
  std::sort(scenes.begin(), scenes.end());
  // About is not among the scenes this refresh instantiated.
  EXPECT_EQ(scenes, (std::vector<std::string>{"Main advanced", "Main appMenu", "Main displays", "Main general",
                                              "Main keyboard"}));
  EXPECT_NE(generalPane()->gridView, general);
  for (auto& pane : std::vector<std::shared_ptr<PaneViewController>>{displaysPane(), appMenuPane(), keyboardPane(),
                                                                     advancedPane()})
    EXPECT_FALSE(pane->isViewLoaded()) << pane->paneIdentifier();
}

TEST_F(SettingsWindow, ASceneOfTheWrongClassLeavesItsPaneEmptyAndTheWindowUnmade) {
  launch();
  // Neither replacement is the controller class its pane expects: a plain view controller for
  // about, and a General controller for advanced.
  platform::Storyboard::registerScene("Main", "about", [] { return std::make_shared<platform::ViewController>(); });
  platform::Storyboard::registerScene("Main", "advanced", [] { return std::make_shared<GeneralViewController>(); });
  markLog();
  refreshSettingsPanes();
  pressSettingsButton();

  // A scene of the wrong class leaves its pane null. With a pane missing, no settings window
  // controller is made, so pressing Settings opens no window.
  EXPECT_EQ(aboutPane(), nullptr);
  EXPECT_EQ(advancedPane(), nullptr);
  EXPECT_EQ(settingsWindowController(), nullptr);
  EXPECT_TRUE(loggedContains("the storyboard has no settings pane \"advanced\""));
  EXPECT_EQ(platform::sim::openWindows().size(), 1u);  // the colour enforcer's only
  // The panes that exist were laid out and built all the same.
  EXPECT_NE(appMenuPane()->gridView, nullptr);
  EXPECT_NE(keyboardPane()->gridView, nullptr);
}

TEST_F(SettingsWindow, CommandWAloneClosesTheWindow) {
  launch();
  pressSettingsButton();
  auto window = settingsWindowController()->window();
  const auto w = *platform::sim::keyCodeForName("w");
  // Command with Shift, Option, Caps Lock or Control; then Command alone.
  const std::vector<std::pair<std::uint64_t, bool>> cases = {
      {0x120000, false}, {0x180000, false}, {0x110000, false}, {0x140000, false}, {0x100000, true},
  };
  // The closing case comes last, so each earlier press is tried against a visible window.
  for (auto [flags, closes] : cases) {
    platform::sim::pressKey(w, flags);
    advance(0);
    // Flags are printed in hex so a failure names the modifier mask.
    EXPECT_EQ(window->isVisible(), !closes) << std::hex << flags;
  }
}

TEST_F(SettingsWindow, ThePaneSwitcherIsASegmentedControlBeforeMacOS11AndToolbarItemsFrom11) {
  for (int system : {10, 11}) {
    // A fresh machine and fresh app globals come before each launch, so the second system's launch
    // meets none of the first one's window and panes.
    startMachine();
    resetAppGlobals();
    launch(system);
    pressSettingsButton();
    auto controller = settingsWindowController();
    // The toolbar view's subviews are the switcher: one segmented control before 11, one button
    // per pane from 11.
    const auto& switcher = controller->toolbarView()->subviews();
    std::vector<std::string> identifiers, titles, images;
    if (system == 10) {
      EXPECT_EQ(controller->style(), platform::SettingsWindowStyle::segmentedControl);
      ASSERT_EQ(switcher.size(), 1u);
      auto segmented = platform::objectAs<platform::SegmentedControl>(switcher[0]);
      ASSERT_TRUE(segmented);
      for (auto& segment : segmented->segments()) {
        identifiers.push_back(segment.identifier);
        titles.push_back(segment.label);
        // A segment without an image records "-", so a missing image shows up as a mismatch in the
        // list.
        images.push_back(segment.image ? segment.image->name : "-");
      }
      // Segment 2 is App Menu's, so its window title must read "Menu".
      segmented->clickSegment(2);
      EXPECT_EQ(controller->window()->title, "Menu");
      // Segment images use underscored names, while toolbar items use dotted symbol names for the
      // same six pictures.
      EXPECT_EQ(images, (std::vector<std::string>{"switch_2", "display_2", "filemenu_and_cursorarrow", "keyboard",
                                                  "gearshape_2", "tag"}));
    } else {
      EXPECT_EQ(controller->style(), platform::SettingsWindowStyle::toolbarItems);
      for (auto& view : switcher) {
        auto item = platform::objectAs<platform::Button>(view);
        ASSERT_TRUE(item);
        identifiers.push_back(item->identifier.value_or("-"));
        titles.push_back(item->title);
        // Only a symbol image is recorded; any other image, or none, gives "-".
        images.push_back(item->image && item->image->isSymbol ? item->image->name : "-");
      }
      // The third toolbar item is App Menu's, so clicking it must give the same "Menu" title as
      // the segment click.
      viewAs<platform::Button>(entryAt(switcher, 2, "toolbar item"), "third toolbar item")->performClick();
      EXPECT_EQ(controller->window()->title, "Menu");
      EXPECT_EQ(images, (std::vector<std::string>{"switch.2", "display.2", "filemenu.and.cursorarrow", "keyboard",
                                                  "gearshape.2", "tag"}));
    }
    EXPECT_EQ(identifiers, (std::vector<std::string>{"General", "Displays", "App Menu", "Keyboard", "Advanced", "About"}));
    // Titles match the identifiers except for App Menu, whose title is "Menu".
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Displays", "Menu", "Keyboard", "Advanced", "About"}));
    // Checked after the click in both branches, so each switcher style must select App Menu.
    EXPECT_EQ(controller->selectedPaneIdentifier(), "App Menu");
    EXPECT_TRUE(controller->animatesPaneSwitches());
    EXPECT_TRUE(controller->hidesToolbarForSinglePane());
  }
}

}  // namespace
}  // namespace orvane_test
