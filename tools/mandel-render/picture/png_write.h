// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG file written chunk by chunk: the head (signature, header, sRGB, the view chunk,
// the palette), the picture data (idat_stream.h) and the end. libpng deflates on one thread
// with one stream, which cannot be handed data deflated elsewhere; the chunks themselves
// are simple enough to write here, and the files are read back with libpng in the tests.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>

#include "poster_shape.h"

// The signature, the header of a picture of `shape` (its size and pixels as its layout
// has them), not interlaced; for colours an sRGB chunk (they are sRGB, and averages of
// them are formed in the linear light that sRGB defines), rendering intent perceptual;
// `viewText` in an uncompressed tEXt chunk with the key kViewChunkKey, and the palette of
// indices. Returns false when a write fails (errno tells).
bool WritePngHead(std::FILE* file, const PictureShape& shape, std::string_view viewText);

// One IDAT chunk: `prefix` (the zlib header, before the first band), a band's `bytes`,
// and after the last band the Adler-32 of the whole stream. Returns false when a write
// fails.
bool WriteIdat(std::FILE* file, std::span<const std::uint8_t> bytes,
               std::span<const std::uint8_t> prefix, bool last, uLong adler);

// The end chunk.
bool WritePngEnd(std::FILE* file);
