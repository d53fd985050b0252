#include <gtest/gtest.h>

#include <numbers>

#include "platform/core/dispatch.h"
#include "platform/graphics/display_stream.h"
#include "platform/graphics/gamma.h"
#include "platform/sim/graphics.h"
#include "platform/sim/pictures.h"
#include "platform/sim/system.h"
#include "platform/widgets/image_catalog.h"
#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/recording_context.h"
#include "platform/graphics/virtual_display.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"
#include "support/png_pixels.h"
#include "support/lookups.h"
#include "support/results.h"

using namespace platform;
using orvane_test::Png;

namespace {

class Drawing : public orvane_test::FreshMachine {
 protected:
  // The picture of `window`, written under the home as `name`: a picture that
  // cannot be written fails the test and reads back as not valid.
  Png windowPicture(const Window& window, const std::string& name) {
    const std::string path = (home() / name).string();
    EXPECT_TRUE(orvane_test::succeeded(sim::writeWindowPicture(window, path)));
    return Png(path);
  }
};

// True when `inner` lies inside `outer` (to a millionth of a point).
bool within(Rect outer, Rect inner) {
  constexpr double e = 1e-6;
  return inner.minX() >= outer.minX() - e && inner.maxX() <= outer.maxX() + e && inner.minY() >= outer.minY() - e &&
         inner.maxY() <= outer.maxY() + e;
}

// A view that draws a rounded bar, a triangle and its caption.
class Badge : public View {
 public:
  using View::View;
  void draw(Rect, GraphicsContext& cx) override {
    cx.fillRoundedRect(Rect::make(1, 2, 30, 10), 5, Color{1, 1, 1, 0.2});
    BezierPath triangle;
    triangle.moveTo({0, 0});
    triangle.lineTo({8, 4});
    triangle.lineTo({0, 8});
    triangle.close();
    cx.strokePath(triangle, Color{0, 0, 1, 1}, 1.5);
    cx.drawText("0123456789", {4, 20}, Font::systemFont(), Color::black());
  }
};

TEST_F(Drawing, TheRecordingContextKeepsExactGeometryAndColours) {
  auto root = std::make_shared<View>(Rect::make(0, 0, 200, 100));
  auto badge = std::make_shared<Badge>(Rect::make(10, 20, 60, 40));
  root->addSubview(badge);
  RecordingContext cx;
  sim::drawViewTree(*root, cx);
  const auto& ops = cx.ops();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].kind, DrawOp::Kind::fillRoundedRect);
  EXPECT_EQ(ops[0].rect, Rect::make(11, 22, 30, 10));  // moved to the badge's place
  EXPECT_EQ(ops[0].radius, 5);
  EXPECT_EQ(ops[0].color, (Color{1, 1, 1, 0.2}));
  EXPECT_EQ(ops[1].kind, DrawOp::Kind::strokePath);
  EXPECT_EQ(ops[1].path.elements().size(), 4u);
  EXPECT_EQ(ops[1].path.elements()[1].point, (Point{18, 24}));
  EXPECT_EQ(ops[1].lineWidth, 1.5);
  EXPECT_EQ(ops[2].kind, DrawOp::Kind::text);
  EXPECT_EQ(ops[2].text, "0123456789");
  // 10 digits of the system face's 1303/2048 of 13 points at nine tenths, a line of 16: on every machine.
  EXPECT_NEAR(ops[2].rect.size.width, 10 * 1303.0 / 2048 * 13 * 0.9, 1e-9);
  EXPECT_EQ(ops[2].rect.origin, (Point{14, 40}));
  EXPECT_EQ(ops[2].rect.size.height, 16);
  // Hidden views draw nothing.
  badge->setHidden(true);
  cx.clear();
  sim::drawViewTree(*root, cx);
  EXPECT_TRUE(cx.ops().empty());
}

