// SPDX-License-Identifier: GPL-3.0-or-later
// A long render's progress on the terminal: one line on standard error, rewritten in
// place at most four times a second and erased when the pass ends, for example
// "mandel-render: 120 of 307 rows, 0:05 elapsed, about 0:08 left". The rows are those
// the pass computes; each brings its mirror row with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "pixel_surface.h"

// Passes every pixel on to `picture` and counts the rows as the pass paints them.
class ProgressLine : public mandel::PixelSurface {
 public:
  ProgressLine(mandel::PixelSurface& picture, std::int32_t rows, std::FILE* terminal);
  ~ProgressLine() override;  // erases the line, if one was shown

  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override;
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                 std::int32_t count) override;
  void InvertPixel(std::int32_t x, std::int32_t y) override;
  void RowPainted() override;

 private:
  using Clock = std::chrono::steady_clock;

  mandel::PixelSurface& picture_;
  const std::int32_t rows_;
  std::FILE* const terminal_;
  std::int32_t done_ = 0;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point shown_ = start_;
  bool lineShown_ = false;
};
