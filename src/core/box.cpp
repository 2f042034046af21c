// SPDX-License-Identifier: GPL-3.0-or-later
#include "box.h"

#include <limits>

namespace mandel {
namespace {

// Client coordinates are formed in 64 bits: a corner far outside the area plus the area's
// offset may leave the 32-bit range, and such pixels lie off every surface anyway.
bool OnSurfaceRange(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() &&
         v <= std::numeric_limits<std::int32_t>::max();
}

void InvertAt(PixelSurface& surface, std::int64_t x, std::int64_t y) {
  if (OnSurfaceRange(x) && OnSurfaceRange(y)) {
    surface.InvertPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  }
}

// A horizontal or vertical line from (x0, y0) to (x1, y1) that inverts its start point and
// leaves out its end point, so that the lines of a closed path meet without overlap. A
// line of no length inverts nothing.
void InvertLine(PixelSurface& surface, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                std::int64_t y1) {
  const std::int64_t dx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
  const std::int64_t dy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
  for (std::int64_t x = x0, y = y0; x != x1 || y != y1; x += dx, y += dy) {
    InvertAt(surface, x, y);
  }
}

void InvertOutline(const TBox& box, const AreaGeometry& area, PixelSurface& surface) {
  const std::int64_t x1 = std::int64_t{box.X1} + area.Left;
  const std::int64_t x2 = std::int64_t{box.X2} + area.Left;
  const std::int64_t y1 = std::int64_t{box.Y1} + area.Top;
  const std::int64_t y2 = std::int64_t{box.Y2} + area.Top;
  InvertLine(surface, x1, y1, x1, y2);
  InvertLine(surface, x1, y2, x2, y2);
  InvertLine(surface, x2, y2, x2, y1);
  InvertLine(surface, x2, y1, x1, y1);
}

}  // namespace

void MoveBox(TBox& box, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
             const AreaGeometry& area, PixelSurface& surface) {
  if (box.Shown) InvertOutline(box, area, surface);
  box.X1 = x1;
  box.Y1 = y1;
  box.X2 = x2;
  box.Y2 = y2;
  box.Shown = x2 != x1 || y2 != y1;
  if (box.Shown) InvertOutline(box, area, surface);
}

void ResetBox(TBox& box) { box = TBox{}; }

}  // namespace mandel
