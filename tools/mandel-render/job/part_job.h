// SPDX-License-Identifier: GPL-3.0-or-later
// One part of a poster split over runs (poster_part.h): the rows of its bands computed,
// in the pass's order, and their bands written into the part's file; or the part kept
// where a complete one of the same poster is there already.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "idat_stream.h"
#include "poster_part.h"
#include "poster_pass.h"

struct PartOutcome {
  bool kept = false;         // a complete part of this poster was there already
  PassOutcome pass;          // of the rows it computed (empty where kept)
  std::uint16_t largest = 0; // the largest count of its rows
  std::optional<PassFault> fault;  // its pass's first fault, also of a kept part
};

// Part `part` of `parts` (1 to kMaxParts) of the PNG poster of `view` at `poster`, into
// PartPath(poster, part, parts), the folder made where missing. The rows are drawn by
// `pass`, given SampleRequest(view) and the share of its plan to draw, on `threads` (0:
// one per CPU the process may use); its samples averaged or its counts taken as for the
// poster in one piece (poster_job.h). Throws PictureFileError (and ViewChunkError) where the folder or the file
// cannot be made or written.
PartOutcome RenderPart(
    const PosterView& view, const std::string& poster, std::int32_t part, std::int32_t parts,
    const std::function<std::uint16_t(const mandel::RenderRequest&, const mandel::RowPlan&, mandel::PixelSurface&)>& pass,
    ProgressLine* progress, unsigned threads, const StreamBudget& budget = {});
