// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_pass.h"

#include <algorithm>
#include <limits>

#include "checked_arith.h"
#include "interior_certificate.h"
#include "row_workers.h"
#include "worker_count.h"

namespace mandel {

// MirrorSum is 64-bit, so the subtraction is done in 64 bits and the narrowing is reached only for
// results in 0..Height. With Height 100 and MirrorSum 60, row 50 mirrors to row 10, while row 70
// gives -10 and has no mirror.
std::optional<std::int32_t> RowPlan::Mirror(std::int32_t row) const {
  if (MirrorSum == kNoMirror) return std::nullopt;
  const std::int64_t m = MirrorSum - row;
  if (m < 0 || m > Height) return std::nullopt;
  return static_cast<std::int32_t>(m);
}

// First, Step and MirrorSum stay those of the given plan, so Row(i) becomes First + places[i] *
// Step: with First 30, Step 1 and places 0 and 4, rows 30 and 34 are computed.
RowPlan ShareOf(const RowPlan& plan, std::vector<std::int32_t> places) {
  RowPlan share = plan;
  // The size must be read before the next line moves the vector away.
  share.Count = static_cast<std::int32_t>(places.size());
  share.Share = std::make_shared<const std::vector<std::int32_t>>(std::move(places));
  return share;
}

// For centerY 0.5, pixelSize 0.01 and height 200 the axis is row 100 - 50 = 50. The walk goes down
// from row 50 to row 200, 151 rows in all, and rows 51..100 supply rows 49..0 as mirrors.
RowPlan PlanRows(double centerY, double pixelSize, std::int32_t height) {
  const long double q = Div(centerY, pixelSize);
  const std::int64_t r = RoundToInt64(q);
  const std::int64_t half = height / 2;
  std::int64_t axis;
  // A negative r can only push the difference past the top of int64, and a positive r only past
  // the bottom, so the sign of r picks the limit.
  if (__builtin_sub_overflow(half, r, &axis)) {
    axis = r < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  // Default walk, from row 0 downward over all rows. It stays in force when the axis lies outside
  // the area or on its edge, where mirroring saves no row.
  RowPlan plan{axis, height, 0, 1, 0, nullptr};
  // Outside 0..Height the mirror of a row inside lies outside too (a far axis may sit at
  // the int64 limits, where 2 * Axis would overflow).
  if (axis >= 0 && axis <= height) plan.MirrorSum = 2 * axis;
  if (0 < axis && axis < height) {
    plan.First = static_cast<std::int32_t>(axis);
    // Walk toward the farther edge: its rows mirror onto all of the nearer side.
    if (half < axis) plan.Step = -1;
  }
  // Both edges are included: walking up covers First..0, walking down First..height. A negative
  // height keeps Count at 0.
  if (height >= 0) plan.Count = plan.Step < 0 ? plan.First + 1 : height - plan.First + 1;
  return plan;
}

ColumnCoords FormColumns(const RenderRequest& request) {
  ColumnCoords columns;
  const std::int32_t width = request.Area.Width;
  // A negative width cast directly to size_t would ask for an enormous buffer.
  columns.X.reserve(width >= 0 ? static_cast<std::size_t>(width) + 1 : 0);
  // Halves taken as reals: with an odd size no column sits on the centre.
  const long double halfWidth = static_cast<long double>(width) / 2;
  try {
    for (std::int32_t c = 0; c <= width; ++c) {
      columns.X.push_back(
          SampleCoord(request.CenterX, c - halfWidth, request.PixelSize, request.Mode));
    }
  } catch (const ArithmeticFault& fault) {
    // Columns formed before the fault stay in X, so its size is also the index of the faulting
    // column.
    columns.Fault = fault.kind();
  }
  return columns;
}

void ComputeRow(const RenderRequest& request, const ColumnCoords& columns, std::int32_t row,
                ComputedRow& out) noexcept {
  out.Row = row;
  out.Counts.clear();
  out.Fault.reset();
  const long double halfHeight = static_cast<long double>(request.Area.Height) / 2;
  long double y;
  try {
    // The row's own coordinate comes before any column, so its fault leaves Counts empty and takes
    // precedence over a column fault.
    y = SampleCoord(request.CenterY, row - halfHeight, request.PixelSize, request.Mode);
  } catch (const ArithmeticFault& fault) {
    out.Fault = fault.kind();
    return;
  }
  out.Counts.resize(columns.X.size());
  EscapeCountRow(columns.X, y, request.MaxIter, out.Counts);
  // A column fault is handed to every row; the first row committed raises it.
  out.Fault = columns.Fault;
}

// Counts index the table directly, hence one slot for each of 0..MaxIter, and at least two slots
// when MaxIter is 0.
ColourTable::ColourTable(const RenderRequest& request)
    : maxIter_(request.MaxIter),
      params_(request.Colours),
      colours_(static_cast<std::size_t>(std::max<std::uint16_t>(request.MaxIter, 1)) + 1,
               kNotFormed) {}

std::uint32_t ColourTable::operator()(std::uint16_t n) {
  std::uint32_t& colour = colours_[n];
  // When CountToColor throws, the slot remains kNotFormed, so the next lookup of that count tries
  // again and throws again.
  if (colour == kNotFormed) colour = CountToColor(n, maxIter_, params_);
  return colour;
}

// Colours are formed for the whole row first and painted afterwards. A colour fault is met before
// the row's coordinate fault is looked at, which is right because the counts all belong to columns
// left of the coordinate fault.
std::uint16_t CommitRow(const RenderRequest& request, const RowPlan& plan,
                        const ComputedRow& row, ColourTable& colours,
                        std::vector<std::uint32_t>& rowColours, PixelSurface& surface) {
  const AreaGeometry& area = request.Area;
  const std::optional<std::int32_t> mirror = plan.Mirror(row.Row);
  // The row and then its mirror row, each in one run; nothing is shown in between, so
  // this looks the same as setting each pixel and its mirror pixel in turn.
  const auto paint = [&](std::int32_t count) {
    surface.SetCounts(area.Left, area.Top + row.Row, area.Top + mirror.value_or(row.Row),
                      row.Counts.data(), count);
    // On the axis row the mirror is the row itself and every pixel is set twice.
    if (mirror) {
      surface.SetMirroredPixels(area.Left, area.Top + row.Row, area.Top + *mirror,
                                rowColours.data(), count);
    } else {
      surface.SetPixels(area.Left, area.Top + row.Row, rowColours.data(), count);
    }
  };
  const auto columns = static_cast<std::int32_t>(row.Counts.size());
  rowColours.resize(row.Counts.size());
  std::uint16_t largest = 0;
  std::int32_t c = 0;
  try {
    for (; c < columns; ++c) {
      const std::uint16_t n = row.Counts[c];
      largest = std::max(largest, n);
      rowColours[c] = colours(n);
    }
  } catch (const ArithmeticFault&) {
    // c is the column whose colour failed, so exactly the columns 0..c-1 are painted before the
    // fault travels on.
    paint(c);
    throw;
  }
  paint(columns);
  // Raised only after the counted columns are painted: for a fault at column 7, columns 0..6 are
  // on the surface. RowPainted is then skipped.
  if (row.Fault) throw ArithmeticFault(*row.Fault);
  surface.RowPainted();
  return largest;
}

// Pads with blanks on the left and never cuts digits: 42 at width 5 gets three blanks, 123456 at
// width 5 stays as it is.
std::string FormatCount(std::int32_t value, std::int32_t width) {
  std::string digits = std::to_string(value);
  const auto padded = static_cast<std::size_t>(std::clamp(width, 0, 255));
  if (digits.size() < padded) digits.insert(0, padded - digits.size(), ' ');
  return digits;
}

namespace {

// Ends the pass of `workers` however DrawMandel leaves it, a fault included.
class PassOfWorkers {
 public:
  PassOfWorkers(RowWorkers& workers, const RenderRequest& request, const RowPlan& plan,
                const ColumnCoords& columns)
      : workers_(workers) {
    // If BeginPass throws, the object was never constructed and EndPass is not called.
    workers_.BeginPass(request, plan, columns);
  }
  ~PassOfWorkers() { workers_.EndPass(); }
  PassOfWorkers(const PassOfWorkers&) = delete;
  PassOfWorkers& operator=(const PassOfWorkers&) = delete;

 private:
  RowWorkers& workers_;
};

std::string FinalStatus(std::uint16_t largest) { return "finished " + FormatCount(largest, 5); }

}  // namespace

unsigned ThreadsWithinScratch(unsigned threads, std::int64_t columns) {
  const std::size_t perThread = static_cast<std::size_t>(std::max<std::int64_t>(columns, 1)) *
                                sizeof(InteriorCertificate);
  // The quotient is raised to at least 1, so a row whose scratch alone exceeds the budget still
  // gets one thread; this also keeps the clamp's upper bound from falling below its lower one.
  return std::clamp<unsigned>(threads, 1, static_cast<unsigned>(std::max<std::size_t>(kRowScratchBytes / perThread, 1)));
}

std::uint16_t DrawPlannedRows(const RenderRequest& request, const RowPlan& plan,
                              PixelSurface& surface, unsigned threads) {
  if (threads == 0) threads = DefaultWorkerCount();
  threads = ThreadsWithinScratch(threads, std::int64_t{request.Area.Width} + 1);
  // A thread beyond the number of rows would have nothing to compute. An empty plan still yields
  // 1, which leads to the serial path below.
  threads = std::min(threads, static_cast<unsigned>(std::max(plan.Count, 1)));
  if (threads > 1) {
    RowWorkers workers(threads, RowWorkers::Passes::One);
    return DrawPlannedRows(request, plan, surface, workers);
  }
  const ColumnCoords columns = FormColumns(request);
  ColourTable colours(request);
  std::vector<std::uint32_t> rowColours;
  std::uint16_t largest = 0;
  ComputedRow row;
  for (std::int32_t i = 0; i < plan.Count; ++i) {
    ComputeRow(request, columns, plan.Row(i), row);
    largest = std::max(largest, CommitRow(request, plan, row, colours, rowColours, surface));
  }
  return largest;
}

std::uint16_t DrawPlannedRows(const RenderRequest& request, const RowPlan& plan,
                              PixelSurface& surface, RowWorkers& workers) {
  const ColumnCoords columns = FormColumns(request);
  ColourTable colours(request);
  std::vector<std::uint32_t> rowColours;
  std::uint16_t largest = 0;
  // Declared after columns, so it is destroyed first: EndPass runs while the coordinates given to
  // the workers still exist, also when CommitRow throws.
  const PassOfWorkers pass(workers, request, plan, columns);
  for (std::int32_t i = 0; i < plan.Count; ++i) {
    largest = std::max(largest, CommitRow(request, plan, workers.Take(i), colours, rowColours,
                                          surface));
    // Released only after the commit has finished reading the row. When CommitRow throws, this is
    // skipped and the destructor of pass ends the pass instead.
    workers.Release(i);
  }
  return largest;
}

std::string DrawMandel(const RenderRequest& request, PixelSurface& surface, unsigned threads) {
  const RowPlan plan = PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
  return FinalStatus(DrawPlannedRows(request, plan, surface, threads));
}

std::string DrawMandel(const RenderRequest& request, PixelSurface& surface, RowWorkers& workers) {
  const RowPlan plan = PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
  return FinalStatus(DrawPlannedRows(request, plan, surface, workers));
}

}  // namespace mandel
