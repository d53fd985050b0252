/*
 * Ties a pane's view loading to its grid rebuilds and supplies the row helpers the panes use. On
 * load the scroll view gets its background, then preparePane and rebuildPane run, in that order. A
 * rebuild has two halves. beginRebuild gives a fresh four-column grid, and only once the view is
 * loaded. Between the halves a subclass fills the PaneGrid and adds up its height and section
 * records. finishRebuild then places the grid, draws the section boxes and keeps the grid as
 * gridView.
 */
#include "settings/pane_view_controller.h"

#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "ui/gui_constants.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_symbol_image.h"

namespace orvane {

// The weak view is locked on each call, so once the holding view is gone the outlet answers none.
std::optional<double> LayoutConstraintOutlet::constant() const {
  auto holder = view.lock();
  return holder ? holder->constantConstraint(anchor) : std::nullopt;
}

bool LayoutConstraintOutlet::setConstant(double constant) {
  // False either when the view is gone or when the view itself reports that the constraint was not
  // set.
  auto holder = view.lock();
  return holder && holder->setConstantConstraint(anchor, constant);
}

PaneViewController::PaneViewController(std::string paneIdentifier, std::string paneTitle, std::string toolbarSymbol)
    : paneIdentifier_(std::move(paneIdentifier)),
      paneTitle_(std::move(paneTitle)),
      toolbarSymbol_(std::move(toolbarSymbol)) {}

std::optional<platform::Image> PaneViewController::toolbarItemIcon() const {
  return GUI::symbolImage(toolbarSymbol_, paneTitle_, GUI::SymbolMode::pane, {}, platform::Font::systemFontSize, 2.0);
}

std::shared_ptr<platform::View> PaneViewController::loadView() {
  // A scene loader, once set, replaces the base loading entirely; without one the platform's
  // default loading runs.
  if (sceneLoader_) return sceneLoader_(*this);
  return ViewController::loadView();
}

void PaneViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Skipped when the scroll view outlet is not connected; the colour is resolved against the
  // application's effective appearance at the moment the view loads.
  if (scrollerView)
    scrollerView->backgroundColor = platform::resolveColor(
        platform::NamedColor::windowBackground, platform::Application::shared()->effectiveAppearance());
  preparePane();
  rebuildPane();
}

void PaneViewController::rebuildPane() {
  // The base rebuild adds no rows: it finishes an empty grid and passes GUI::paneContentWidth as
  // the minimum height.
  if (auto build = beginRebuild()) finishRebuild(*build, GUI::paneContentWidth);
}

std::optional<PaneGrid> PaneViewController::beginRebuild(const ColumnWidths& widths) {
  // Rebuilds asked for before the view loads build nothing; viewDidLoad builds the pane when the
  // view does load.
  if (!isViewLoaded()) return std::nullopt;
  PaneGrid build;
  build.grid = GUI::makeGrid(widths[0], widths[1], widths[2], widths[3]);
  return build;
}

void PaneViewController::finishRebuild(PaneGrid& build, double minimumHeight) {
  if (scrolledView && scrollerView) {
    // The grid shown so far (gridView) is passed in alongside the new one, before it is replaced
    // below.
    GUI::layoutPaneInScrollView(*scrolledView, *scrollerView, build.grid, gridView, build.height, minimumHeight);
    GUI::drawSectionBoxes(build.grid, *scrolledView, build.sections, /*solid=*/false, 0);
  }
  // Kept even when the outlets are not connected, so gridView always names the last grid built.
  gridView = build.grid;
}

double addButtonRow(platform::GridView& grid, const std::shared_ptr<platform::Button>& button, double rowHeight,
                    double bottomPadding, platform::GridCellPlacement yPlacement) {
  return addButtonRow(grid, std::make_shared<platform::View>(), button, rowHeight, bottomPadding, yPlacement);
}

double addButtonRow(platform::GridView& grid, const std::shared_ptr<platform::View>& first,
                    const std::shared_ptr<platform::Button>& button, double rowHeight, double bottomPadding,
                    platform::GridCellPlacement yPlacement) {
  auto row = grid.addRow({first, button});
  row->height = rowHeight;
  row->bottomPadding = bottomPadding;
  row->yPlacement = yPlacement;
  const std::size_t columns = grid.numberOfColumns();
  // Merges the new last row's cells from column 1 across columns − 2 cells, which is columns 1 and
  // 2 in a four-column grid; with fewer than two columns the count is 0, so the unsigned
  // subtraction never wraps.
  grid.mergeCells({1, columns >= 2 ? columns - 2 : 0}, {grid.numberOfRows() - 1, 1});
  // The height the row adds. For example, a 20-point row with 4 points of padding adds 24 plus
  // GUI::gridRowSpacing.
  return rowHeight + bottomPadding + GUI::gridRowSpacing;
}

double addPaneSeparator(platform::GridView& grid) {
  const auto color = platform::resolveColor(platform::NamedColor::separator,
                                            platform::Application::shared()->effectiveAppearance());
  // The 6 and 6 are the points above and below the line; the returned height is whatever
  // addSeparatorRow reports.
  return GUI::addSeparatorRow(grid, color, 6, 6);
}

std::shared_ptr<platform::Button> paneButton(const std::string& title, const std::string& action,
                                             const std::shared_ptr<platform::Responder>& target) {
  auto button = platform::Button::push(title, action);
  button->setTarget(target);
  // A push button's own size: its title and the bezel's insets.
  button->setFrameSize({button->font.sizeOf(title).width + 28, 20});
  return button;
}

}  // namespace orvane
