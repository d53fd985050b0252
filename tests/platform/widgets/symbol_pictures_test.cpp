// The system's symbols: the catalogue knows every name the app asks for, and
// each symbol is drawn as a picture in its rendering mode's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/sim/system.h"
#include "platform/widgets/image_catalog.h"
#include "platform/widgets/recording_context.h"
#include "platform/widgets/symbol_pictures.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class SymbolPictures : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    sim::setOperatingSystemVersion(13, 0, 0);
  }

  // The shapes a picture draws (paths and knock-outs).
  static std::vector<DrawOp> shapes(const std::string& name, const SymbolConfiguration& configuration, Rect r,
                                    Color base) {
    RecordingContext context;
    const Image image = Image::symbol(name).withSymbolConfiguration(configuration);
    EXPECT_TRUE(drawSymbolPicture(context, image, r, base)) << name;
    return context.ops();
  }
  static std::set<std::vector<double>> colours(const std::vector<DrawOp>& ops) {
    std::set<std::vector<double>> out;
    for (const auto& op : ops)
      if (op.kind == DrawOp::Kind::fillPath || op.kind == DrawOp::Kind::strokePath)
        out.insert({op.color.red, op.color.green, op.color.blue, op.color.alpha});
    return out;
  }
};

TEST_F(SymbolPictures, EverySymbolTheAppNamesIsInTheCatalogueAndHasAPicture) {
  // The symbols the controllers, the keyboard's on-screen display, the menus,
  // the status item and the settings window name (the favourite menus add
  // n.circle and n.circle.fill for the favourites 1 to 5, the bottom icon row
  // the settings symbol with ".fill").
  const char* const names[] = {
      // Controls and their sliders.
      "sun.max", "sun.max.fill", "sun.haze.fill", "sun.dust.fill", "bolt.circle", "circle.righthalf.fill",
      "thermometer.sun.fill", "sparkles", "r.circle", "g.circle", "b.circle", "r.circle.fill", "g.circle.fill",
      "b.circle.fill", "speaker", "speaker.fill", "speaker.slash", "speaker.slash.fill", "power", "power.dotted",
      "power.circle", "power.circle.fill", "circle.dashed", "dial.max", "cloud.moon", "moon.circle.fill",
      // The on-screen display.
      "chevron.up", "chevron.down", "slash.circle.fill", "exclamationmark.arrow.triangle.2.circlepath",
      "arrow.counterclockwise", "rectangle.on.rectangle", "rotate.right", "checkmark.circle", "xmark.circle.fill",
      // Displays.
      "display", "display.2", "tv", "desktopcomputer", "laptopcomputer", "ipad.landscape", "rectangle.and.paperclip",
      "rectangle.dashed.and.paperclip", "rectangle.dashed",
      // Menus, their header and bottom icons.
      "circle", "record.circle", "gearshape", "gearshape.fill", "gearshape.circle", "gearshape.circle.fill",
      "ellipsis.circle", "ellipsis.circle.fill", "arrow.triangle.2.circlepath.circle",
      "arrow.triangle.2.circlepath.circle.fill", "multiply.circle", "multiply.circle.fill", "chevron.compact.up",
      "chevron.compact.down", "chevron.compact.left", "chevron.compact.right", "minus", "minus.circle",
      "minus.circle.fill", "plus.circle", "plus.circle.fill", "i.circle", "i.circle.fill", "1.circle", "1.circle.fill",
      "2.circle", "2.circle.fill", "3.circle", "3.circle.fill", "4.circle", "4.circle.fill", "5.circle",
      "5.circle.fill", "d.circle", "d.circle.fill", "n.circle", "n.circle.fill", "h.circle", "h.circle.fill",
      "paintpalette", "lightbulb", "lightbulb.slash", "lightbulb.circle", "lightbulb.circle.fill", "link",
      "link.badge.plus", "pencil", "trash", "trash.fill", "rectangle", "square", "rectangle.portrait",
      "rectangle.3.offgrid", "rectangle.stack", "rectangle.expand.vertical", "rectangle.and.pencil.and.ellipsis",
      "plus.rectangle.on.rectangle", "plus.magnifyingglass", "square.on.square.dashed",
      "square.stack.3d.forward.dottedline", "macwindow.on.rectangle", "list.bullet.below.rectangle",
      "arrow.up.right.and.arrow.down.left.rectangle", "arrow.up.backward.and.arrow.down.forward.circle.fill",
      "arrow.clockwise.circle", "arrow.clockwise.circle.fill", "arrowshape.turn.up.backward.circle",
      "arrow.triangle.2.circlepath", "checkmark.shield", "shield.lefthalf.fill", "shield.slash", "pause.fill",
      "play.fill", "stop.fill", "pip", "crop", "tv.and.mediabox", "wand.and.stars", "face.smiling",
      "slider.horizontal.below.square.fill.and.square", "slider.horizontal.3", "keyboard.badge.ellipsis",
      // The settings window's toolbar.
      "switch.2", "filemenu.and.cursorarrow", "keyboard", "gearshape.2", "tag"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto image = systemSymbolImage(name);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isSymbol);
    EXPECT_TRUE(hasSymbolPicture(name));
    // Every shape of the picture lies inside the rectangle it is fitted into.
    const auto ops = shapes(name, {}, makeRect(100, 50, 30, 20), Color::black());
    ASSERT_FALSE(ops.empty());
    for (const auto& op : ops) {
      EXPECT_GE(op.rect.minX(), 105 - 1e-6);
      EXPECT_LE(op.rect.maxX(), 125 + 1e-6);
      EXPECT_GE(op.rect.minY(), 50 - 1e-6);
      EXPECT_LE(op.rect.maxY(), 70 + 1e-6);
    }
  }
  EXPECT_FALSE(loggedContains("Symbol pictures:")) << "every line of the pictures' data reads";
  EXPECT_FALSE(systemSymbolImage("no.such.symbol"));
  EXPECT_FALSE(hasSymbolPicture("no.such.symbol"));
  RecordingContext context;
  EXPECT_FALSE(drawSymbolPicture(context, Image::symbol("no.such.symbol"), makeRect(0, 0, 20, 20), Color::black()));
  EXPECT_TRUE(context.ops().empty());
}

