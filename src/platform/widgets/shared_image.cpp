#include "platform/widgets/shared_image.h"

#include <functional>

#include "platform/widgets/detail/intern_table.h"

namespace platform {
namespace {

// Equal images hash alike; what tells images of one name apart is left to
// the comparison.
struct ImageHash {
  std::size_t operator()(const Image& image) const {
    std::size_t h = std::hash<std::string>{}(image.name);
    h = h * 31 + std::hash<double>{}(image.size.width);
    h = h * 31 + std::hash<double>{}(image.size.height);
    h = h * 31 + (image.isSymbol ? 1 : 0) + (image.isTemplate ? 2 : 0) + (image.symbolConfiguration ? 4 : 0);
    if (image.symbolConfiguration && image.symbolConfiguration->mode)
      h = h * 31 + static_cast<std::size_t>(*image.symbolConfiguration->mode);
    return h;
  }
};

using ImageTable = widgets_detail::InternTable<Image, ImageHash>;

ImageTable& images() {
  // Kept for the whole run: items made late in it (at exit) still read theirs.
  static ImageTable* table = new ImageTable("images");
  return *table;
}

}  // namespace

SharedImage::SharedImage(const Image& image) : number_(images().intern(image)) {}

SharedImage::SharedImage(const std::optional<Image>& image) : number_(image ? images().intern(*image) : 0) {}

const Image* SharedImage::get() const { return number_ ? images().at(number_) : nullptr; }

const Image& SharedImage::value() const {
  if (!number_) throw std::bad_optional_access();
  return *get();
}

}  // namespace platform
