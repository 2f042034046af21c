// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface that the render pass and the rubber-band outline paint on: the
// window's client area in the program, an image in the headless tools and tests.
#pragma once

#include <algorithm>
#include <cstdint>

namespace mandel {

// The columns From..To-1 of a run of `count` pixels from column x that lie in 0..width-1;
// empty (From == To) when none do.
struct ClippedRun {
  std::int32_t From, To;
};

inline ClippedRun ClipRun(std::int32_t x, std::int32_t count, std::int32_t width) {
  // In 64 bits: a run may start or end beyond the int32 range.
  const std::int64_t from = std::max<std::int64_t>(x, 0);
  const std::int64_t to = std::min<std::int64_t>(std::int64_t{x} + count, width);
  if (from >= to) return {0, 0};
  return {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)};
}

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

  // Paints the run on row y and the same run on row `mirror` (y itself on the axis row,
  // which is then painted twice), as SetPixels on y and then on `mirror` would. A surface
  // that keeps rows overrides this to take the colours once for both.
  virtual void SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror,
                                 const std::uint32_t* colours, std::int32_t count) {
    SetPixels(x, y, colours, count);
    SetPixels(x, mirror, colours, count);
  }

  // The escape counts of the run that the render pass paints next from (x, y), and on row
  // `mirror` (y itself where the row has no mirror row, or is the axis row): for a surface
  // that keeps the counts rather than the colours. Called once a run, just before its
  // colours are painted, with as many counts as the run has pixels.
  virtual void SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror,
                         const std::uint16_t* counts, std::int32_t count) {
    (void)x, (void)y, (void)mirror, (void)counts, (void)count;
  }

  // Inverts the pixel at (x, y) (XOR with white). Clipped like SetPixel.
  virtual void InvertPixel(std::int32_t x, std::int32_t y) = 0;

  // The render pass has painted one computed row and its mirror row: a surface on a
  // screen shows its progress here (once per row, never per pixel).
  virtual void RowPainted() {}
};

}  // namespace mandel
