// SPDX-License-Identifier: GPL-3.0-or-later
// The rubber-band outline: the record of the XOR square on the screen and the two
// routines that move and forget it.
#pragma once

#include <cstdint>

#include "fractal.h"
#include "pixel_surface.h"

namespace mandel {

// Which outline is inverted on the surface at present. Corners are drawing-area pixels
// and may lie outside the area.
struct TBox {
  bool Shown;
  std::int32_t X1, X2, Y1, Y2;
};

// Erases the outline that `box` records (inverting it again) and draws the square with
// corners (x1, y1) and (x2, y2), unless they coincide. The path runs (x1,y1) -> (x1,y2)
// -> (x2,y2) -> (x2,y1) -> (x1,y1), shifted by the area's Left and Top; each line
// includes its start and leaves out its end, so every outline pixel is inverted once.
void MoveBox(TBox& box, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             const AreaGeometry& area, PixelSurface& surface);

// Forgets the outline without drawing: a new picture has covered it.
void ResetBox(TBox& box);

}  // namespace mandel
