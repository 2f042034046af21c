// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_surface.h"

// Sets up one route from the pass to the file and points surface_ at its entry. Counts are tested
// first, so they take precedence over supersampling, and colours go either through average_ or
// straight to rows.
PosterSurface::PosterSurface(PictureRows& rows, PixelRows& pixels, const PosterView& view,
                             std::int32_t width, std::int32_t height,
                             std::function<bool(std::int32_t)> owned, unsigned threads) {
  if (view.counts) {
    surface_ = &counts_.emplace(pixels, width, height);
  } else if (view.supersample > 1) {
    average_.emplace(pixels, width, height, view.supersample,
                     view.bitDepth == 16 ? PixelKind::Rgb16 : PixelKind::Rgb8, std::move(owned), threads);
    surface_ = &colours_.emplace(*average_);
  } else {
    surface_ = &colours_.emplace(rows);
  }
}

void PosterSurface::Finish() {
  // Where colours_ paints into average_, its held rows must arrive there before the averaging is
  // finished.
  if (colours_) colours_->Flush();
  if (counts_) counts_->Flush();
  if (average_) average_->Finish();
}