TEST_F(Drawing, NamedColoursDependOnTheAppearance) {
  for (auto name : {NamedColor::systemBlue, NamedColor::label, NamedColor::windowBackground, NamedColor::separator}) {
    EXPECT_NE(resolveColor(name, AppearanceName::aqua), resolveColor(name, AppearanceName::darkAqua));
    EXPECT_EQ(resolveColor(name, AppearanceName::darkAqua), resolveColor(name, AppearanceName::vibrantDark));
  }
  EXPECT_EQ(withAlpha(resolveColor(NamedColor::white, AppearanceName::darkAqua), 0.2), (Color{1, 1, 1, 0.2}));
}

TEST_F(Drawing, TheKitsOwnViewsHaveADefaultLook) {
  auto slider = Slider::make(0.5, 0, 1, nullptr, "moved:");
  slider->setFrame(Rect::make(0, 0, 200, 21));
  auto checkbox = Button::checkbox("Sync");
  checkbox->setFrame(Rect::make(0, 30, 80, 16));
  auto root = std::make_shared<View>(Rect::make(0, 0, 200, 50));
  root->addSubview(slider);
  root->addSubview(checkbox);
  RecordingContext cx;
  sim::drawViewTree(*root, cx);
  std::vector<DrawOp::Kind> kinds;
  for (auto& op : cx.ops()) kinds.push_back(op.kind);
  EXPECT_EQ(kinds, (std::vector<DrawOp::Kind>{DrawOp::Kind::fillRoundedRect, DrawOp::Kind::fillRoundedRect,
                                              DrawOp::Kind::strokeRoundedRect, DrawOp::Kind::fillRoundedRect,
                                              DrawOp::Kind::strokeRoundedRect, DrawOp::Kind::text}));
  EXPECT_EQ(cx.ops()[0].rect, slider->cell()->barRect(Flipped::no));
  EXPECT_EQ(cx.ops()[1].rect, slider->cell()->knobRect(Flipped::no));
  EXPECT_EQ(cx.ops()[5].text, "Sync");
}

TEST_F(Drawing, SymbolsExistFromMacOS11AndAssetsComeFromTheAppsCatalogue) {
  struct Case {
    int major, minor, patch;
    bool symbols;
  };
  for (auto c : std::vector<Case>{{10, 14, 6, false}, {10, 15, 4, false}, {11, 0, 0, true}, {14, 0, 0, true}}) {
    sim::setOperatingSystemVersion(c.major, c.minor, c.patch);
    EXPECT_EQ(systemSymbolImage("power.circle").has_value(), c.symbols) << c.major << "." << c.minor;
  }
  EXPECT_EQ(systemSymbolImage("no.such.symbol"), std::nullopt);
  auto symbol = systemSymbolImage("sun.max", "Brightness");
  ASSERT_TRUE(symbol);
  EXPECT_TRUE(symbol->isSymbol);
  EXPECT_EQ(symbol->accessibilityDescription, "Brightness");

  EXPECT_FALSE(loadAssetCatalog("power_circle 64 64\ncircle_dashed 32 32 # fallback\nbroken 12\n"));
  EXPECT_TRUE(loggedContains("Asset catalogue: malformed line \"broken 12\""));
  EXPECT_EQ(imageNamed("power_circle")->size, (Size{64, 64}));
  EXPECT_EQ(imageNamed("circle_dashed")->size, (Size{32, 32}));
  EXPECT_EQ(imageNamed("broken"), std::nullopt);
  SymbolConfiguration menu{.pointSize = 13, .mode = SymbolRenderingMode::hierarchical};
  auto styled = symbol->withSymbolConfiguration(menu.applying({.weight = FontWeight::semibold}));
  EXPECT_EQ(styled.symbolConfiguration->pointSize, 13);
  EXPECT_EQ(styled.symbolConfiguration->weight, FontWeight::semibold);
  EXPECT_EQ(styled.symbolConfiguration->mode, SymbolRenderingMode::hierarchical);
}


