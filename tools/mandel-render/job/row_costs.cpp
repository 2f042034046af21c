// SPDX-License-Identifier: GPL-3.0-or-later
#include "row_costs.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Forecasts how a pass's cost spreads over its rows by timing a thin sample, and turns such costs
// into running shares of the total. ForecastRowCosts chooses the sample's size and strides and
// computes the middle row of each block; SpreadSampleCosts then gives each row its block's time.
// The times are CPU seconds of the calling thread, so a sampled row has to be computed on the
// thread that reads the clock. EqualRowCosts takes the same path with a single cost of 1.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Rounds up, for a from 0 and b above 0: 10 by 4 gives 3. A stride rounded up never makes more
// blocks than the sample asked for.
std::int32_t CeilDiv(std::int64_t a, std::int64_t b) { return static_cast<std::int32_t>((a + b - 1) / b); }

}  // namespace

// Needs a cost for each block, the short last one included. Five rows in blocks of 2 with costs 1,
// 3, 2 cost 1, 1, 3, 3, 2, so done is 0, 0.1, 0.2, 0.5, 0.8, 1.
RowCosts SpreadSampleCosts(std::int32_t rows, std::int32_t stride,
                           const std::vector<double>& sampleCosts) {
  RowCosts costs;
  costs.done.assign(static_cast<std::size_t>(rows) + 1, 0.0);
  for (std::int32_t i = 0; i < rows; ++i) {
    // Where the clock measured 0 for every block, this keeps the total above 0 for the division
    // below.
    const double cost = std::max(sampleCosts[static_cast<std::size_t>(i / stride)],
                                 std::numeric_limits<double>::min());
    costs.done[static_cast<std::size_t>(i) + 1] = costs.done[static_cast<std::size_t>(i)] + cost;
  }
  const double total = costs.done.back();
  for (double& share : costs.done) share /= total;
  costs.done.back() = 1.0;
  return costs;
}

RowCosts EqualRowCosts(std::int32_t rows) {
  // Without rows there is no total to divide by, so the table is the single entry 0.
  if (rows <= 0) return RowCosts{{0.0}};
  return SpreadSampleCosts(rows, rows, {1.0});
}

RowCosts ForecastRowCosts(const mandel::RenderRequest& request, const mandel::RowPlan& plan,
                          unsigned threads) {
  const std::int64_t columns = std::int64_t{request.Area.Width} + 1;
  std::int32_t sampleRows = std::max(1, std::min(kSampleRows, plan.Count));
  std::int32_t sampleColumns = static_cast<std::int32_t>(std::min<std::int64_t>(kSampleColumns, columns));
  // Within 1/(64 * threads) of the pass's pixels, the sample keeps its shape.
  const double most = static_cast<double>(columns) * plan.Count / (64.0 * std::max(threads, 1u));
  const double points = static_cast<double>(sampleRows) * sampleColumns;
  if (points > most) {
    // The square root shrinks both sides alike. For 1000 by 1000 pixels on 8 threads, most is
    // about 1953 against 8192 points: the scale is about 0.488, which leaves 62 rows of 31
    // columns. The floor of 1 goes before the bound in a tiny picture.
    const double scale = std::sqrt(most / points);
    sampleRows = std::max(1, static_cast<std::int32_t>(sampleRows * scale));
    sampleColumns = std::max(1, static_cast<std::int32_t>(sampleColumns * scale));
  }
  const std::int32_t rowStride = CeilDiv(plan.Count, sampleRows);
  const std::int32_t columnStride = CeilDiv(columns, sampleColumns);

  const mandel::ColumnCoords all = mandel::FormColumns(request);
  mandel::ColumnCoords sampled;
  // Starts half a stride in, so that the columns sit amid their blocks: a stride of 33 takes 16,
  // 49, 82 and so on.
  for (std::size_t c = static_cast<std::size_t>(columnStride / 2); c < all.X.size();
       c += static_cast<std::size_t>(columnStride)) {
    sampled.X.push_back(all.X[c]);
  }
  std::vector<double> sampleCosts;
  mandel::ComputedRow row;
  for (std::int32_t first = 0; first < plan.Count; first += rowStride) {
    // The last block ends at plan.Count: with 1000 rows and a stride of 17 it starts at 986, and
    // its middle is 993.
    const std::int32_t middle = first + (std::min(plan.Count, first + rowStride) - first) / 2;
    const double start = ThreadSeconds();
    mandel::ComputeRow(request, sampled, plan.Row(middle), row);
    sampleCosts.push_back(ThreadSeconds() - start);
  }
  return SpreadSampleCosts(plan.Count, rowStride, sampleCosts);
}
