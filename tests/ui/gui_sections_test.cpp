/*
 * Tests the collapsible sections of a settings pane. addDisclosureRow opens a SectionRecord at the
 * running height, closeSection ends it, layoutPaneInScrollView puts the grid into the scroll
 * view's document, and drawSectionBoxes adds boxes behind open sections. The fixture's build
 * mirrors a pane: it makes a new grid each call, adds every builder's returned height to one
 * running total, and reads enable16K to decide whether the section's rows and its close are added.
 * Handing the previous grid to layoutPaneInScrollView lets a rebuild replace it and keep the
 * scroll position. Box and FilledTriangle drawing is checked through a recording context.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/prefs.h"
#include "platform/sim/pictures.h"
#include "platform/widgets/box.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/button.h"
#include "platform/widgets/recording_context.h"
#include "platform/widgets/scroll_view.h"
#include "ui/gui.h"
#include "ui_fixture.h"

using namespace orvane;
using platform::makeRect;
using platform::PathElement;

namespace {

class Sections : public orvane_test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The scroll view is 819 wide, the width of a full separator row.
    scroll = std::make_shared<platform::ScrollView>(makeRect(0, 0, 819, 300));
    scroll->hasVerticalScroller = true;
    document = std::make_shared<platform::View>();
    scroll->setDocumentView(document);
  }

  // Builds the pane as a settings pane does: two rows, a section of
  // `sectionRows` checkbox rows shown only when its key reads expanded, a last row.
  void build(int sectionRows, bool solid = false) {
    auto grid = GUI::makeGrid(GUI::gridColumnWidth1, GUI::gridColumnWidth2, GUI::gridColumnWidth3,
                              GUI::gridColumnWidth4);
    double height = 0;
    // Records of the previous build go, since addDisclosureRow appends a new one.
    sections.clear();
    height += GUI::addCheckboxRow(*grid, {.title = "Start at login", .key = PrefKey::hideMenuIcon, .global = true});
    height += GUI::addSeparatorRow(*grid, platform::Color::black(), 4, 4);
    // The disclosure row adds its own height to the total and opens a record whose top is the
    // height before it.
    GUI::addDisclosureRow(height, sections, *grid,
                          {.title = "Advanced", .key = PrefKey::enable16K, .global = true, .action = "toggle:"});
    // A collapsed section adds neither its rows nor the closing row, so its record is never
    // closed.
    if (prefs().boolForKey("enable16K")) {
      for (int i = 0; i < sectionRows; ++i) height += GUI::addCheckboxRow(*grid, {.title = "Row", .small = true});
      GUI::closeSection(height, sections, *grid);
    }
    height += GUI::addTextRow(*grid, {.label = "Version:", .text = "1.0"});
    // this->grid still holds the previous grid here, null on the first build, so the new one can
    // replace it; 250 is the pane's minimum height.
    GUI::layoutPaneInScrollView(*document, *scroll, grid, this->grid, height, 250);
    GUI::drawSectionBoxes(grid, *document, sections, solid, 0);
    // Updated only after layout, so the next build hands this grid over as the old one.
    this->grid = grid;
    contentHeight = height;
  }

  std::vector<std::shared_ptr<GUI::Box>> boxes() const {
    std::vector<std::shared_ptr<GUI::Box>> out;
    // Only Box subviews are kept; the grid and other views are skipped.
    for (auto& v : document->subviews())
      if (auto box = platform::objectAs<GUI::Box>(v)) out.push_back(box);
    return out;
  }

  std::shared_ptr<platform::ScrollView> scroll;
  std::shared_ptr<platform::View> document;
  std::shared_ptr<platform::GridView> grid;
  std::vector<GUI::SectionRecord> sections;
  double contentHeight = 0;
};

TEST_F(Sections, ACollapsedSectionHidesItsRowsAndTheDocumentShrinks) {
  prefs().set("enable16K", true);
  build(10);
  // 22 + 15 + 24 (disclosure) + 10 x 20 + 22 (closing) + 22 = 305; the document adds 40.
  EXPECT_EQ(contentHeight, 305);
  EXPECT_EQ(document->frame().size, (platform::Size{819, 345}));
  ASSERT_EQ(sections.size(), 1u);
  // The top is the height before the disclosure row, 22 + 15 = 37; the bottom, 283, is 305 less
  // the last 22-high row.
  EXPECT_EQ(sections[0].top, 37);
  EXPECT_EQ(sections[0].bottom, 283);
  // Checkbox, separator, disclosure, 10 section rows, closing row and version row.
  EXPECT_EQ(grid->numberOfRows(), 15u);

  prefs().set("enable16K", false);
  build(10);
  // 305 - 200 - 22 = 83.
  EXPECT_EQ(contentHeight, 305 - 10 * 20 - 22);
  // Short content: the pane's minimum height.
  EXPECT_EQ(document->frame().size.height, 250);
  // Checkbox, separator, disclosure and version row only.
  EXPECT_EQ(grid->numberOfRows(), 4u);
  ASSERT_EQ(sections.size(), 1u);
  // closeSection never ran, so the record has no bottom and no box is drawn for it.
  EXPECT_FALSE(sections[0].bottom);
  EXPECT_TRUE(boxes().empty());
  // Only the newest grid is in the document, below its top margin.
  std::size_t grids = 0;
  for (auto& v : document->subviews()) grids += v->isKindOf<platform::GridView>();
  EXPECT_EQ(grids, 1u);
  // The grid's top sits 20 below the document's height of 250.
  EXPECT_EQ(grid->frame().maxY(), 250 - 20);  // the pane margin
  EXPECT_EQ(scroll->scrollerStyle, platform::ScrollerStyle::legacy);
  EXPECT_EQ(scroll->verticalScrollerControlSize, platform::ControlSize::mini);
}

TEST_F(Sections, AnOpenSectionGetsABlackBoxAndWhiteInnerBoxesBelowTheGrid) {
  prefs().set("enable16K", true);
  build(2);
  // Document 40 + 145 = 185 < 250: y = 250 - 40 + 0 - 123 + 20 + 13 = 120, height 123 - 37 - 20 = 66.
  const auto outer = makeRect(15, 120, 793, 66);
  auto drawn = boxes();
  // One outer black box and six white inner ones.
  ASSERT_EQ(drawn.size(), 7u);
  EXPECT_EQ(drawn[0]->frame(), outer);
  EXPECT_EQ(drawn[0]->color, platform::Color::black());
  EXPECT_EQ(drawn[0]->radius, 12);
  EXPECT_DOUBLE_EQ(drawn[0]->alphaValue(), 0.08);
  for (int t = 1; t <= 6; ++t) {
    // Each inner box is inset by half a point per side: t = 2 gives (16, 121, 791, 64) with radius
    // 11.
    EXPECT_EQ(drawn[t]->frame(), makeRect(15 + t * 0.5, 120 + t * 0.5, 793 - t, 66 - t)) << t;
    EXPECT_EQ(drawn[t]->radius, 12 - t * 0.5);
    EXPECT_EQ(drawn[t]->color, platform::Color::white());
    EXPECT_DOUBLE_EQ(drawn[t]->alphaValue(), 0.02);
  }
  // All below the grid, which stays on top.
  EXPECT_EQ(orvane_test::entryAt(document->subviews(), document->subviews().size() - 1, "top view"), grid);

  // Solid: one white box inset by 2; the old boxes are gone.
  build(2, true);
  drawn = boxes();
  ASSERT_EQ(drawn.size(), 2u);
  // Inset by 2 on each side: 793 - 4 = 789, 66 - 4 = 62, and the radius 12 - 2 = 10.
  EXPECT_EQ(drawn[1]->frame(), makeRect(17, 122, 789, 62));
  EXPECT_EQ(drawn[1]->radius, 10);
  EXPECT_EQ(drawn[1]->alphaValue(), 1.0);
  // A record marked noBox gets none.
  sections[0].noBox = true;
  GUI::drawSectionBoxes(grid, *document, sections, true, 0);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Sections, ARebuildKeepsWhatTheUserSawInPlace) {
  prefs().set("enable16K", true);
  build(20);
  const double before = document->frame().size.height;  // 505
  scroll->scrollTo({0, 100});
  build(25);
  const double grown = document->frame().size.height - before;
  // Five more rows at 20 each.
  EXPECT_EQ(grown, 100);
  // The visible origin moves by exactly the growth, 100 to 200, so the same content stays in view.
  EXPECT_EQ(scroll->documentVisibleRect().origin.y, 200);
  // A first build shows the top.
  auto fresh = std::make_shared<platform::View>();
  scroll->setDocumentView(fresh);
  // A null previous grid marks a first build; the document is 600 + 40 = 640 high.
  GUI::layoutPaneInScrollView(*fresh, *scroll, GUI::makeGrid(1, 1, 1, 1), nullptr, 600, 250);
  // The visible rect ends at the document's maximum y, which is its top here.
  EXPECT_EQ(scroll->documentVisibleRect().origin.y, 640 - scroll->documentVisibleRect().size.height);
}

struct DisclosureCase {
  const char* what;
  // Passed to addDisclosureRow as given.
  GUI::DisclosureRowParams params;
  // Whether the row must show the section open.
  bool expanded;
};

TEST_F(Sections, TheDisclosureRowShowsTheSectionsState) {
  auto display = addDisplay("A");
  // Only the case tagged with this display finds the per-device value.
  prefs().set(display->prefsKey(PrefKey::isOverrideEnabled, "v1m2"), true);
  const std::vector<DisclosureCase> cases = {
      {"global, unset", {.title = "T", .key = PrefKey::enable16K, .global = true}, false},
      {"global, inverted and unset", {.title = "T", .key = PrefKey::enable16K, .global = true, .inverted = true}, true},
      {"per device", {.title = "T", .key = PrefKey::isOverrideEnabled, .item = "v1m2", .tag = display->tagNumber}, true},
      {"per device, no such device",
       {.title = "T", .key = PrefKey::isOverrideEnabled, .item = "v1m2", .tag = display->tagNumber + 1},
       false},
  };
  for (const auto& c : cases) {
    auto grid = GUI::makeGrid(280, 230, 270, 9);
    // Starting at 10 shows that the record's top is the height before the row.
    double height = 10;
    std::vector<GUI::SectionRecord> records;
    GUI::addDisclosureRow(height, records, *grid, c.params);
    // 10 + 24: the 18-high row plus the row spacing of 6.
    EXPECT_EQ(height, 34) << c.what;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].top, 10);
    EXPECT_EQ(grid->row(0)->height, 18);
    EXPECT_EQ(orvane_test::entryAt(grid->merges(), 0, "merged cells").columns, (platform::GridRange{0, 3}));
    auto holder = orvane_test::gridCellView(*grid, 0, 0);
    // Highlight (when expanded), title, disclosure: the highlight lies behind both.
    ASSERT_EQ(holder->subviews().size(), c.expanded ? 3u : 2u) << c.what;
    auto disclosure = orvane_test::viewAs<platform::Button>(holder->subviews().back(), "disclosure button");
    auto title = orvane_test::viewAs<platform::Button>(holder->subviews()[holder->subviews().size() - 2], "title button");
    EXPECT_EQ(disclosure->bezelStyle, platform::BezelStyle::disclosure);
    EXPECT_EQ(disclosure->frame(), makeRect(291, 0, 8, 16));
    // The triangle is rotated 90 degrees when open.
    EXPECT_EQ(disclosure->frameRotation, c.expanded ? 90 : 0) << c.what;
    EXPECT_EQ(disclosure->state == platform::ControlState::on, c.expanded) << c.what;
    // The identifier is the raw key name, even for a per-device setting.
    EXPECT_EQ(disclosure->identifier, std::string(rawValue(c.params.key)));
    EXPECT_EQ(title->title, "T");
    EXPECT_EQ(title->frame().origin, (platform::Point{305, 0}));
    EXPECT_EQ(title->font, platform::Font::boldSystemFont(12));
    EXPECT_EQ(title->state, disclosure->state);
    EXPECT_EQ(title->tag, c.params.tag);
    if (c.expanded) {
      auto highlight = platform::objectAs<platform::Box>(holder->subviews()[0]);
      ASSERT_TRUE(highlight);
      EXPECT_EQ(highlight->frame().origin.x, 281);
      EXPECT_EQ(highlight->cornerRadius, 5);
    }
  }
  // Closing without an open section adds its row and records nothing.
  auto grid = GUI::makeGrid(280, 230, 270, 9);
  double height = 0;
  std::vector<GUI::SectionRecord> none;
  GUI::closeSection(height, none, *grid);
  // The closing row still adds 22 when no section is open.
  EXPECT_EQ(height, 22);
  EXPECT_TRUE(none.empty());
}

TEST_F(Sections, ABoxAndATriangleDrawTheirShapesOverTheirBounds) {
  auto holder = std::make_shared<platform::View>(makeRect(0, 0, 400, 300));
  // The arguments after the colour are the radius, noFill and the alpha, as the checks below read
  // them.
  auto filled = std::make_shared<GUI::Box>(makeRect(10, 20, 100, 50), platform::Color::black(), 12, false, 0.08);
  auto outline = std::make_shared<GUI::Box>(makeRect(200, 20, 40, 30), platform::Color{1, 0, 0, 1}, 4, true, 1.0);
  auto triangle = std::make_shared<GUI::FilledTriangle>(makeRect(50, 100, 20, 10), platform::Color::white());
  for (auto& v : std::vector<std::shared_ptr<platform::View>>{filled, outline, triangle}) holder->addSubview(v);
  platform::RecordingContext context;
  // One drawing op per view, in subview order.
  platform::sim::drawViewTree(*holder, context);
  ASSERT_EQ(context.ops().size(), 3u);

  const auto& box = context.ops()[0];
  EXPECT_EQ(box.kind, platform::DrawOp::Kind::fillPath);
  EXPECT_EQ(box.color, platform::Color::black());
  EXPECT_EQ(box.rect, makeRect(10, 20, 100, 50));
  // The path is built at the origin; the recorded one is offset by the frame's x of 10.
  auto expectedBox = platform::BezierPath::roundedRect(makeRect(0, 0, 100, 50), 12, 12);
  ASSERT_EQ(box.path.elements().size(), expectedBox.elements().size());
  EXPECT_EQ(box.path.elements()[0].point.x, expectedBox.elements()[0].point.x + 10);

  const auto& line = context.ops()[1];
  // A noFill box strokes its outline with a width of 1 instead of filling.
  EXPECT_EQ(line.kind, platform::DrawOp::Kind::strokePath);
  EXPECT_EQ(line.lineWidth, 1.0);
  EXPECT_EQ(line.rect, makeRect(200, 20, 40, 30));

  const auto& tri = context.ops()[2];
  EXPECT_EQ(tri.kind, platform::DrawOp::Kind::fillPath);
  EXPECT_EQ(tri.color, platform::Color::white());
  using T = PathElement::Type;
  // For the rect (50, 100, 20, 10) the apex is the middle of the top edge, (60, 110), and the base
  // runs along y = 100.
  const std::vector<PathElement> apexUp = {
      {T::moveTo, {60, 110}, {}, {}}, {T::lineTo, {50, 100}, {}, {}}, {T::lineTo, {70, 100}, {}, {}}, {T::close, {}, {}, {}}};
  EXPECT_EQ(tri.path.elements(), apexUp);

  // Decoded from an interface file: the control background, square, filled.
  GUI::Box decoded;
  EXPECT_EQ(decoded.radius, 0);
  EXPECT_FALSE(decoded.noFill);
  EXPECT_EQ(decoded.color, platform::resolveColor(platform::NamedColor::controlBackground, platform::AppearanceName::aqua));
}

}  // namespace
