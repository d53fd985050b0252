// The default look of each kind of view the kit defines, as the pictures draw
// it under the view's own draw hook (see view_kinds.h).
#include <algorithm>
#include <optional>

#include "platform/sim/picture_drawing.h"
#include "platform/sim/view_kinds.h"
#include "platform/widgets/bezier_path.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/text_layout.h"

namespace platform::sim {
namespace {

// The view's bounds as its look is drawn: at its origin, its frame's size.
Rect lookBounds(const View& v) { return {{0, 0}, v.frame().size}; }

// Where an image view shows its image: scaled down to fit, never up, centred.
Rect imageRect(const ImageView& view, Rect bounds) {
  const Size natural = view.image->size;
  if (view.imageScaling != ImageScaling::proportionallyDown || !(natural.width > 0) || !(natural.height > 0))
    return bounds;
  const double scale = std::min({1.0, bounds.size.width / natural.width, bounds.size.height / natural.height});
  const Size shown{natural.width * scale, natural.height * scale};
  return makeRect(bounds.origin.x + (bounds.size.width - shown.width) / 2,
                  bounds.origin.y + (bounds.size.height - shown.height) / 2, shown.width, shown.height);
}

// The text of a field as a Mac's text field sets it, inside its frame less
// 2 points on each side: a field that wraps breaks its text into lines at
// that width, else each paragraph stays one line; lines are aligned by the
// kit's measure, which is the width they are drawn at (the one the field's
// fitting size and its place in a layout came from), and one wider than the
// room starts at the leading edge, cut at the frame's side. The lines run
// down from the top of the frame; lines higher than the frame (a row the
// layout made lower than its text) stick out of it evenly above and below,
// so that every line can still be read.
void drawFieldText(GraphicsContext& cx, const TextField& field, Rect b, Color color) {
  const Font& font = field.font;
  const double room = b.size.width - 4;
  std::vector<std::string> lines{field.stringValue};
  if (wrapsLines(field.lineBreakMode))
    lines = layoutLines(field.stringValue, room, field.lineBreakMode,
                        [&](std::string_view piece) { return font.sizeOf(piece).width; });
  std::vector<Size> sizes;
  double height = 0;
  for (auto& line : lines) height += sizes.emplace_back(font.sizeOf(line)).height;
  double top = b.size.height + std::max(0.0, height - b.size.height) / 2;
  cx.saveState();
  cx.clipToRect(makeRect(0, top - height, b.size.width, height));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    double x = 2;
    if (sizes[i].width <= room && field.alignment == TextAlignment::right) x = b.size.width - 2 - sizes[i].width;
    if (sizes[i].width <= room && field.alignment == TextAlignment::center) x = (b.size.width - sizes[i].width) / 2;
    top -= sizes[i].height;
    cx.drawText(lines[i], {x, top}, font, color);
  }
  cx.restoreState();
}

// What a checked checkbox shows in its box: a tick, or a dash while mixed.
BezierPath checkboxMark(Rect box, ControlState state) {
  BezierPath mark;
  const double x = box.minX(), y = box.minY(), w = box.size.width, h = box.size.height;
  if (state == ControlState::mixed) {
    mark.moveTo({x + w * 0.27, y + h / 2});
    mark.lineTo({x + w * 0.73, y + h / 2});
    return mark;
  }
  mark.moveTo({x + w * 0.24, y + h * 0.52});
  mark.lineTo({x + w * 0.42, y + h * 0.3});
  mark.lineTo({x + w * 0.76, y + h * 0.74});
  return mark;
}

// A button its bezel or its image's place draws, whatever kind of button it
// is: a disclosure triangle, or a toolbar item. False, drawing nothing, for
// any other button.
bool drawButtonByStyle(const Button& button, GraphicsContext& cx) {
  const AppearanceName appearance = button.effectiveAppearance();
  const Rect b = lookBounds(button);
  if (button.bezelStyle == BezelStyle::disclosure) {
    // A triangle pointing right, or down once the button is turned a quarter (open).
    const double cy = b.size.height / 2;
    BezierPath triangle;
    if (button.frameRotation >= 45) {
      triangle.moveTo({0, cy + 3});
      triangle.lineTo({8, cy + 3});
      triangle.lineTo({4, cy - 3});
    } else {
      triangle.moveTo({1, cy + 4});
      triangle.lineTo({7, cy});
      triangle.lineTo({1, cy - 4});
    }
    triangle.close();
    cx.fillPath(triangle, resolveColor(NamedColor::secondaryLabel, appearance));
    return true;
  }
  if (button.imagePosition == ImagePosition::imageAbove) {
    // A toolbar item: its image over its title, on a highlight while selected.
    const bool selected = button.state == ControlState::on;
    const Color accent = resolveColor(NamedColor::controlAccent, appearance);
    if (selected) cx.fillRoundedRect(b, 6, Color{0, 0, 0, 0.08});
    const Font small = Font::systemFont(Font::smallSystemFontSize);
    const double side = 24;
    if (button.image)
      drawImage(cx, *button.image, makeRect((b.size.width - side) / 2, b.size.height - side - 6, side, side),
                selected ? std::optional<Color>(accent) : std::nullopt, appearance);
    cx.drawText(button.title, {std::max(2.0, (b.size.width - small.sizeOf(button.title).width) / 2), 6}, small,
                selected ? accent : resolveColor(NamedColor::label, appearance));
    return true;
  }
  return false;
}

}  // namespace

