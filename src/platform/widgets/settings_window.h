// Settings-window library stand-in: one titled window whose toolbar switches
// between panes. The program hands it its panes (each gives an identifier, a
// title, a toolbar image and the view controller whose view is the pane), the
// kind of switcher (a toolbar item per pane, or one segmented control), and
// whether switching animates and a single pane hides the toolbar. Showing
// loads the pane's view into the window under the switcher, sizes the window
// to the pane (keeping its top edge), brings it front, makes it key and
// activates the application. The window is made once and kept; closing it
// keeps the controller, and the next show brings the same window back.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/image.h"
#include "platform/widgets/view.h"
#include "platform/widgets/view_controller.h"
#include "platform/widgets/window_controller.h"

namespace platform {

// What the library asks of each pane.
class SettingsPane {
 public:
  virtual ~SettingsPane() = default;
  virtual std::string paneIdentifier() const = 0;
  // The text under the pane's toolbar item (and the window's title while it shows).
  virtual std::string paneTitle() const = 0;
  // Asked each time the switcher is built; none leaves the item without an image.
  virtual std::optional<Image> toolbarItemIcon() const = 0;
  // The controller whose view the window shows for the pane.
  virtual std::shared_ptr<ViewController> paneViewController() = 0;
};

// How the panes are switched: a toolbar item per pane, or one segmented control.
enum class SettingsWindowStyle { toolbarItems, segmentedControl };
enum class PaneSwitchAnimation { no, yes };
// Whether the switcher shows when there is only one pane.
enum class SinglePaneToolbar { shown, hidden };

class SettingsWindowController : public WindowController {
 public:
  // Height of the switcher above the pane: a toolbar item is an image over its title.
  static constexpr double kToolbarItemsHeight = 56;
  static constexpr double kSegmentedControlHeight = 40;
  static constexpr double kToolbarItemWidth = 72;

  SettingsWindowController(std::vector<std::shared_ptr<SettingsPane>> panes, SettingsWindowStyle style,
                           PaneSwitchAnimation animation, SinglePaneToolbar singlePaneToolbar);
  std::string kind() const override { return "settingsWindowController"; }

  // Shows the pane with this identifier (none, or one the window does not
  // have: the pane shown last, the first pane the first time), brings the
  // window front, makes it key and activates the application.
  void show(const std::optional<std::string>& paneIdentifier = std::nullopt);
  // The person clicks the pane's toolbar item (or its segment): the window
  // shows that pane. False when there is no such pane or the window is not visible.
  bool selectPane(const std::string& identifierOrTitle);

  const std::vector<std::shared_ptr<SettingsPane>>& panes() const { return panes_; }
  SettingsWindowStyle style() const { return style_; }
  bool animatesPaneSwitches() const { return animation_ == PaneSwitchAnimation::yes; }
  bool hidesToolbarForSinglePane() const { return singlePaneToolbar_ == SinglePaneToolbar::hidden; }
  // The pane the window shows (or showed last); none before the first show.
  std::optional<std::string> selectedPaneIdentifier() const;
  // The switcher above the pane: a strip of toolbar item buttons (identifier
  // and title of their pane) or one segmented control.
  const std::shared_ptr<View>& toolbarView() const { return toolbar_; }
  // What was done, one line each: "show General", "select App Menu".
  const std::vector<std::string>& callLog() const { return log_; }

  // The shown pane's size constraints changed: the window takes its new size.
  void windowConstraintsChanged() override;

  // The toolbar's clicks come back here.
  const ActionTable& actionTable() const override;

 private:
  std::optional<std::size_t> indexOf(const std::string& identifierOrTitle) const;
  void buildToolbar();
  void markSelected();
  double toolbarHeight() const;
  void displayPane(std::size_t index);
  void toolbarItemClicked(Object* sender);
  void segmentClicked(Object* sender);

  std::vector<std::shared_ptr<SettingsPane>> panes_;
  SettingsWindowStyle style_;
  PaneSwitchAnimation animation_;
  SinglePaneToolbar singlePaneToolbar_;
  std::shared_ptr<View> toolbar_;
  std::shared_ptr<View> shownPaneView_;
  std::optional<std::size_t> selected_;
  bool placed_ = false;
  std::vector<std::string> log_;
};

}  // namespace platform
