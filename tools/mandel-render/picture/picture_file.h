// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a render as a file: a PNG that carries its view (view_chunk.h), or a
// binary PPM (P6), which has no room for it. A picture is written as its rows are
// computed, in bounded memory whatever its size; files are written whole or not at all
// (safe_write.h), and read back with every limit set, so that a damaged or hostile file
// costs no more than a clear error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_error.h"
#include "idat_stream.h"
#include "image_surface.h"
#include "picture_rows.h"
#include "poster_shape.h"
#include "view_chunk.h"

enum class PictureFormat { Ppm, Png };

// By the file name's extension, ".png" or ".ppm" in any case; nullopt for any other.
std::optional<PictureFormat> FormatOfFile(std::string_view path);
// Whether `path` ends in `extension` (given in lower case) in any case: "A.PNG" ends in ".png".
bool HasExtension(std::string_view path, std::string_view extension);

// The largest drawing area side of a PPM, whose rows are written where they belong in the
// file: the PPM's old limit, a picture of at most 16384 x 16384 pixels (768 MiB).
inline constexpr std::int32_t kMaxPpmAreaSide = 16383;

// A poster of `view` (the picture is (Width + 1) x (Height + 1) pixels of its drawing
// area) written as its rows come, under a temporary name in the same folder that becomes
// `path` once the file is complete. A PNG's pixels are as ShapeOf gives them, a PPM's RGB
// (maxval 255, or 65535 for 16 bits; no counts); `threads` deflate a PNG's rows (0: one
// per CPU the process may use), and the file is the same whatever their number. Rows come
// as colours, or as the bytes of the file's pixels (averages, counts). Throws
// ViewChunkError for a view that FormatViewChunk refuses (nothing is written) and
// PictureFileError when the file cannot be written; either way an earlier file of that
// name is left as it was, and so it is when the writer is destroyed before Finish.
class PictureWriter : public PictureRows, public PixelRows {
 public:
  PictureWriter(const std::string& path, PictureFormat format, const PosterView& view,
                unsigned threads, const StreamBudget& budget = {});
  ~PictureWriter() override;
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Row `y` from the top, its colour values from the left (as many as the picture is
  // wide), in any order; a row given again is passed over. Called from one thread at a
  // time. Throws std::invalid_argument for a row outside the picture or of another width.
  void PutRow(std::int32_t y, std::span<const std::uint32_t> colours) override;
  void PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) override;
  // Row `y`'s pixel bytes, as the file holds them; std::invalid_argument as PutRow.
  void PutPixelRow(std::int32_t y, std::span<const std::uint8_t> bytes) override;
  // Completes the file, the rows not given white (counts of 0). A `fault` that the view did
  // not hold already, and a proven pass's `unproven` pixels where they are not the view's,
  // are recorded in a PNG's view chunk: the chunk stands before the pixels, so the file is
  // written a second time, its pixels copied from the first.
  void Finish(const std::optional<PassFault>& fault = std::nullopt, std::uint64_t unproven = 0);

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  // The bytes of deflated bands set aside in a temporary file so far (0 for a PPM).
  std::uint64_t SpilledBytes() const;

 private:
  // Throws std::invalid_argument for a row outside the picture or of another width.
  void CheckRow(std::int32_t y, std::size_t values) const;
  void PutPpmRow(std::int32_t y, std::span<const std::uint8_t> bytes);
  void PutPpmColours(std::int32_t y, std::span<const std::uint32_t> colours);

  std::string path_;
  PictureFormat format_;
  PosterView view_;
  std::int32_t width_, height_;
  std::optional<SafeFile> file_;
  PictureShape shape_;
  std::unique_ptr<IdatChunks> chunks_;
  std::unique_ptr<IdatStream> idat_;
  long headBytes_ = 0;           // the bytes before the picture data
  std::uint64_t spilled_ = 0;
  std::vector<bool> ppmGiven_;   // per row of a PPM
  std::vector<std::uint8_t> ppmRow_;
};

// The picture of `image` (painted by a pass of `view`'s request, so that its colours are
// the view's), written whole by a PictureWriter.
void WritePicture(const mandel::ImageSurface& image, const std::string& path,
                  PictureFormat format, const PosterView& view, unsigned threads = 0);

// The view in a poster's chunk, reading the file only up to the chunk (which comes before
// the picture data) with libpng's limits set: a picture of at most kMaxAreaSide + 1
// pixels each way whose size is the view's, chunks of at most a megabyte. Throws
// PictureFileError for a file that cannot be read, that is not a PNG, is damaged or cut
// short before the chunk, has no view chunk, two of them, or one whose text
// ParseViewChunk refuses.
PosterView ReadViewChunk(const std::string& path);

// Reads a poster to its end, a row at a time, and checks it is complete: everything
// ReadViewChunk checks, then every row, every checksum and the end chunk. Returns its
// view. Throws PictureFileError for anything less (a file cut short, a damaged byte
// anywhere). Memory: a row or two of the picture.
PosterView CheckWholePng(const std::string& path);

// A whole poster: its view and its pixels, for pictures that fit in memory.
struct PosterPicture {
  PosterView view;
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // of 8 bits a channel: rows from the top, red, green, blue
  // Of 16 bits: rows from the top, red, green, blue (RGB) or the count (grey).
  std::vector<std::uint16_t> wide;
};

// As CheckWholePng, keeping every row's pixels: 8-bit RGB (palette indices as their
// colours), 16-bit RGB or 16-bit counts.
PosterPicture ReadWholePng(const std::string& path);
