// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's pixels as the zlib stream of a PNG's IDAT chunks, deflated in bands of rows
// on several threads.
//
// A row is its pixels' indices into a palette, or their RGB bytes. Each row is filtered
// with PNG's "Up" filter (the difference to the row above), which
// turns the wide bands of one colour in these pictures into long runs of zeros. The
// bands are deflated independently, each primed with the last 32 KiB of the data before
// it as its dictionary and ended at a byte boundary (a sync flush), so that they join
// into one stream; their checksums are combined. How the rows fall into bands depends on
// the picture's width alone, so the stream is the same whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "image_surface.h"
#include "palette.h"

// The rows of `image` as indices into `palette` (which holds every colour of the picture),
// or as RGB where `palette` is nullptr. Calls `emit` once per band, in order, on the calling thread, with the band's part of
// the stream (the first with the zlib header before it, the last with the checksum after
// it). Stops and returns false as soon as `emit` does. `threads` deflate (0: one per
// core); at most twice as many bands as threads are held at a time. Throws
// std::bad_alloc, and std::runtime_error should zlib fail.
bool DeflateRows(const mandel::ImageSurface& image, const Palette* palette, unsigned threads,
                 const std::function<bool(std::span<const std::uint8_t>)>& emit);
