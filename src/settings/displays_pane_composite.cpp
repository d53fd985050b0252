/*
 * Lays out a strip of pieces for one grid row. Each builder call places its piece at the running
 * x, records whether it is a text or a field, and moves x on by the piece's width. addTo then
 * walks the pieces in call order, centres texts that sit between two fields, and hands all views
 * to the grid as one view row. The centring therefore depends on the order in which pieces are
 * added.
 */
#include "settings/displays_pane_composite.h"

#include <algorithm>

#include "settings/displays_pane_rows.h"
#include "ui/gui_grid_rows.h"

namespace orvane {
namespace {

// The counted height of a composite row and its bottom padding.
constexpr double kRowHeight = 14;
constexpr double kRowBottomPadding = 2;
// Pieces sit this far below the strip's origin.
constexpr double kPieceDrop = 4;

}  // namespace

CompositeRow::CompositeRow(std::int64_t tag, std::shared_ptr<platform::Responder> target, double pieceHeight,
                           PieceFont font)
    : tag_(tag), target_(std::move(target)), pieceHeight_(pieceHeight), font_(font) {}

CompositeRow& CompositeRow::text(const std::string& text, double width) {
  auto label = platform::TextField::labelWithString(text);
  label->isBordered = false;
  label->font = platform::Font::systemFont(font_ == PieceFont::small ? platform::Font::smallSystemFontSize
                                                                      : platform::Font::systemFontSize);
  // The y is negative, so the piece sits below the strip's origin.
  label->setFrame(platform::makeRect(x_, -kPieceDrop, width, pieceHeight_));
  pieces_.push_back({label, true, false});
  x_ += width;
  return *this;
}

CompositeRow& CompositeRow::field(const std::string& shown, const std::string& identifier, const std::string& action,
                                  double width) {
  auto field = platform::TextField::textFieldWithString(shown);
  field->isBordered = false;
  field->isBezeled = false;
  field->font = platform::Font::systemFont(font_ == PieceFont::small ? platform::Font::smallSystemFontSize
                                                                      : platform::Font::systemFontSize);
  field->alignment = platform::TextAlignment::center;
  field->setFrame(platform::makeRect(x_, -kPieceDrop, width, pieceHeight_));
  field->identifier = identifier;
  field->tag = tag_;
  field->setTarget(target_);
  field->action = action;
  // Flagged as a field so that neighbouring texts can be centred by addTo.
  pieces_.push_back({field, false, true});
  x_ += width;
  return *this;
}

CompositeRow& CompositeRow::view(const std::shared_ptr<platform::View>& view, double width, double dy, double dx) {
  // Only the origin is set: the caller sizes the view, and the width just moves the running x.
  // From x 200 with dx 4 and width 16, the view sits at 204 and the next piece at 220.
  view->setFrameOrigin({x_ + dx, -dy});
  pieces_.push_back({view, false, false});
  x_ += dx + width;
  return *this;
}

double CompositeRow::addTo(platform::GridView& grid, const std::string& label) {
  std::vector<std::shared_ptr<platform::View>> views;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    // The first and last pieces are never centred. In the sequence field, "-", field, the middle
    // text is centred; a text next to only one field stays left-aligned.
    const bool betweenFields = pieces_[i].isText && i > 0 && i + 1 < pieces_.size() && pieces_[i - 1].isField &&
                               pieces_[i + 1].isField;
    if (betweenFields)
      if (auto text = std::dynamic_pointer_cast<platform::TextField>(pieces_[i].view))
        text->alignment = platform::TextAlignment::center;
    views.push_back(pieces_[i].view);
  }
  // kRowHeight serves both as the holder's height and as the row height added to the grid.
  return GUI::addViewRow(grid, label, paneRowHolder(views, kRowHeight), true, kRowBottomPadding, kRowHeight);
}

}  // namespace orvane
