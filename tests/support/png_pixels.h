// Reading back the pixels of a PNG picture the simulated Mac wrote.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace orvane_test {

// The pixels of a PNG file, (x, y) from the top left. Components are as cairo
// keeps them, premultiplied by the pixel's alpha.
struct Png {
  cairo_surface_t* surface;
  explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Png() { cairo_surface_destroy(surface); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  bool valid() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // The mean of the three colour components, 0...255.
  int grey(int x, int y) const {
    const auto p = pixel(x, y);
    return static_cast<int>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
  }
  int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24 & 0xFF); }
  // How much redder than green the pixel is.
  int redness(int x, int y) const {
    const auto p = pixel(x, y);
    return static_cast<int>(p >> 16 & 0xFF) - static_cast<int>(p >> 8 & 0xFF);
  }
  // The pixel as cairo keeps it: 0xAARRGGBB.
  std::uint32_t pixel(int x, int y) const {
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
};

}  // namespace orvane_test
