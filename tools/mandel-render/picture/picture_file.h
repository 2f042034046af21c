// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a render as a file: a PNG that carries its view (view_chunk.h), or a
// binary PPM (P6), which has no room for it. Files are written whole or not at all
// (safe_write.h), and read back with every limit set, so that a damaged or hostile file
// costs no more than a clear error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_error.h"
#include "image_surface.h"
#include "view_chunk.h"

enum class PictureFormat { Ppm, Png };

// By the file name's extension, ".png" or ".ppm" in any case; nullopt for any other.
std::optional<PictureFormat> FormatOfFile(std::string_view path);
// Whether `path` ends in `extension` (given in lower case) in any case: "A.PNG" ends in ".png".
bool HasExtension(std::string_view path, std::string_view extension);

// Writes the image's 8-bit RGB pixels, rows from the top, with `view` in the PNG's view
// chunk (a PPM leaves it out), under a temporary name in the same folder that becomes
// `path` only once the file is complete. `threads` deflate a PNG's rows (0: one per core);
// the file is the same whatever their number. Throws ViewChunkError for a view that
// FormatViewChunk refuses, PictureFileError when the file cannot be written; either way
// an earlier file of that name is left as it was.
void WritePicture(const mandel::ImageSurface& image, const std::string& path,
                  PictureFormat format, const PosterView& view, unsigned threads = 0);

// The view in a poster's chunk, reading the file only up to the chunk (which comes before
// the picture data) with libpng's limits set: a picture of at most kMaxAreaSide + 1
// pixels each way whose size is the view's, chunks of at most a megabyte. Throws
// PictureFileError for a file that cannot be read, that is not a PNG, is damaged or cut
// short before the chunk, has no view chunk, two of them, or one whose text
// ParseViewChunk refuses.
PosterView ReadViewChunk(const std::string& path);

// A whole poster: its view and its pixels.
struct PosterPicture {
  PosterView view;
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, red, green, blue
};

// Reads a poster to its end and checks it is complete: everything ReadViewChunk checks,
// then every row of 8-bit RGB pixels, every checksum and the end chunk. Throws
// PictureFileError for anything less (a file cut short, a damaged byte anywhere).
PosterPicture ReadWholePng(const std::string& path);
