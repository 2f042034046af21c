// SPDX-License-Identifier: GPL-3.0-or-later
// One render pass of a poster or of a film's frame into its picture: with the progress
// line on a terminal, and with the pixel at which an arithmetic fault stopped it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "fractal.h"
#include "render_pass.h"
#include "pixel_surface.h"
#include "pass_fault.h"
#include "progress_line.h"
#include "view_chunk.h"

struct PassOutcome {
  std::optional<std::string> status;  // the pass's final status; nullopt after a fault
  std::optional<PassFault> fault;
  // The pass's own wall time, without the sample the progress line weighs rows by.
  ProgressClock::duration took{};
  // After a fault with a pixel: the place in the whole pass's order of the row it is on.
  std::int32_t faultPlace = -1;
};

// Paints the picture of `view`'s pass (its sample picture where it is supersampled) onto
// `picture` from (0, 0) by `pass`, the render pass of that picture onto the surface it is
// given, through `progress` where there is one (this picture begun with `label`, its rows
// weighed by a sample of the shallow kernel, or of equal cost in a proven pass; `threads`
// as the pass runs on, for the sample's size). A fault ends the pass with the pixels
// painted before it and comes back with the pixel where it arose: the next row of the
// pass's order at the column up to which that row was painted.
// `share`, where given, is the plan that `pass` draws (a share of the pass's rows, see
// RowPlan), else the pass's own (PlanOf).
PassOutcome RunPass(const PosterView& view, mandel::PixelSurface& picture,
                    const std::function<std::string(mandel::PixelSurface&)>& pass,
                    ProgressLine* progress, const std::string& label, unsigned threads,
                    const mandel::RowPlan* share = nullptr);
