// SPDX-License-Identifier: GPL-3.0-or-later
// The surface a poster's pass paints on, as its view asks: colours straight into the
// file's rows, samples averaged into them (block_average.h), or escape counts
// (counts_picture.h). The poster in one piece and each of its parts paint through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "block_average.h"
#include "counts_picture.h"
#include "picture_rows.h"
#include "pixel_surface.h"
#include "streamed_picture.h"
#include "view_chunk.h"

class PosterSurface {
 public:
  // For the rows of a poster of `view`, width x height pixels, that `rows` takes as
  // colours and `pixels` as pixel bytes (both outlive this); `owned` tells the poster rows
  // to form (all where it is empty), `threads` as the pass runs on.
  PosterSurface(PictureRows& rows, PixelRows& pixels, const PosterView& view, std::int32_t width,
                std::int32_t height, std::function<bool(std::int32_t)> owned, unsigned threads);

  mandel::PixelSurface& Surface() { return *surface_; }
  // After the pass: the rows it painted in part, and the poster rows whose samples it
  // never painted all, go to the file.
  void Finish();

 private:
  std::optional<BlockAverage> average_;
  std::optional<StreamedPicture> colours_;
  std::optional<CountsPicture> counts_;
  mandel::PixelSurface* surface_ = nullptr;
};
