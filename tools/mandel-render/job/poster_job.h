// SPDX-License-Identifier: GPL-3.0-or-later
// One poster or film frame rendered into its file: the pass paints its rows straight into
// the file's stream (through the averaging of a supersampled poster's samples, or as
// escape counts), so that memory does not grow with the picture; a run without a file
// paints nowhere and costs the pass alone.
#pragma once

#include <functional>
#include <string>

#include "picture_file.h"
#include "poster_pass.h"
#include "proven_method.h"

// A shallow render pass of `request` onto `surface`, returning its status.
using PassOf = std::function<std::string(const mandel::RenderRequest& request, mandel::PixelSurface& surface)>;

struct PosterOutcome {
  PassOutcome pass;  // of the sample picture: its fault's pixel is a sample's
  // Of a proven pass: its largest count, its unproven pixels (samples), its rounds and the
  // reference orbit's time, also of the rows painted before a fault.
  std::optional<mandel::deep::ProvenTally> tally;
  // The time from the pass's end until the file was complete: the bands still to deflate
  // and write, and a faulted pass's file written again.
  ProgressClock::duration finishing{};
  std::uint64_t spilledBytes = 0;  // deflated bands set aside in a temporary file
};

// Renders `view` into `output` as `format`, or into no file where `output` is empty: `pass`
// paints SampleRequest(view) of a shallow view, the proven pass by `method` the exact
// SampleViewOf(view) of a proven one, on `threads` (as RunPass does), and its picture is
// the poster's, its samples' averages, or its counts (poster_shape.h); `threads` deflate a
// PNG's bands (0: one per CPU the process may use). A faulted pass leaves the partial
// picture, white (or counts of 0) where it painted nothing, with the fault in a PNG's view
// chunk, as are a proven pass's unproven pixels. Throws PictureFileError (and
// ViewChunkError) as PictureWriter does, before the pass where the file cannot be begun.
PosterOutcome RenderPoster(const PosterView& view, const std::string& output,
                           PictureFormat format, const PassOf& pass, ProgressLine* progress,
                           const std::string& label, unsigned threads,
                           const StreamBudget& budget = {}, const ProvenMethod& method = {});
