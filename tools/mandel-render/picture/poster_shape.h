// SPDX-License-Identifier: GPL-3.0-or-later
// How a poster's picture is made of its view: the request (or the exact view) whose pass
// paints it, the plan of that pass's rows, what its pixels are in the file, and its
// bands. The poster rendered in one piece, its parts and their merge all take it from
// here, so that they agree on every byte.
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
#include "proven_view.h"
#include "render_pass.h"
#include "view_chunk.h"

// The request whose pass paints a shallow `view`'s picture: its own request at one sample
// a pixel, else that of its sample view (the pixel size p / N, the double nearest to it).
// Throws std::logic_error for a proven view, which has no such request (SampleViewOf).
mandel::RenderRequest SampleRequest(const PosterView& view);

// The exact view of a proven `view` (ProvenViewOf), and the one its pass paints: itself
// at one sample a pixel, else its sample view (the pixel size p / N exactly). Throw
// std::logic_error for a shallow view.
mandel::deep::ProvenView ProvenViewOf(const PosterView& view);
mandel::deep::ProvenView SampleViewOf(const PosterView& view);

// The plan of the rows of the pass that paints `view`'s picture: PlanRows of its sample
// request, or PlanProvenRows of its exact sample view. Throws ArithmeticFault where
// PlanRows does (a shallow pass that faults before its first pixel).
mandel::RowPlan PlanOf(const PosterView& view);

struct PictureShape {
  PixelKind kind = PixelKind::Rgb8;
  std::optional<Palette> palette;  // for Indexed pixels
  // The poster's bands; where the real axis crosses the picture, mirrored about the
  // poster rows that the middle rows of the sample picture's mirror fall in.
  BandLayout layout;
  const Palette* PaletteOrNull() const { return palette ? &*palette : nullptr; }
};

// Escape counts are 16-bit grey; 16 bits a channel 16-bit RGB; a supersampled poster
// 8-bit RGB; any other poster palette indices where its colours fit a palette
// (Palette::OfView; not for a proven view deeper than 65535, whose counts are of 32
// bits), else 8-bit RGB.
PictureShape ShapeOf(const PosterView& view);