TEST_F(Drawing, TheDesktopPictureShowsADimmedDisplayDarker) {
  bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  // Display 2 dimmed to half through its gamma tables; display 3 left alone.
  sim::GammaTables half;
  for (int i = 0; i < 256; ++i) half.red.push_back(0.5f * static_cast<float>(i) / 255.0f);
  half.green = half.blue = half.red;
  ASSERT_TRUE(sim::writeForeignGammaTables(2, half));
  EXPECT_NEAR(sim::effectiveLightLevel(2), 0.5, 1e-6);
  EXPECT_NEAR(sim::effectiveLightLevel(3), 1.0, 1e-6);

  const std::string path = (home() / "desktop.png").string();
  const auto desktop = sim::writeDesktopPicture(path);
  ASSERT_TRUE(orvane_test::succeeded(desktop));
  const Size size = *desktop;
  Png png(path);
  ASSERT_TRUE(png.valid());
  EXPECT_EQ(png.width(), static_cast<int>(size.width));
  EXPECT_EQ(png.height(), static_cast<int>(size.height));
  // The arrangement at its scale, 20 pixels around it and 44 for the legend.
  Rect all = orvane_test::systemDisplay(1).bounds;
  for (DisplayID id : {2u, 3u, 4u}) all = rectUnion(all, orvane_test::systemDisplay(id).bounds);
  const double scale = sim::desktopPictureScale();
  EXPECT_EQ(png.width(), static_cast<int>(std::ceil(all.size.width * scale + 40)));
  EXPECT_EQ(png.height(), static_cast<int>(std::ceil(all.size.height * scale + 40 + 44)));
  // The pixel near the lower right of each display (clear of its texts).
  auto pixelOf = [&](DisplayID id) {
    const Rect b = orvane_test::systemDisplay(id).bounds;
    const int x = static_cast<int>(20 + (b.maxX() - all.minX()) * scale - 60);
    const int y = static_cast<int>(20 + (b.maxY() - all.minY()) * scale - 30);
    return png.grey(x, y);
  };
  EXPECT_LT(pixelOf(2) + 60, pixelOf(3));

  // A small window's picture is its frame's size.
  auto window = Window::create(Rect::make(0, 0, 120, 60), WindowStyle::titled);
  window->title = "Small";
  window->contentView()->addSubview(Button::push("OK"));
  const std::string windowPath = (home() / "window.png").string();
  ASSERT_TRUE(orvane_test::succeeded(sim::writeWindowPicture(*window, windowPath)));
  Png small(windowPath);
  ASSERT_TRUE(small.valid());
  EXPECT_EQ(small.width(), 120);
  EXPECT_EQ(small.height(), 60 + static_cast<int>(Window::kTitleBarHeight));
  const auto unwritten = sim::writeWindowPicture(*window, (home() / "no" / "such" / "folder.png").string());
  EXPECT_FALSE(unwritten);
  EXPECT_NE(orvane_test::reasonOf(unwritten).find("cannot write the picture"), std::string::npos);
}

// A title bar's buttons are drawn in their colours where they can be pressed
// and grey where they cannot (a window that is not miniaturizable or
// resizable, a full-screen one's minimise button).
TEST_F(Drawing, TitleBarButtonsThatCannotBePressedAreGrey) {
  auto all = Window::create(Rect::make(0, 0, 160, 60), WindowStyle::titled | WindowStyle::closable |
                                                           WindowStyle::miniaturizable | WindowStyle::resizable);
  auto closeOnly = Window::create(Rect::make(0, 0, 160, 60), WindowStyle::titled | WindowStyle::closable);
  const int y = static_cast<int>(Window::kTitleBarHeight / 2);
  // The middle of each button: close, minimise, zoom.
  const int x[] = {14, 34, 54};
  const Png shown = windowPicture(*all, "all.png");
  ASSERT_TRUE(shown.valid());
  EXPECT_GT(shown.redness(x[0], y), 100) << "close is red";
  EXPECT_GT(shown.redness(x[1], y), 40) << "minimise is yellow";
  EXPECT_LT(shown.redness(x[2], y), -100) << "zoom is green";
  const Png greyed = windowPicture(*closeOnly, "close-only.png");
  ASSERT_TRUE(greyed.valid());
  EXPECT_GT(greyed.redness(x[0], y), 100) << "close is red";
  for (int i : {1, 2}) {
    EXPECT_LT(std::abs(greyed.redness(x[i], y)), 8) << "button " << i << " is grey";
    EXPECT_GT(greyed.grey(x[i], y), 150) << "button " << i << " is a light grey";
  }
}

