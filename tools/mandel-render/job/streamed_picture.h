// SPDX-License-Identifier: GPL-3.0-or-later
// The surface a poster's pass paints on: every row goes to the poster's file as soon as
// it is painted, so that no picture is ever whole in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "fractal.h"
#include "picture_rows.h"
#include "pixel_surface.h"

class StreamedPicture : public mandel::PixelSurface {
 public:
  // Rows of `writer`'s picture (a poster's file or a part's), painted at client
  // coordinates from (0, 0).
  explicit StreamedPicture(PictureRows& writer);

  // A run that covers a whole row is given to the writer at once; a shorter one (the row
  // a fault stopped in, or single pixels) waits in a row of its own, white elsewhere,
  // until RowPainted or Flush. Painting a row that was given already changes nothing (the
  // render pass paints only its axis row twice, with the same colours).
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override;
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                 std::int32_t count) override;
  void SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror,
                         const std::uint32_t* colours, std::int32_t count) override;
  void InvertPixel(std::int32_t x, std::int32_t y) override;
  void RowPainted() override;

  // Gives the writer the rows painted in part; after the pass, before Finish.
  void Flush();

 private:
  struct PartRow {
    std::int32_t y;
    std::vector<std::uint32_t> colours;
  };
  std::vector<std::uint32_t>* PartOf(std::int32_t y);

  PictureRows& writer_;
  std::vector<PartRow> parts_;
};
