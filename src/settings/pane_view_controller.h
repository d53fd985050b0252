// The pattern every settings pane follows. A pane is a view controller made
// from a scene of the "Main" storyboard, which builds its view and connects
// its outlets; the pane gives the settings window its identifier, title and
// toolbar image. Its content is a grid of settings rows built in code from
// the settings store when the view loads and rebuilt whole after every
// change, then placed in the pane's scroll view with boxes behind its
// collapsible sections.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/settings_window.h"
#include "platform/widgets/view_controller.h"
#include "ui/gui_constants.h"
#include "ui/gui_sections.h"

namespace orvane {

// A grid being built: the grid, the running height of its rows and the
// sections opened and closed so far.
struct PaneGrid {
  std::shared_ptr<platform::GridView> grid;
  double height = 0;
  std::vector<GUI::SectionRecord> sections;
};

// An outlet to a constant layout constraint: the view that holds it and its anchor.
struct LayoutConstraintOutlet {
  std::weak_ptr<platform::View> view;
  platform::LayoutAnchor anchor = platform::LayoutAnchor::none;

  // The constraint's constant; none when the outlet is not connected.
  std::optional<double> constant() const;
  // False when the outlet is not connected.
  bool setConstant(double constant);
};

class PaneViewController : public platform::ViewController, public platform::SettingsPane {
 public:
  // The scene's view: builds the pane's view and connects its outlets.
  using SceneLoader = std::function<std::shared_ptr<platform::View>(PaneViewController& pane)>;

  PaneViewController(std::string paneIdentifier, std::string paneTitle, std::string toolbarSymbol);
  std::string kind() const override { return "paneViewController"; }

  // What the settings window asks of the pane.
  std::string paneIdentifier() const override { return paneIdentifier_; }
  std::string paneTitle() const override { return paneTitle_; }
  // The toolbar symbol as a monochrome image at the system font size, made on every call.
  std::optional<platform::Image> toolbarItemIcon() const override;
  std::shared_ptr<platform::ViewController> paneViewController() override { return shared_from_this(); }

  // Outlets: the scroll view and its document view, which receives the grid.
  std::shared_ptr<platform::ScrollView> scrollerView;
  std::shared_ptr<platform::View> scrolledView;
  // The grid shown now; none before the first build.
  std::shared_ptr<platform::GridView> gridView;

  // Rebuilds the pane's grid from the settings store; nothing while the view is not loaded.
  virtual void rebuildPane();

  void setSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }

  // The widths of a pane grid's four columns.
  using ColumnWidths = std::array<double, 4>;

 protected:
  std::shared_ptr<platform::View> loadView() override;
  // Background colour, the pane's own preparation, then its first build.
  void viewDidLoad() override;
  virtual void preparePane() {}

  // The first steps of a rebuild: none when the view is not loaded, else a
  // new grid with the four column widths (by default the panes' own).
  std::optional<PaneGrid> beginRebuild(const ColumnWidths& widths = {GUI::gridColumnWidth1, GUI::gridColumnWidth2,
                                                                     GUI::gridColumnWidth3, GUI::gridColumnWidth4});
  // The last steps: the grid placed in the scroll view (the document at
  // least `minimumHeight` high, the scroll position kept from the top), the
  // section boxes drawn, and the grid kept.
  void finishRebuild(PaneGrid& build, double minimumHeight);

 private:
  std::string paneIdentifier_;
  std::string paneTitle_;
  std::string toolbarSymbol_;
  SceneLoader sceneLoader_;
};

// A row of a push button over the control columns, after an empty first
// cell; adds the row height, its bottom padding and the grid's row spacing.
double addButtonRow(platform::GridView& grid, const std::shared_ptr<platform::Button>& button, double rowHeight,
                    double bottomPadding = 0,
                    platform::GridCellPlacement yPlacement = platform::GridCellPlacement::inherited);
// The same after `first` (a label) in the first cell.
double addButtonRow(platform::GridView& grid, const std::shared_ptr<platform::View>& first,
                    const std::shared_ptr<platform::Button>& button, double rowHeight, double bottomPadding = 0,
                    platform::GridCellPlacement yPlacement = platform::GridCellPlacement::inherited);

// The panes' separator: a line in the system separator colour with 6 points above and below.
double addPaneSeparator(platform::GridView& grid);

// A push button of the panes' grids that sends `action` to `target`.
std::shared_ptr<platform::Button> paneButton(const std::string& title, const std::string& action,
                                             const std::shared_ptr<platform::Responder>& target);

}  // namespace orvane
