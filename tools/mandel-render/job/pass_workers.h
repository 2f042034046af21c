// SPDX-License-Identifier: GPL-3.0-or-later
// The row workers of a poster's pass (or a part's), started before the run sets up its
// file: a thread takes some tens of microseconds to start and to come to wait for the
// pass, which on a light view of all cores is a large share of the pass, and meanwhile
// the file's head and view chunk are written and its deflating threads start.
#pragma once

#include <memory>

#include "poster_shape.h"
#include "row_workers.h"

// Workers for the one pass of SampleRequest(view) on `threads` threads (at least 1): as
// many as DrawMandel would start, fewer where their scratch would be too large
// (ThreadsWithinScratch) and at most one a row of the sample picture, already starting;
// nullptr where that leaves one thread, which computes every row itself, and for a proven
// view, whose pass starts workers of its own (proven_pass.h). Throws
// std::system_error where a thread cannot be started.
std::unique_ptr<mandel::RowWorkers> StartPassWorkers(const PosterView& view, unsigned threads);
