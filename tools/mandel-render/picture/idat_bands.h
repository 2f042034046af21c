// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's pixels as the zlib stream of a PNG's IDAT chunks, in bands of rows that
// depend on nothing but their own rows, so that they can be made in any order, on any
// thread or machine, and joined.
//
// A row is its pixels' indices into a palette, their RGB bytes, 16-bit RGB or 16-bit
// grey (PixelKind; 16-bit values most significant byte first). The first row of a
// band is filtered with PNG's "Sub" filter (the difference to the pixel on its left), every
// other with "Up" (the difference to the row above), which turns the wide bands of one
// colour in these pictures into long runs of zeros without reaching into another band.
// Each band is deflated on its own, without a dictionary, and ends at a byte boundary (an
// empty stored block: a sync flush), but for the last, which ends the deflate stream. The
// stream is the zlib header (ZlibHeader), the bands in order, and the Adler-32 of all
// their rows' data, which zlib's adler32_combine forms from the bands' own checksums and
// lengths without reading them again. How the rows fall into bands depends on the
// picture's size and kind of row alone.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fractal.h"
#include "palette.h"

// What a picture's pixels are in the file.
enum class PixelKind {
  Indexed,  // one byte, an index into the palette
  Rgb8,     // red, green, blue
  Rgb16,    // red, green, blue, two bytes each
  Grey16,   // one value of two bytes: a poster of escape counts
};
// The bytes of one pixel.
std::size_t BytesPerPixel(PixelKind kind);

// Where the real axis crosses the picture, the bands lie mirrored about it: the axis band
// holds the row the axis runs along, or the two rows it runs between, and the bands above
// it are the mirror images of those below, so that the rows the pass computes for a band
// paint, by the mirror, exactly one other band (MirrorBand). Elsewhere they are laid from
// the top.
struct BandLayout {
  std::int32_t width = 0;   // pixels a row
  std::int32_t height = 0;  // rows
  PixelKind kind = PixelKind::Rgb8;
  int level = 0;            // zlib's compression level
  std::size_t rowBytes = 0; // a filtered row: the filter byte and the pixels' bytes
  std::int32_t bandRows = 0;
  std::int32_t bands = 0;
  std::int32_t axis = -1;       // the first row of the axis band, or -1
  std::int32_t axisRows = 0;    // the axis band's rows: 1 or 2 (0 without one)
  std::int32_t upperBands = 0;  // bands above the axis band

  // A picture of width x height pixels (both at least 1) of `kind`, whose rows r and
  // mirrorSum - r are mirror images where both lie inside: an even sum S has the axis band
  // row S/2 where that row is inside the picture but not its first or last row (there the
  // pass paints no mirror row but the row itself), an odd one the two rows (S-1)/2 and
  // (S+1)/2 where both are inside (bands then have at least two rows); else, or with no
  // sum, the bands are laid from the top.
  static BandLayout Of(std::int32_t width, std::int32_t height, PixelKind kind,
                       std::optional<std::int64_t> mirrorSum = std::nullopt);
  std::int32_t Band(std::int32_t row) const;
  std::int32_t FirstRow(std::int32_t band) const;
  std::int32_t Rows(std::int32_t band) const;
  // The band that the mirror rows of `band`'s rows fall in (the band itself for the axis
  // band's), or -1 where there is no axis; the mirror rows may lie partly outside.
  std::int32_t MirrorBand(std::int32_t band) const { return axis < 0 ? -1 : 2 * upperBands - band; }
  std::size_t PixelBytes() const { return BytesPerPixel(kind); }
  std::size_t RowPixelBytes() const { return rowBytes - 1; }  // a row before filtering
};

// A row's colour values (`width` of them) as the bytes of its pixels of `kind`: indices
// into `palette` (Indexed), or red, green and blue, in 16 bits each value v as v * 257.
// Throws std::logic_error for a colour outside the palette, and for Grey16, which holds no
// colours.
void PixelBytesOf(std::span<const std::uint32_t> colours, PixelKind kind, const Palette* palette,
                  std::uint8_t* out);

// The pixel bytes of a row the pass never painted: white, or counts of 0.
std::vector<std::uint8_t> UnpaintedRow(const BandLayout& layout, const Palette* palette);

// One band's part of the stream.
struct Band {
  std::vector<std::uint8_t> bytes;  // its raw deflate blocks
  uLong adler = 1;                  // the Adler-32 of its rows' filtered data
  std::size_t length = 0;           // the size of that data
};

// What one thread keeps from band to band: fresh buffers for each band would come from
// the system every time, zeroed, and cost more than filtering the rows.
class BandEncoder {
 public:
  explicit BandEncoder(const BandLayout& layout);
  ~BandEncoder();
  BandEncoder(const BandEncoder&) = delete;
  BandEncoder& operator=(const BandEncoder&) = delete;

  // Band `index` of the picture from its rows' pixel bytes (Rows(index) rows of
  // RowPixelBytes() each, from the top, as PixelBytesOf forms them), into `out`. Throws
  // std::runtime_error should zlib fail, std::bad_alloc.
  void Encode(std::int32_t index, std::span<const std::uint8_t> pixels, Band& out);
  // The bytes this encoder holds at most, for a budget of the threads that encode.
  static std::size_t ScratchBytes(const BandLayout& layout);

 private:
  const BandLayout layout_;
  std::vector<std::uint8_t> filtered_;
  std::vector<std::uint8_t> deflated_;
  z_stream zlib_{};
};

// The two bytes before the deflate data: a 32 KiB window, the level's class, and the
// check bits that make the pair a multiple of 31.
std::array<std::uint8_t, 2> ZlibHeader(int level);
