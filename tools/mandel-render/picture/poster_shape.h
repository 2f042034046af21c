// SPDX-License-Identifier: GPL-3.0-or-later
// How a poster's picture is made of its view: the request whose pass paints it, what its
// pixels are in the file, and its bands. The poster rendered in one piece, its parts and
// their merge all take it from here, so that they agree on every byte.
//
// A supersampled poster (N samples a side per pixel) is the N x N box average, in linear
// light (linear_light.h), of the poster of its sample view: the same centre, depth,
// precision and colours, the pixel size p / N, and a drawing area of N(W + 1) - 1 x
// N(H + 1) - 1, whose N(W + 1) x N(H + 1) pixels fall into N x N blocks, one block for
// each poster pixel. Its pixels are RGB (8 or 16 bits), never palette indices: an average
// is seldom a colour of the palette.
#pragma once

#include <optional>

#include "fractal.h"
#include "idat_bands.h"
#include "palette.h"
#include "view_chunk.h"

// The request whose pass paints `view`'s picture: its own request at one sample a pixel,
// else that of its sample view (the pixel size p / N, the double nearest to it).
mandel::RenderRequest SampleRequest(const PosterView& view);

struct PictureShape {
  PixelKind kind = PixelKind::Rgb8;
  std::optional<Palette> palette;  // for Indexed pixels
  // The poster's bands; where the real axis crosses the picture, mirrored about the
  // poster row that the axis row of the sample picture falls in.
  BandLayout layout;
  const Palette* PaletteOrNull() const { return palette ? &*palette : nullptr; }
};

// Escape counts are 16-bit grey; 16 bits a channel 16-bit RGB; a supersampled poster
// 8-bit RGB; any other poster palette indices where its colours fit a palette
// (Palette::OfView), else 8-bit RGB.
PictureShape ShapeOf(const PosterView& view);