void drawNothing(const View&, GraphicsContext&) {}

void drawBox(const Box& box, GraphicsContext& cx) {
  const AppearanceName appearance = box.effectiveAppearance();
  const Rect b = lookBounds(box);
  if (box.boxType == BoxType::separator) {
    cx.fillRect(makeRect(0, b.size.height / 2, b.size.width, 1), resolveColor(NamedColor::separator, appearance));
  } else if (!box.isTransparent) {
    const Color fill = box.fillColor.value_or(Color{0, 0, 0, 0.04});
    cx.fillRoundedRect(b, box.cornerRadius, fill);
    cx.strokeRoundedRect(b, box.cornerRadius, box.borderColor.value_or(resolveColor(NamedColor::separator, appearance)),
                         box.borderWidth);
  }
}

void drawSlider(const Slider& slider, GraphicsContext& cx) {
  // The cell answers in the slider's own coordinates; a flipped slider's
  // rectangles are turned over into the picture's y-up ones.
  const Rect b = lookBounds(slider);
  const Flipped flipped = slider.isFlipped() ? Flipped::yes : Flipped::no;
  auto upright = [&](Rect r) {
    if (flipped == Flipped::yes) r.origin.y = b.size.height - r.origin.y - r.size.height;
    return r;
  };
  slider.cell()->drawBar(upright(slider.cell()->barRect(flipped)), Flipped::no, cx);
  slider.cell()->drawKnob(upright(slider.cell()->knobRect(flipped)), cx);
}

void drawScrollView(const ScrollView& scroll, GraphicsContext& cx) {
  if (scroll.drawsBackground && scroll.backgroundColor) cx.fillRect(lookBounds(scroll), *scroll.backgroundColor);
}

void drawSegmentedControl(const SegmentedControl& seg, GraphicsContext& cx) {
  const AppearanceName appearance = seg.effectiveAppearance();
  const Rect b = lookBounds(seg);
  cx.fillRoundedRect(b, 5, resolveColor(NamedColor::controlBackground, appearance));
  const double n = std::max<double>(1, static_cast<double>(seg.segmentCount()));
  const double w = b.size.width / n;
  for (std::size_t i = 0; i < seg.segmentCount(); ++i) {
    const Rect r = makeRect(w * static_cast<double>(i), 0, w, b.size.height);
    const bool selected = static_cast<int>(i) == seg.selectedSegment();
    if (selected) cx.fillRoundedRect(r, 5, withAlpha(resolveColor(NamedColor::controlAccent, appearance), 0.25));
    if (i > 0) cx.fillRect(makeRect(r.minX(), 3, 0.5, b.size.height - 6), Color{0, 0, 0, 0.25});
    const auto& text = seg.segments()[i].label;
    cx.drawText(text, {r.minX() + std::max(2.0, (w - seg.font.sizeOf(text).width) / 2), (b.size.height - seg.font.lineHeight()) / 2},
                seg.font, resolveColor(NamedColor::label, appearance));
  }
  cx.strokeRoundedRect(b, 5, Color{0, 0, 0, 0.25}, 0.5);
}

