// SPDX-License-Identifier: GPL-3.0-or-later
// One poster or film frame rendered into its file: the pass paints its rows straight into
// the file's stream, so that memory does not grow with the picture; a run without a file
// paints nowhere and costs the pass alone.
#pragma once

#include <functional>
#include <string>

#include "picture_file.h"
#include "poster_pass.h"

struct PosterOutcome {
  PassOutcome pass;
  // The time from the pass's end until the file was complete: the bands still to deflate
  // and write, and a faulted pass's file written again.
  ProgressClock::duration finishing{};
  std::uint64_t spilledBytes = 0;  // deflated bands set aside in a temporary file
};

// Renders `view`'s request by `pass` (as RunPass does) into `output` as `format`, or into
// no file where `output` is empty; `threads` deflate a PNG's bands (0: one per CPU the
// process may use). A faulted pass leaves the partial picture, white where it painted
// nothing, with the fault in a PNG's view chunk. Throws PictureFileError (and
// ViewChunkError) as PictureWriter does, before the pass where the file cannot be begun.
PosterOutcome RenderPoster(const PosterView& view, const std::string& output,
                           PictureFormat format,
                           const std::function<std::string(mandel::PixelSurface&)>& pass,
                           ProgressLine* progress, const std::string& label, unsigned threads,
                           const StreamBudget& budget = {});
