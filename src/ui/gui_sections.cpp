/*
 * Builds the collapsible sections of a settings pane in a grid, places the grid in its scroll view
 * and draws boxes behind the sections. The caller threads a running height and a vector of
 * SectionRecord through the calls. addDisclosureRow appends a record whose top is the height
 * before its row, and closeSection fills in the last record's bottom. layoutPaneInScrollView sizes
 * the document view. drawSectionBoxes turns the recorded heights into y-up rectangles from that
 * document height, so it has to run after the layout.
 */
#include "ui/gui_sections.h"

#include <algorithm>

#include "base/device.h"
#include "base/log.h"
#include "base/prefs.h"
#include "platform/widgets/application.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/text_field.h"
#include "ui/gui_box.h"
#include "ui/gui_constants.h"

namespace orvane::GUI {
namespace {

using platform::makeRect;

platform::Color sectionColor(platform::NamedColor name) {
  // Resolved against the app's appearance at the moment the row is built.
  return platform::resolveColor(name, platform::Application::shared()->effectiveAppearance());
}

bool isExpanded(const DisclosureRowParams& p) {
  // The stored flag is compared with `inverted`: stored true with inverted true reads as
  // collapsed. The key combines `key` and `item`.
  if (p.global || p.noTag) return prefs().boolForKey(prefsKey(p.key, p.item)) != p.inverted;
  // The section of a device that is not there stays collapsed.
  auto device = deviceWithTagNumber(p.tag);
  // A device with the tag number reads the flag from its own preferences under the same key and
  // item.
  return device && device->prefsBool(p.key, p.item) != p.inverted;
}

// A row of `view` merged from column 0 over all columns but the last.
void addSectionRow(platform::GridView& grid, const std::shared_ptr<platform::View>& view, double rowHeight) {
  auto row = grid.addRow({view});
  const std::size_t index = grid.numberOfRows() - 1;
  grid.mergeCells({0, grid.numberOfColumns() - 1}, {index, 1});
  if (auto cell = grid.cell(1, index)) cell->xPlacement = platform::GridCellPlacement::fill;
  // Zero padding keeps the row exactly rowHeight high, matching what the callers add to the
  // running height.
  row->topPadding = 0;
  row->height = rowHeight;
  row->bottomPadding = 0;
}

}  // namespace

void addDisclosureRow(double& height, std::vector<SectionRecord>& sections, platform::GridView& grid,
                      const DisclosureRowParams& p) {
  const bool expanded = isExpanded(p);
  const auto state = expanded ? platform::ControlState::on : platform::ControlState::off;
  const std::string identifier(rawValue(p.key));
  // The label only holds the buttons and highlight, which are placed by their own frames.
  auto holder = platform::TextField::labelWithString("\n");

  auto disclosure = std::make_shared<platform::Button>();
  disclosure->bezelStyle = platform::BezelStyle::disclosure;
  disclosure->action = p.action;
  disclosure->title = "";
  if (!p.noTag) disclosure->tag = p.tag;
  disclosure->state = state;
  // The triangle is turned a quarter turn to point down when the section is open.
  disclosure->frameRotation = expanded ? 90 : 0;
  disclosure->identifier = identifier;
  // Starts one point past the first column and its spacing; the title begins 14 points further
  // right.
  disclosure->setFrame(makeRect(gridColumnWidth1 + gridColumnSpacing + 1, 0, 8, 16));

  auto title = platform::Button::push(p.title, p.action);
  title->alignment = platform::TextAlignment::left;
  title->isBordered = false;
  title->font = platform::Font::boldSystemFont(12);
  if (!p.noTag) title->tag = p.tag;
  title->state = state;
  title->identifier = identifier;
  // A push button's own width: its title and the bezel's insets.
  title->setFrame(makeRect(gridColumnWidth1 + gridColumnSpacing + 15, 0, title->font.sizeOf(p.title).width + 28, 16));

  if (expanded) {
    // With G as the first column plus spacing, the triangle starts at G+1 and the title ends at
    // G+43 plus the title width. The highlight then starts at G-9 and is the title width plus 32
    // wide.
    auto highlight = std::make_shared<platform::Box>(makeRect(disclosure->frame().minX() - 10, 0,
                                                              title->frame().maxX() - disclosure->frame().minX() - 10, 16));
    highlight->boxType = platform::BoxType::custom;
    highlight->cornerRadius = 5;
    highlight->fillColor = sectionColor(platform::NamedColor::textBackground);
    highlight->borderColor = sectionColor(platform::NamedColor::systemGray);
    holder->addSubview(highlight);
  }
  // Added after the highlight so the buttons draw above it, with the triangle on top.
  holder->addSubview(title);
  holder->addSubview(disclosure);

  const double rowHeight = 18;
  addSectionRow(grid, holder, rowHeight);
  // The section's top is the height before its row is counted; bottom stays empty until
  // closeSection.
  sections.push_back({height, false, std::nullopt});
  height += rowHeight + gridRowSpacing;
}

void closeSection(double& height, std::vector<SectionRecord>& sections, platform::GridView& grid) {
  auto label = platform::TextField::labelWithString("");
  // A plain view 30 high at y -20, from x 20 across the three columns and their spacing less 20.
  label->addSubview(std::make_shared<platform::View>(makeRect(
      20, -20, gridColumnWidth1 + gridColumnSpacing + gridColumnWidth2 + gridColumnSpacing + gridColumnWidth3 - 20, 30)));
  const double rowHeight = 16;
  addSectionRow(grid, label, rowHeight);
  // The height grows before the check, so even a stray close adds the row's height.
  height += rowHeight + gridRowSpacing;
  // Only the last record is checked: if its bottom is already set, there is no open section to
  // close.
  if (sections.empty() || sections.back().bottom) {
    log("Closing a section that was not opened");
    return;
  }
  sections.back().bottom = height;
}

void layoutPaneInScrollView(platform::View& documentView, platform::ScrollView& scrollView,
                            const std::shared_ptr<platform::GridView>& grid,
                            const std::shared_ptr<platform::GridView>& previousGrid, double contentHeight,
                            double minimumHeight) {
  // Both are read before the resize so the scroll position can be shifted by how much the document
  // grows.
  const double rememberedHeight = documentView.frame().size.height;
  const double visibleY = scrollView.contentView()->bounds().origin.y;
  auto document = documentView.shared_from_this();
  documentView.addSubview(grid);
  grid->addConstraint(platform::LayoutAnchor::top, platform::LayoutRelation::equal, document,
                      platform::LayoutAnchor::top, paneMargin);
  grid->addConstraint(platform::LayoutAnchor::leading, platform::LayoutRelation::equal, document,
                      platform::LayoutAnchor::leading, 0);
  // Content 500 with minimum 400 gives 540; content 300 with minimum 400 gives 400.
  const double newHeight = std::max(contentHeight + 40, minimumHeight);
  documentView.setFrameSize({paneDocumentWidth, newHeight});
  // The grid's place as its constraints put it (y up: its top paneMargin below the document's).
  double gridWidth = 0;
  for (std::size_t i = 0; i < grid->numberOfColumns(); ++i)
    gridWidth += grid->column(i)->width.value_or(0) + (i > 0 ? grid->columnSpacing : 0);
  // In y-up coordinates the grid's bottom is newHeight less the margin and content: 540 less 500
  // less paneMargin.
  grid->setFrame(makeRect(0, newHeight - paneMargin - contentHeight, gridWidth, contentHeight));
  scrollView.scrollerStyle = platform::ScrollerStyle::legacy;
  if (scrollView.hasVerticalScroller) scrollView.verticalScrollerControlSize = platform::ControlSize::mini;
  if (previousGrid) {
    previousGrid->removeFromSuperview();
    // If the document grows from 440 to 540, the visible y rises by 100, so the same rows stay in
    // view.
    scrollView.scrollTo({0, visibleY + newHeight - rememberedHeight});
  } else {
    // With y up, scrolling to the full height shows the document's top.
    scrollView.scrollTo({0, newHeight});
  }
}

void drawSectionBoxes(const std::shared_ptr<platform::GridView>& grid, platform::View& documentView,
                      const std::vector<SectionRecord>& sections, bool solid, double offset) {
  const auto subviews = documentView.subviews();
  for (auto& view : subviews)
    if (view->isKindOf<Box>()) view->removeFromSuperview();
  const double documentHeight = documentView.frame().size.height;
  const auto white = platform::Color::white();
  for (const auto& section : sections) {
    // Sections still open have no bottom and get no box.
    if (section.noBox || !section.bottom) continue;
    const double bottom = *section.bottom;
    // Turns top-down running heights into y-up coordinates. Document 540, offset 0, top 100 and
    // bottom 300 give y = 213 + paneMargin and a height of 180.
    const platform::Rect rect = makeRect(gridColumnSpacing * 1.5,
                                         documentHeight - 40 + offset - bottom + paneMargin + 13, sectionBoxWidth,
                                         bottom - section.top - 8 - 12);
    auto place = [&](platform::Rect r, platform::Color color, double radius, double alpha) {
      documentView.addSubview(std::make_shared<Box>(r, color, radius, /*noFill=*/false, alpha),
                              platform::Ordering::below, grid);
    };
    place(rect, platform::Color::black(), sectionBoxRadius, 0.08);
    auto inset = [&](double by) {
      return makeRect(rect.minX() + by, rect.minY() + by, rect.size.width - 2 * by, rect.size.height - 2 * by);
    };
    if (solid) {
      place(inset(2), white, sectionBoxRadius - 2, 1.0);
    } else {
      // Six rings inset by half a point each, from 0.5 to 3, with the radius reduced by the same
      // step to keep the corners concentric. Their 0.02 alphas pile up toward the middle.
      for (int t = 1; t <= 6; ++t) place(inset(t * 0.5), white, sectionBoxRadius - t * 0.5, 0.02);
    }
  }
}

}  // namespace orvane::GUI