void drawPopUpButton(const PopUpButton& pop, GraphicsContext& cx) {
  if (drawButtonByStyle(pop, cx)) return;
  const AppearanceName appearance = pop.effectiveAppearance();
  const Rect b = lookBounds(pop);
  cx.fillRoundedRect(b, 5, resolveColor(NamedColor::controlBackground, appearance));
  cx.strokeRoundedRect(b, 5, Color{0, 0, 0, 0.25}, 0.5);
  // The selected item's image before its title, as the pop-up shows it.
  double x = 6;
  if (auto selected = pop.selectedItem(); selected && selected->image) {
    const double side = std::min(12.0, b.size.height - 2);
    drawImage(cx, *selected->image, makeRect(4, (b.size.height - side) / 2, side, side), std::nullopt, appearance);
    x += side;
  }
  cx.drawText(pop.titleOfSelectedItem() + " \u25BE", {x, (b.size.height - pop.font.lineHeight()) / 2}, pop.font,
              resolveColor(NamedColor::label, appearance));
}

void drawButton(const Button& button, GraphicsContext& cx) {
  if (drawButtonByStyle(button, cx)) return;
  const AppearanceName appearance = button.effectiveAppearance();
  const Rect b = lookBounds(button);
  const Color accent = resolveColor(NamedColor::controlAccent, appearance);
  double x = 0;
  if (button.buttonType == ButtonType::checkbox || button.buttonType == ButtonType::radio) {
    const Rect mark = makeRect(1, (b.size.height - 14) / 2, 14, 14);
    const double r = button.buttonType == ButtonType::radio ? 7 : 3;
    const bool on = button.state != ControlState::off;
    cx.fillRoundedRect(mark, r, on ? accent : resolveColor(NamedColor::controlBackground, appearance));
    cx.strokeRoundedRect(mark, r, Color{0, 0, 0, 0.3}, 0.5);
    if (button.buttonType == ButtonType::checkbox && on) cx.strokePath(checkboxMark(mark, button.state), Color::white(), 2);
    x = 20;
  } else if (button.image && button.title.empty()) {
    drawImage(cx, *button.image, b, button.contentTintColor, appearance);
  } else if (button.isBordered) {
    cx.fillRoundedRect(b, 5, resolveColor(NamedColor::controlBackground, appearance));
    cx.strokeRoundedRect(b, 5, Color{0, 0, 0, 0.25}, 0.5);
    x = std::max(4.0, (b.size.width - button.font.sizeOf(button.title).width) / 2);
  } else if (button.alignment == TextAlignment::center) {
    x = std::max(0.0, (b.size.width - button.font.sizeOf(button.title).width) / 2);
  }
  if (!button.title.empty())
    cx.drawText(button.title, {x, (b.size.height - button.font.lineHeight()) / 2}, button.font,
                resolveColor(button.isEnabled ? NamedColor::label : NamedColor::secondaryLabel, appearance));
}

void drawTextField(const TextField& text, GraphicsContext& cx) {
  const AppearanceName appearance = text.effectiveAppearance();
  const Rect b = lookBounds(text);
  if (text.drawsBackground)
    cx.fillRect(b, text.backgroundColor.value_or(resolveColor(NamedColor::textBackground, appearance)));
  if (text.isBordered || text.isBezeled) cx.strokeRect(b, Color{0, 0, 0, 0.25}, 0.5);
  drawFieldText(cx, text, b, text.textColor.value_or(resolveColor(NamedColor::label, appearance)));
}

void drawImageView(const ImageView& image, GraphicsContext& cx) {
  if (image.image)
    drawImage(cx, *image.image, imageRect(image, lookBounds(image)), image.contentTintColor, image.effectiveAppearance());
}

}  // namespace platform::sim
