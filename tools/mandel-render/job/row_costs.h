// SPDX-License-Identifier: GPL-3.0-or-later
// How the cost of a pass is spread over its rows, foreseen before the pass from a sample
// of its pixels, so that the progress line can weigh the rows done by what they cost.
// Rows differ by far more than the noise of a sample: in a deep view near the set's
// boundary the rows that cross it can cost ten times the others, and a pass that counts
// rows alone foresees the rest wrongly by as much.
#pragma once

#include <cstdint>
#include <vector>

#include "fractal.h"
#include "render_pass.h"

// The share of the pass's cost in its first rows, as the pass computes them (RowPlan).
struct RowCosts {
  // done[i]: the share of the first i computed rows; done[0] is 0, done[Count] is 1, and
  // each is above the one before, so that every row done counts for something.
  std::vector<double> done;
  // done[rows], rows from 0 to the plan's Count.
  double ShareDone(std::int32_t rows) const { return done[static_cast<std::size_t>(rows)]; }
};

// The shares of `rows` computed rows, in blocks of `stride` rows in the pass's order (the
// last block may be shorter), each row with the cost of its block's sample,
// sampleCosts[block]. Costs of 0 count as the least above 0.
RowCosts SpreadSampleCosts(std::int32_t rows, std::int32_t stride,
                           const std::vector<double>& sampleCosts);

// Every one of `rows` computed rows at the same cost: for the proven pass, whose rows the
// shallow kernel's sample says nothing of.
RowCosts EqualRowCosts(std::int32_t rows);

// The sample: up to kSampleRows rows of the plan, one in the middle of each block of rows
// in the pass's order, each with up to kSampleColumns columns spread over the width,
// counted by the pass's own kernel on the calling thread and timed by that thread's
// CPU clock (so that other work on the machine hardly disturbs it). The sample has at
// most 1/(64 * threads) of the pass's pixels, so on `threads` workers it costs at most
// about 1/64 of the pass's time.
inline constexpr std::int32_t kSampleRows = 128;
inline constexpr std::int32_t kSampleColumns = 64;
RowCosts ForecastRowCosts(const mandel::RenderRequest& request, const mandel::RowPlan& plan,
                          unsigned threads);
