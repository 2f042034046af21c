// The drawing surface that the render pass and the rubber-band outline paint on: the
// window's client area in the program, an image in the headless tools and tests.
#pragma once

#include <cstdint>

namespace mandel {

class PixelSurface {
 public:
  virtual ~PixelSurface() = default;

  // Paints the pixel at client coordinates (x, y) with a colour value (red in bits 0-7,
  // green 8-15, blue 16-23). Coordinates outside the surface are clipped silently.
  virtual void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) = 0;

  // Paints the run of `count` pixels from (x, y) rightward with colours[0..count), clipped
  // like SetPixel. A surface overrides this where one call per row is much cheaper than
  // one per pixel.
  virtual void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                         std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) SetPixel(x + i, y, colours[i]);
  }

  // Inverts the pixel at (x, y) (XOR with white). Clipped like SetPixel.
  virtual void InvertPixel(std::int32_t x, std::int32_t y) = 0;

  // The render pass has painted one computed row and its mirror row: a surface on a
  // screen shows its progress here (once per row, never per pixel).
  virtual void RowPainted() {}
};

}  // namespace mandel
