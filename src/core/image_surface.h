// SPDX-License-Identifier: GPL-3.0-or-later
// A pixel surface in memory: the picture of a headless render, for tools, tests and
// benchmarks. Pixels start white, as the window's drawing area does.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pixel_surface.h"

namespace mandel {

class ImageSurface : public PixelSurface {
 public:
  // A negative size counts as 0.
  ImageSurface(std::int32_t width, std::int32_t height);

  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override;
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                 std::int32_t count) override;
  void InvertPixel(std::int32_t x, std::int32_t y) override;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // The colour value at (x, y), which must lie inside the image.
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const { return pixels_[Index(x, y)]; }
  // Row y, which must lie inside the image: its Width() colour values from the left.
  std::span<const std::uint32_t> Row(std::int32_t y) const {
    return {pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_),
            static_cast<std::size_t>(width_)};
  }

 private:
  bool Inside(std::int32_t x, std::int32_t y) const;
  std::size_t Index(std::int32_t x, std::int32_t y) const;

  std::int32_t width_;
  std::int32_t height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace mandel
