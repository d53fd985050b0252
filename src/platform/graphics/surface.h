// IOSurface stand-in: a frame buffer the window server fills and hands out
// without copying. It has an identity (its ID, and the object itself), a size
// in pixels and a pixel format. In place of pixels it holds what they show:
// the display it was captured from and the rectangle of that display (in the
// display's points) that fills it, which pictures of the simulated Mac draw
// as the desktop picture draws that display.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

class Surface {
 public:
  Surface(std::uint32_t surfaceID, std::size_t width, std::size_t height, std::uint32_t pixelFormat,
          DisplayID sourceDisplay, Rect sourceRect)
      : id_(surfaceID),
        width_(width),
        height_(height),
        pixelFormat_(pixelFormat),
        sourceDisplay_(sourceDisplay),
        sourceRect_(sourceRect) {}
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  std::uint32_t surfaceID() const { return id_; }
  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::uint32_t pixelFormat() const { return pixelFormat_; }
  DisplayID sourceDisplay() const { return sourceDisplay_; }
  Rect sourceRect() const { return sourceRect_; }

 private:
  std::uint32_t id_;
  std::size_t width_, height_;
  std::uint32_t pixelFormat_;
  DisplayID sourceDisplay_;
  Rect sourceRect_;
};

}  // namespace platform
