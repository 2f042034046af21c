// SPDX-License-Identifier: GPL-3.0-or-later
// The render pass in three pieces, so that rows can be computed away from the surface and
// committed later, strictly in the order of the plan:
//   PlanRows   - which rows are computed, in which order, and each row's mirror row;
//   ComputeRow - the counts of one row (no shared state, safe on any thread);
//   CommitRow  - colours, pixels, mirror pixels and the row's largest count, on the
//                surface's thread, raising a fault of the row exactly where it arose.
// DrawMandel (fractal.h) runs them one row after another, or with RowWorkers
// (row_workers.h) computing rows ahead on other threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "fault.h"
#include "fractal.h"
#include "pixel_surface.h"

namespace mandel {

class RowWorkers;

struct RowPlan {
  // The row of the real axis, (height div 2) - round(centerY / pixelSize). Saturated at
  // the int64 limits where the exact value lies beyond them: such an axis is far outside.
  std::int64_t Axis;
  std::int32_t Height;
  std::int32_t First;  // the first computed row
  std::int32_t Step;   // +1 downward, -1 upward
  std::int32_t Count;  // computed rows: First, First + Step, ... (0 when Height < 0)

  // Where the plan is a share of the pass's rows (a part of a poster split over runs): the
  // places in the whole pass's order of the rows it computes, in increasing order, Count of
  // them; empty for the whole pass.
  std::shared_ptr<const std::vector<std::int32_t>> Share;

  // Rows r and MirrorSum - r are mirror images where both lie in 0..Height: 2 * Axis where
  // the axis row lies in 0..Height, an odd sum for a deep view whose real axis runs between
  // two rows, kNoMirror where no row mirrors another.
  static constexpr std::int64_t kNoMirror = -1;
  std::int64_t MirrorSum = kNoMirror;

  // The pass's row `index`, and that row's place in the whole pass's order.
  std::int32_t Row(std::int32_t index) const { return First + WholeIndex(index) * Step; }
  std::int32_t WholeIndex(std::int32_t index) const { return Share ? (*Share)[index] : index; }
  // The row that mirrors `row` across the axis, or nullopt when it lies outside 0..Height
  // or there is no mirror. On the axis row this is the row itself.
  std::optional<std::int32_t> Mirror(std::int32_t row) const;
};

// Finds the axis row and the walk outward from it. Throws ArithmeticFault where the
// division by the pixel size or the rounding to int64 fails (pixel size 0, an axis beyond
// the int64 range), before any pixel is set.
RowPlan PlanRows(double centerY, double pixelSize, std::int32_t height);

// The same plan computing only the rows at `places` (increasing places in its order).
RowPlan ShareOf(const RowPlan& plan, std::vector<std::int32_t> places);

// The real coordinates of columns 0..Width, formed once per pass: a column's coordinate
// is the same in every row.
struct ColumnCoords {
  // The coordinates of columns 0 up to the first column whose coordinate faulted.
  std::vector<long double> X;
  // That column's fault; it is raised where the pass first reaches the column.
  std::optional<FaultKind> Fault;
};

ColumnCoords FormColumns(const RenderRequest& request);

struct ComputedRow {
  std::int32_t Row = 0;
  // The counts of columns 0, 1, ... up to the last column or to the column whose
  // coordinate faulted (then Counts.size() is that column; 0 for a fault of the row's
  // own coordinate).
  std::vector<std::uint16_t> Counts;
  std::optional<FaultKind> Fault;
};

// The escape counts of one row, into `out` (its buffer is reused, so a row allocates
// nothing once the buffer has grown to the width). A coordinate fault stops the row and
// is recorded, not thrown: it belongs to the moment the commit reaches that column.
void ComputeRow(const RenderRequest& request, const ColumnCoords& columns, std::int32_t row,
                ComputedRow& out) noexcept;

// The colour of each count, formed by CountToColor the first time the pass meets the
// count and remembered for the rest of the pass. A colour fault is thrown at each lookup
// of a faulting count, so it still ends the pass at the first pixel with that count.
class ColourTable {
 public:
  explicit ColourTable(const RenderRequest& request);
  std::uint32_t operator()(std::uint16_t n);

 private:
  // No colour value has bits 24-31 set.
  static constexpr std::uint32_t kNotFormed = 0xFFFFFFFF;
  std::uint16_t maxIter_;
  ColourParams params_;
  std::vector<std::uint32_t> colours_;
};

// Paints a computed row and its mirror row and returns the row's largest count (0 for a
// row without columns). Throws ArithmeticFault at the pixel where a colour or the row's
// recorded coordinate fault arises, with every earlier pixel and its mirror pixel set.
// Calls RowPainted() once the whole row is painted. The row's colours are formed in
// `rowColours`, a buffer reused from row to row.
std::uint16_t CommitRow(const RenderRequest& request, const RowPlan& plan,
                        const ComputedRow& row, ColourTable& colours,
                        std::vector<std::uint32_t>& rowColours, PixelSurface& surface);

// The threads that may compute rows of `columns` pixels at once: `threads`, fewer where
// their scratch would pass kRowScratchBytes. Each keeps a row of interior certificates (64
// bytes a pixel, EscapeCountRow), so that on a picture a million pixels wide 256 threads
// would hold 16 GB; at most 192 MiB here: 73 threads at 42520 pixels, 3 at a million.
inline constexpr std::size_t kRowScratchBytes = std::size_t{192} << 20;
unsigned ThreadsWithinScratch(unsigned threads, std::int64_t columns);

// DrawMandel over `plan` (PlanRows of the request, or a share of it), returning the
// largest count of its rows; with `threads` as DrawMandel takes them, or on `workers`.
std::uint16_t DrawPlannedRows(const RenderRequest& request, const RowPlan& plan,
                              PixelSurface& surface, unsigned threads);
std::uint16_t DrawPlannedRows(const RenderRequest& request, const RowPlan& plan,
                              PixelSurface& surface, RowWorkers& workers);

// The pass as written first, without any of the above: one thread, every coordinate
// formed at its pixel, EscapeCountReference, CountToColor at every pixel. The pictures,
// the calls on the surface, the status and the faults of DrawMandel are tested and timed
// against it.
std::string DrawMandelReference(const RenderRequest& request, PixelSurface& surface);

}  // namespace mandel
