// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG file written chunk by chunk: the header, the view chunk, the palette, the picture
// data from
// idat_stream.h and the end. libpng deflates on one thread with one stream, which cannot
// be handed data deflated elsewhere; the chunks themselves are simple enough to write
// here, and the files are read back with libpng in the tests.
#pragma once

#include <cstdio>
#include <string_view>

#include "image_surface.h"

// 8-bit indices into a palette of the picture's colours where it has at most 256 of them
// (palette.h), 8-bit RGB otherwise; not interlaced, with `viewText` in an uncompressed
// tEXt chunk with the key kViewChunkKey right after the header. Returns false when a write fails (errno tells).
bool WritePng(const mandel::ImageSurface& image, std::string_view viewText, unsigned threads,
              std::FILE* file);
