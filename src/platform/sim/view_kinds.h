// Simulation side, for the pictures and the dumps of the simulated Mac: how
// each kind of view the widget kit defines is drawn by default and what the
// canonical dumps show of it. The kit draws only through its graphics-context
// interface and knows nothing of the simulation's pictures or dumps, so the
// simulation keeps these for it: one table, a line a kind, each with a
// function of its own for the look, the view-tree dump and the grid dump. A
// view of a kind the table does not hold (one of the app's own) is drawn and
// dumped as the most derived kind of the table it is of.
#pragma once

#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/widgets/graphics_context.h"
#include "platform/widgets/view.h"

namespace platform {
class Box;
class Button;
class Control;
class GridView;
class ImageView;
class PopUpButton;
class ScrollView;
class SegmentedControl;
class ShortcutRecorder;
class Slider;
class TextField;
}  // namespace platform

namespace platform::sim {

struct ViewKind {
  std::type_index type;
  // How many other kinds of the table this one derives from: of the kinds a
  // view is, the deepest is the one it is drawn and dumped as.
  int depth = 0;
  // Whether the view is of this kind (or of one derived from it).
  bool (*holds)(const View& view) = nullptr;
  // Draws the kind's own look in the view's bounds, the context at the view's
  // origin: over its layer's background, under its own draw hook.
  void (*drawLook)(const View& view, GraphicsContext& context) = nullptr;
  // Adds what the view-tree dump shows of the kind to the view's line, after
  // its kind, frame, identifier and tag.
  void (*dumpFields)(const View& view, std::string& line) = nullptr;
  // What the grid dump shows of the view (see describeGridItem in widgets.h).
  std::optional<std::string> (*gridItem)(const View& view) = nullptr;
};

// Every kind of the table.
const std::vector<ViewKind>& viewKinds();
// The kind `view` is drawn and dumped as: its own type's, else the deepest
// kind of the table it is of (View at the least).
const ViewKind& viewKindOf(const View& view);

// Each kind's own functions, named in the table (view_kinds.cpp).
// Looks (view_looks.cpp):
void drawNothing(const View& view, GraphicsContext& cx);
void drawBox(const Box& box, GraphicsContext& cx);
void drawButton(const Button& button, GraphicsContext& cx);
void drawPopUpButton(const PopUpButton& popUp, GraphicsContext& cx);
void drawSegmentedControl(const SegmentedControl& control, GraphicsContext& cx);
void drawSlider(const Slider& slider, GraphicsContext& cx);
void drawScrollView(const ScrollView& scroll, GraphicsContext& cx);
void drawTextField(const TextField& field, GraphicsContext& cx);
void drawImageView(const ImageView& view, GraphicsContext& cx);
// The fields of the view-tree dump (widgets_dump.cpp):
void dumpNothing(const View& view, std::string& line);
void dumpControl(const Control& control, std::string& line);
void dumpBox(const Box& box, std::string& line);
void dumpButton(const Button& button, std::string& line);
void dumpPopUpButton(const PopUpButton& popUp, std::string& line);
void dumpSlider(const Slider& slider, std::string& line);
void dumpTextField(const TextField& field, std::string& line);
void dumpImageView(const ImageView& view, std::string& line);
void dumpGridView(const GridView& grid, std::string& line);
// The items of the grid dump (widgets_dump.cpp):
std::optional<std::string> gridNothing(const View& view);
std::optional<std::string> gridBox(const Box& box);
std::optional<std::string> gridButton(const Button& button);
std::optional<std::string> gridPopUpButton(const PopUpButton& popUp);
std::optional<std::string> gridShortcutRecorder(const ShortcutRecorder& recorder);
std::optional<std::string> gridSegmentedControl(const SegmentedControl& control);
std::optional<std::string> gridSlider(const Slider& slider);
std::optional<std::string> gridTextField(const TextField& field);

}  // namespace platform::sim
