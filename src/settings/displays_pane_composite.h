// A composite row of the Displays pane: a strip of pieces (texts, fields and
// other small views) laid out left to right at a running x, each a fixed
// width, under one grid label. Texts are plain small labels, left-aligned
// unless they stand between two fields (then centred); fields are borderless,
// centred and editable, and send their action to the pane with the display's
// tag number.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/grid_view.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/text_field.h"

namespace orvane {

class CompositeRow {
 public:
  // The pieces are `pieceHeight` high, 4 points below the strip's origin, in
  // the small system font unless `normalFont`.
  enum class PieceFont { small, normal };
  CompositeRow(std::int64_t tag, std::shared_ptr<platform::Responder> target, double pieceHeight = 18,
               PieceFont font = PieceFont::small);

  CompositeRow& text(const std::string& text, double width);
  // A field showing `shown`, bound by `identifier`, sending `action`.
  CompositeRow& field(const std::string& shown, const std::string& identifier, const std::string& action,
                      double width);
  // Any view, placed `dx` right of the running x and `dy` below the strip's
  // origin; the running x moves past it.
  CompositeRow& view(const std::shared_ptr<platform::View>& view, double width, double dy = 4, double dx = 0);
  // The running x: where the next piece goes.
  double x() const { return x_; }

  // Adds the strip as a small view row (bottom padding 2, counted 14 high);
  // the height the row adds.
  double addTo(platform::GridView& grid, const std::string& label);

 private:
  struct Piece {
    std::shared_ptr<platform::View> view;
    bool isText = false;
    bool isField = false;
  };
  std::int64_t tag_;
  std::shared_ptr<platform::Responder> target_;
  double pieceHeight_;
  PieceFont font_;
  double x_ = 0;
  std::vector<Piece> pieces_;
};

}  // namespace orvane
