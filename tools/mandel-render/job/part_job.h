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
#include "proven_method.h"

struct PartOutcome {
  bool kept = false;         // a complete part of this poster was there already
  PassOutcome pass;          // of the rows it computed (empty where kept)
  std::uint32_t largest = 0; // the largest count of its rows
  std::optional<PassFault> fault;  // its pass's first fault, also of a kept part
  // Of a proven poster's part: the unproven pixels of its own rows, also of a kept part.
  std::optional<PartUnproven> unproven;
  // Of a proven pass run now: its rounds and the reference orbit's time.
  std::optional<mandel::deep::ProvenTally> tally;
};

// Part `part` of `parts` (1 to kMaxParts) of the PNG poster of `view` at `poster`, into
// PartPath(poster, part, parts), the folder made where missing. The rows of a shallow view
// are drawn by `pass`, given SampleRequest(view) and the share of its plan to draw, those
// of a proven one by the proven pass by `method`; on `threads` (0: one per CPU the process
// may use); its samples averaged or its counts taken as for the poster in one piece
// (poster_job.h). Throws PictureFileError (and ViewChunkError) where the folder or the
// file cannot be made or written.
PartOutcome RenderPart(
    const PosterView& view, const std::string& poster, std::int32_t part, std::int32_t parts,
    const std::function<std::uint16_t(const mandel::RenderRequest&, const mandel::RowPlan&, mandel::PixelSurface&)>& pass,
    ProgressLine* progress, unsigned threads, const StreamBudget& budget = {},
    const ProvenMethod& method = {});
