// SPDX-License-Identifier: GPL-3.0-or-later
// The surface a poster of escape counts is painted on: the pass's counts, not its
// colours, go to the file as 16-bit grey rows (most significant byte first) as soon as a
// row is painted; the colours are still formed, so that a colour fault stops the pass
// where it would stop a poster of colours.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_rows.h"
#include "pixel_surface.h"

class CountsPicture : public mandel::PixelSurface {
 public:
  // Rows of a picture of width x height pixels for `out`, painted at client coordinates
  // from (0, 0).
  CountsPicture(PixelRows& out, std::int32_t width, std::int32_t height);

  // A run that covers a whole row goes to `out` at once, with its mirror row; a shorter one
  // (the row a fault stopped in) waits in a row of its own, 0 elsewhere, until RowPainted
  // or Flush.
  void SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror, const std::uint16_t* counts,
                 std::int32_t count) override;
  void SetPixel(std::int32_t, std::int32_t, std::uint32_t) override {}
  void SetPixels(std::int32_t, std::int32_t, const std::uint32_t*, std::int32_t) override {}
  void SetMirroredPixels(std::int32_t, std::int32_t, std::int32_t, const std::uint32_t*,
                         std::int32_t) override {}
  void InvertPixel(std::int32_t, std::int32_t) override {}
  void RowPainted() override { Flush(); }

  // Gives `out` the rows painted in part; after the pass.
  void Flush();

 private:
  struct PartRow {
    std::int32_t y;
    std::vector<std::uint8_t> bytes;
  };
  void Put(std::int32_t y, std::int32_t x, const std::uint16_t* counts, std::int32_t count);

  PixelRows& out_;
  const std::int32_t width_, height_;
  std::vector<std::uint8_t> row_;
  std::vector<PartRow> parts_;
};