// The box of a checkbox that is on shows a white tick, a mixed one a dash;
// one that is off shows neither, nor does a chosen radio button.
TEST_F(Drawing, ACheckedCheckboxShowsItsTickInsideItsBox) {
  struct Case {
    const char* what;
    ButtonType type;
    ControlState state;
    bool marked;
    double markHeight;  // of the mark's bounds
  };
  const Case cases[] = {
      {"checked", ButtonType::checkbox, ControlState::on, true, 6},
      {"mixed", ButtonType::checkbox, ControlState::mixed, true, 0},
      {"unchecked", ButtonType::checkbox, ControlState::off, false, 0},
      {"chosen radio button", ButtonType::radio, ControlState::on, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto button = c.type == ButtonType::checkbox ? Button::checkbox("Sync") : Button::radio("Sync");
    button->setFrame(Rect::make(10, 20, 80, 18));
    button->state = c.state;
    RecordingContext cx;
    sim::drawViewTree(*button, cx);
    // The box: 14 points square, 1 point in, centred in the height.
    const Rect box = Rect::make(11, 22, 14, 14);
    std::vector<DrawOp> marks;
    for (const auto& op : cx.ops())
      if (op.kind == DrawOp::Kind::strokePath && op.color == Color::white()) marks.push_back(op);
    ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
    if (!c.marked) continue;
    const Rect mark = marks.front().rect;
    EXPECT_TRUE(within(box, mark)) << "the mark lies in the box";
    EXPECT_GE(mark.size.width, 6);
    EXPECT_GE(mark.size.height, c.markHeight);
  }
}

// Labels right-aligned in a grid column, as every settings pane's label
// column is: their frames come from the kit's text measure, and the picture
// draws their text at that measure, so the ink of every label ends at one x.
TEST_F(Drawing, ARightAlignedLabelColumnEndsAtOneXInThePicture) {
  const std::vector<std::string> labels = {"Display configuration:", "Dummies:", "Illumination limit:",
                                           "MMW WWM MMW:", "Combined and colortable adjustments:"};
  auto grid = std::make_shared<GridView>(2, 0);
  grid->rowSpacing = 10;
  grid->columnSpacing = 10;
  grid->column(0)->width = 280;
  grid->column(0)->xPlacement = GridCellPlacement::trailing;
  grid->column(1)->width = 40;
  for (const auto& label : labels) grid->addRow({TextField::labelWithString(label), std::make_shared<View>()})->height = 20;
  grid->layoutSubtreeIfNeeded();
  ASSERT_EQ(grid->frame().size, (Size{330, 140}));
  auto window = Window::create(Rect::make(0, 0, 330, 140), WindowStyle::borderless);
  window->contentView()->addSubview(grid);
  Png png = windowPicture(*window, "labels.png");
  ASSERT_TRUE(png.valid());
  for (std::size_t row = 0; row < labels.size(); ++row) {
    SCOPED_TRACE(labels[row]);
    // The rightmost dark pixel of the row.
    int right = -1;
    const int top = static_cast<int>(row) * 30;
    for (int y = top; y < top + 20; ++y)
      for (int x = 0; x < png.width(); ++x)
        if (png.grey(x, y) < 128) right = std::max(right, x);
    // The text ends 2 points inside the frame that ends at the column's edge
    // (280); the colon's ink ends a little before its advance.
    EXPECT_GE(right, 274);
    EXPECT_LE(right, 278);
  }
}

// Six virtual displays with long names beside the default Mac: each box of
// the desktop picture holds its display's texts, its name (whole or cut with
// an ellipsis) and its number whole.
TEST_F(Drawing, TheDesktopPictureFitsEachDisplaysTextsInsideItsBox) {
  bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  std::vector<std::shared_ptr<VirtualDisplay>> virtuals;
  for (std::uint32_t i = 1; i <= 6; ++i) {
    VirtualDisplayDescriptor descriptor;
    descriptor.name = "Dummy display with a long name " + std::to_string(i);
    descriptor.maxPixelsWide = 3840;
    descriptor.maxPixelsHigh = 2160;
    descriptor.sizeInMillimeters = {600, 340};
    descriptor.serialNum = i;
    descriptor.productID = 0x1009;
    descriptor.vendorID = 0xF0F0;
    auto display = VirtualDisplay::create(descriptor);
    ASSERT_TRUE(display);
    VirtualDisplaySettings settings;
    settings.modes = {{i % 2 ? 1920u : 3840u, i % 2 ? 1080u : 2160u, 60.0}};
    ASSERT_TRUE(display->applySettings(settings));
    virtuals.push_back(display);
  }
  RecordingContext cx;
  sim::drawDesktop(cx);
  std::vector<DisplayID> shown;
  for (DisplayID id : sim::graphicsDisplayIDs())
    if (sim::desktopPictureBox(id)) shown.push_back(id);
  ASSERT_EQ(shown.size(), 10u);
  for (DisplayID id : shown) {
    SCOPED_TRACE("display " + std::to_string(id));
    const Rect box = *sim::desktopPictureBox(id);
    const auto state = orvane_test::systemDisplay(id);
    std::string texts;
    bool named = false;
    for (const auto& op : cx.ops()) {
      if (op.kind != DrawOp::Kind::text || !box.intersects(op.rect)) continue;
      EXPECT_TRUE(within(box, op.rect)) << "\"" << op.text << "\" runs out of its box";
      texts += op.text;
      const std::string cut = op.text.size() > 3 ? op.text.substr(0, op.text.size() - 3) : op.text;
      // The name whole (the main display's followed by its mark), or cut with an ellipsis.
      named = named || op.text.starts_with(state.name) || (op.text.ends_with("\u2026") && state.name.starts_with(cut));
    }
    EXPECT_TRUE(named) << texts;
    EXPECT_NE(texts.find("#" + std::to_string(id)), std::string::npos) << texts;
  }
}

TEST_F(Drawing, AGridPlacesItsViewsInColumnsAndRowsFromTheTop) {
  // Two columns of 100 and 50 (spacing 10), rows of 20 and 30 (spacing 6, 4 above the second).
  auto grid = std::make_shared<GridView>(2, 0);
  grid->columnSpacing = 10;
  grid->rowSpacing = 6;
  grid->column(0)->width = 100;
  grid->column(0)->xPlacement = GridCellPlacement::trailing;
  grid->column(1)->width = 50;
  auto label = std::make_shared<View>(Rect::make(0, 0, 40, 10));
  auto control = std::make_shared<View>(Rect::make(0, 0, 30, 10));
  auto wide = std::make_shared<View>(Rect::make(0, 0, 500, 80));
  grid->addRow({label, control})->height = 20;
  auto second = grid->addRow({wide});
  second->height = 30;
  second->topPadding = 4;
  grid->mergeCells({0, 2}, {1, 1});
  grid->cell(1, 1)->xPlacement = GridCellPlacement::fill;  // a merged cell takes a placement set on any of its cells
  grid->layoutSubtreeIfNeeded();
  // The grid takes the size of its cells: 100 + 10 + 50 by 20 + 6 + 4 + 30.
  EXPECT_EQ(grid->frame().size, (Size{160, 60}));
  // Trailing in column 0, leading in column 1, centred in the row; y up from the grid's bottom.
  EXPECT_EQ(label->frame(), Rect::make(60, 45, 40, 10));
  EXPECT_EQ(control->frame(), Rect::make(110, 45, 30, 10));
  // Filling the merged cell, and compressed into it.
  EXPECT_EQ(wide->frame(), Rect::make(0, 0, 160, 30));
}

TEST_F(Drawing, ATranslucentViewIsCompositedAtItsAlpha) {
  auto window = Window::create(Rect::make(0, 0, 100, 100), WindowStyle::borderless);
  window->isOpaque = false;
  window->backgroundColor = Color::white();
  auto shade = std::make_shared<View>(Rect::make(0, 0, 50, 100));
  shade->setWantsLayer(true);
  shade->layer()->backgroundColor = Color::black();
  shade->setAlphaValue(0.5);
  window->contentView()->addSubview(shade);
  Png png = windowPicture(*window, "shade.png");
  ASSERT_TRUE(png.valid());
  EXPECT_NEAR(png.grey(25, 50), 128, 2);
  EXPECT_EQ(png.grey(75, 50), 255);
}

TEST_F(Drawing, ALayerShowsItsSurfacesDisplayTurnedByItsTransform) {
  bootMachineFile("three_displays.json");
  // A red window over the left half of display 2 (1920 x 1080 at 1440, 0; the
  // main display is 900 points high, so its bottom is at y = -180 for AppKit).
  auto left = Window::create(Rect::make(1440, -180, 960, 1080), WindowStyle::borderless);
  left->backgroundColor = Color{1, 0, 0, 1};
  left->orderFrontRegardless();
  auto root = std::make_shared<View>(Rect::make(0, 0, 192, 108));
  auto picture = std::make_shared<View>(Rect::make(0, 0, 192, 108));
  picture->setWantsLayer(true);
  root->addSubview(picture);
  const auto& layer = picture->layer();
  layer->anchorPoint = {0.5, 0.5};
  layer->position = {96, 54};
  // A frame of display 2, taken while the red window is on it.
  auto stream = DisplayStream::create(2, 1920, 1080, kPixelFormatBGRA, {}, mainQueue(),
                                      [&](DisplayStreamFrameStatus, std::uint64_t,
                                          const std::shared_ptr<Surface>& surface, const DisplayStreamUpdate*) {
                                        if (surface) layer->contents = surface;
                                      });
  ASSERT_TRUE(stream && stream->start() == GraphicsStatus::success);
  advance(0);
  ASSERT_TRUE(layer->contents);
  stream->stop();

  const Transform3D turned = Transform3D::makeRotation(std::numbers::pi, 0, 0, 1);
  struct Case {
    const char* what;
    Transform3D transform;
    double redMinX;
  };
  const Case cases[] = {
      {"as it is", Transform3D::identity(), 0},
      {"turned half round", turned, 96},
      {"flipped left to right", Transform3D::scale(Transform3D::identity(), -1, 1, 1), 96},
      {"turned half round and flipped left to right", Transform3D::scale(turned, -1, 1, 1), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    layer->transform = c.transform;
    RecordingContext cx;
    sim::drawViewTree(*root, cx);
    std::optional<Rect> red;
    for (auto& op : cx.ops())
      if (op.kind == DrawOp::Kind::fillRect && op.color.red == 1 && op.color.green == 0) red = op.rect;
    ASSERT_TRUE(red) << "the window on the display shows in the picture";
    EXPECT_NEAR(red->minX(), c.redMinX, 1e-9);
    EXPECT_NEAR(red->size.width, 96, 1e-9) << "the display scaled to the layer";
    EXPECT_NEAR(red->size.height, 108, 1e-9);
  }

  // The window's picture shows it the same way: turned half round, the red half is on the right.
  layer->transform = turned;
  auto window = Window::create(Rect::make(0, 0, 192, 108), WindowStyle::borderless);
  window->contentView()->addSubview(picture);
  Png png = windowPicture(*window, "stream.png");
  ASSERT_TRUE(png.valid());
  EXPECT_LT(png.redness(48, 54), 20);
  EXPECT_GT(png.redness(144, 54), 100);
}

}  // namespace