TEST_F(SymbolPictures, ColoursFollowTheRenderingModeTheTintAndThePalette) {
  // "speaker.wave.2": the speaker and its inner wave are the primary layer, the outer wave the secondary.
  const Rect r = makeRect(0, 0, 24, 24);
  const Color tint{0.2, 0.4, 0.6, 0.5};
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1};
  struct Case {
    const char* what;
    SymbolConfiguration configuration;
    std::set<std::vector<double>> colours;
  };
  SymbolConfiguration monochrome, hierarchical, tinted, palette, onePalette, multicolor;
  monochrome.mode = SymbolRenderingMode::monochrome;
  hierarchical.mode = SymbolRenderingMode::hierarchical;
  tinted.mode = SymbolRenderingMode::hierarchical;
  tinted.hierarchicalColor = red;
  palette.mode = SymbolRenderingMode::palette;
  palette.paletteColors = {red, green};
  onePalette.mode = SymbolRenderingMode::palette;
  onePalette.paletteColors = {green};
  multicolor.mode = SymbolRenderingMode::multicolor;
  // The tint's own opacity is the whole picture's (a transparency layer), not each shape's.
  const Case cases[] = {
      {"no configuration", {}, {{0.2, 0.4, 0.6, 1}}},
      {"monochrome", monochrome, {{0.2, 0.4, 0.6, 1}}},
      {"multicolour draws as monochrome", multicolor, {{0.2, 0.4, 0.6, 1}}},
      {"hierarchical in the tint", hierarchical, {{0.2, 0.4, 0.6, 1}, {0.2, 0.4, 0.6, 0.5}}},
      {"hierarchical in its own colour", tinted, {{1, 0, 0, 1}, {1, 0, 0, 0.5}}},
      {"palette", palette, {{1, 0, 0, 1}, {0, 1, 0, 1}}},
      {"a palette of one colour", onePalette, {{0, 1, 0, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(colours(shapes("speaker.wave.2", c.configuration, r, tint)), c.colours);
  }
  // In the palette the outer wave (the shape reaching farthest right) takes the second colour.
  auto ops = shapes("speaker.wave.2", palette, r, tint);
  auto outer = std::max_element(ops.begin(), ops.end(),
                                [](const DrawOp& a, const DrawOp& b) { return a.rect.maxX() < b.rect.maxX(); });
  EXPECT_EQ(outer->color, green);
}

TEST_F(SymbolPictures, WeightThickensStrokesAndFilledCirclesKnockTheirInsideOut) {
  SymbolConfiguration regular, black;
  regular.weight = FontWeight::regular;
  black.weight = FontWeight::black;
  const Rect r = makeRect(0, 0, 48, 48);  // twice the pictures' own box
  const auto thin = shapes("circle", regular, r, Color::black());
  const auto heavy = shapes("circle", black, r, Color::black());
  ASSERT_EQ(thin.size(), 1u);
  ASSERT_EQ(heavy.size(), 1u);
  EXPECT_EQ(thin[0].kind, DrawOp::Kind::strokePath);
  EXPECT_NEAR(thin[0].lineWidth, 1.7 * 2, 1e-9);
  EXPECT_GT(heavy[0].lineWidth, thin[0].lineWidth * 1.5);
  // The ring fills the box less its margin: 9.6 of 12 from the centre.
  EXPECT_NEAR(thin[0].rect.size.width, 2 * 9.6 * 2, 1e-6);

  // A ".circle.fill" is a disc with the picture of its name cut out; ".circle" a ring around it.
  const auto filled = shapes("r.circle.fill", {}, r, Color::black());
  ASSERT_GE(filled.size(), 2u);
  EXPECT_EQ(filled[0].kind, DrawOp::Kind::fillPath);
  for (std::size_t i = 1; i < filled.size(); ++i) EXPECT_EQ(filled[i].kind, DrawOp::Kind::eraseStroke);
  const auto ringed = shapes("r.circle", {}, r, Color::black());
  EXPECT_EQ(ringed[0].kind, DrawOp::Kind::strokePath);
  for (std::size_t i = 1; i < ringed.size(); ++i) EXPECT_EQ(ringed[i].kind, DrawOp::Kind::strokePath);
}

}  // namespace
