// IOSurface stand-in: a frame buffer the window server fills and hands out
// without copying. It has an identity (its ID, and the object itself), a size
// in pixels and a pixel format. In place of pixels it holds what they show:
// the display it was captured from, the rectangle of that display (in the
// display's points) that fills it, and what the display showed when it was
// captured, which pictures of the simulated Mac draw as the desktop picture
// draws that display. What it shows never changes once it is filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

namespace graphics_detail {
struct DisplayPicture;
}

class Surface {
 public:
  Surface(std::uint32_t surfaceID, std::size_t width, std::size_t height, std::uint32_t pixelFormat,
          DisplayID sourceDisplay, Rect sourceRect,
          std::shared_ptr<const graphics_detail::DisplayPicture> picture = nullptr)
      : id_(surfaceID),
        width_(width),
        height_(height),
        pixelFormat_(pixelFormat),
        sourceDisplay_(sourceDisplay),
        sourceRect_(sourceRect),
        picture_(std::move(picture)) {}
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  std::uint32_t surfaceID() const { return id_; }
  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::uint32_t pixelFormat() const { return pixelFormat_; }
  DisplayID sourceDisplay() const { return sourceDisplay_; }
  Rect sourceRect() const { return sourceRect_; }
  // What the display showed when the surface was filled (the simulation
  // draws it); none for a surface nobody filled.
  const std::shared_ptr<const graphics_detail::DisplayPicture>& picture() const { return picture_; }

 private:
  std::uint32_t id_;
  std::size_t width_, height_;
  std::uint32_t pixelFormat_;
  DisplayID sourceDisplay_;
  Rect sourceRect_;
  std::shared_ptr<const graphics_detail::DisplayPicture> picture_;
};

}  // namespace platform
