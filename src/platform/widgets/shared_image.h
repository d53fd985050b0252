// An image as menu items hold it: a number naming the one shared object of
// that image (name, size, configuration and the rest), made the first time
// the image is seen and kept for the run, so items that show the same picture
// share it and an item holds four bytes. It reads like an optional image and
// takes an image or an optional one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/widgets/image.h"

namespace platform {

class SharedImage {
 public:
  SharedImage() = default;
  SharedImage(std::nullopt_t) {}
  SharedImage(const Image& image);
  SharedImage(const std::optional<Image>& image);

  explicit operator bool() const { return number_ != 0; }
  bool has_value() const { return number_ != 0; }
  const Image& operator*() const { return *get(); }
  const Image* operator->() const { return get(); }
  const Image& value() const;
  void reset() { number_ = 0; }
  // A copy, for holders that keep their own (buttons, image views).
  operator std::optional<Image>() const { return number_ ? std::optional<Image>(*get()) : std::nullopt; }

  // Equal images share one object, so comparing the numbers compares the images.
  friend bool operator==(SharedImage a, SharedImage b) { return a.number_ == b.number_; }
  friend bool operator==(SharedImage a, std::nullopt_t) { return a.number_ == 0; }

 private:
  const Image* get() const;
  std::uint32_t number_ = 0;
};

}  // namespace platform
