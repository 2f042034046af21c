// The render pass in three pieces, so that rows can be computed away from the surface and
// committed later, strictly in the order of the plan:
//   PlanRows   - which rows are computed, in which order, and each row's mirror row;
//   ComputeRow - the counts of one row (no shared state, safe on any thread);
//   CommitRow  - colours, pixels, mirror pixels and the row's largest count, on the
//                surface's thread, raising a fault of the row exactly where it arose.
// DrawMandel (fractal.h) runs them one row after another.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fault.h"
#include "fractal.h"
#include "pixel_surface.h"

namespace mandel {

struct RowPlan {
  // The row of the real axis, (height div 2) - round(centerY / pixelSize). Saturated at
  // the int64 limits where the exact value lies beyond them: such an axis is far outside.
  std::int64_t Axis;
  std::int32_t Height;
  std::int32_t First;  // the first computed row
  std::int32_t Step;   // +1 downward, -1 upward
  std::int32_t Count;  // computed rows: First, First + Step, ... (0 when Height < 0)

  std::int32_t Row(std::int32_t index) const { return First + index * Step; }
  // The row that mirrors `row` across the axis, or nullopt when it lies outside 0..Height.
  // On the axis row this is the row itself.
  std::optional<std::int32_t> Mirror(std::int32_t row) const;
};

// Finds the axis row and the walk outward from it. Throws ArithmeticFault where the
// division by the pixel size or the rounding to int64 fails (pixel size 0, an axis beyond
// the int64 range), before any pixel is set.
RowPlan PlanRows(double centerY, double pixelSize, std::int32_t height);

struct ComputedRow {
  std::int32_t Row;
  // The counts of columns 0, 1, ... up to the last column or to the column whose
  // coordinate faulted (then Counts.size() is that column; 0 for a fault of the row's
  // own coordinate).
  std::vector<std::uint16_t> Counts;
  std::optional<FaultKind> Fault;
};

// The escape counts of one row (columns 0..Width). A coordinate fault stops the row and
// is recorded, not thrown: it belongs to the moment the commit reaches that column.
ComputedRow ComputeRow(const RenderRequest& request, std::int32_t row);

// Paints a computed row and its mirror row and returns the row's largest count (0 for a
// row without columns). Throws ArithmeticFault at the pixel where a colour or the row's
// recorded coordinate fault arises, with every earlier pixel set. Calls RowPainted() once
// the whole row is painted.
std::uint16_t CommitRow(const RenderRequest& request, const RowPlan& plan,
                        const ComputedRow& row, PixelSurface& surface);

}  // namespace mandel
