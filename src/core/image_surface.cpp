// SPDX-License-Identifier: GPL-3.0-or-later
#include "image_surface.h"

#include <algorithm>

#include "fractal.h"

namespace mandel {

// Stores the picture row by row in one vector and drops whatever part of a write falls outside it,
// so callers may pass coordinates beyond the edges.
ImageSurface::ImageSurface(std::int32_t width, std::int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), White) {}

bool ImageSurface::Inside(std::int32_t x, std::int32_t y) const {
  return x >= 0 && x < width_ && y >= 0 && y < height_;
}

std::size_t ImageSurface::Index(std::int32_t x, std::int32_t y) const {
  // Widened before multiplying, so a large image cannot overflow 32 bits; at width 100, (5, 2)
  // gives 205.
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
         static_cast<std::size_t>(x);
}

void ImageSurface::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  if (Inside(x, y)) pixels_[Index(x, y)] = colour;
}

void ImageSurface::SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                             std::int32_t count) {
  const ClippedRun run = ClipRun(x, count, width_);
  if (y < 0 || y >= height_ || run.From == run.To) return;
  // colours[0] belongs to column x, even off the image: with x = -3 and From = 0, copying starts
  // at colours[3].
  std::copy(colours + (run.From - x), colours + (run.To - x),
            pixels_.begin() + static_cast<std::ptrdiff_t>(Index(run.From, y)));
}

void ImageSurface::InvertPixel(std::int32_t x, std::int32_t y) {
  // XOR with the same mask, so a second inversion restores the pixel.
  if (Inside(x, y)) pixels_[Index(x, y)] ^= White;
}

}  // namespace mandel
