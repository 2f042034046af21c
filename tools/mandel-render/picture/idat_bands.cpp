// SPDX-License-Identifier: GPL-3.0-or-later
#include "idat_bands.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>


namespace {

// With the Up filter, RGB rows at level 4 give smaller files than libpng's default (level
// 6 with a filter chosen per row) on these pictures, at a third of its time. Filtered
// palette indices are mostly runs of zeros, which deflate's run-length strategy (matches
// one byte back only) finds at once: on the default view a third of the bytes that level 3
// gives, in no more time; on noisy RGB rows it would give half as much again.
constexpr int kRgbLevel = 4;
constexpr int kIndexLevel = 1;
// Large enough that a band's flush and its missing dictionary cost little (deflate's
// window is 32 KiB: files about 1% larger than with bands of a megabyte), small enough
// that a poster of a couple of thousand rows has bands for every core and for several
// parts (poster_part.h) to share its costly regions evenly.
constexpr std::size_t kBandBytes = std::size_t{1} << 17;

constexpr std::uint8_t kFilterSub = 1;
constexpr std::uint8_t kFilterUp = 2;

}  // namespace

std::size_t BytesPerPixel(PixelKind kind) {
  switch (kind) {
    case PixelKind::Indexed: return 1;
    case PixelKind::Rgb8: return 3;
    case PixelKind::Rgb16: return 6;
    case PixelKind::Grey16: return 2;
  }
  throw std::logic_error("a pixel of no kind");
}

BandLayout BandLayout::Of(std::int32_t width, std::int32_t height, PixelKind kind,
                          std::optional<std::int64_t> mirrorSum) {
  BandLayout layout;
  layout.width = width;
  layout.height = height;
  layout.kind = kind;
  layout.level = kind == PixelKind::Indexed ? kIndexLevel : kRgbLevel;
  layout.rowBytes = 1 + BytesPerPixel(kind) * static_cast<std::size_t>(width);
  layout.bandRows = static_cast<std::int32_t>(
      std::clamp<std::size_t>(kBandBytes / layout.rowBytes, 1, static_cast<std::size_t>(height)));
  if (mirrorSum && *mirrorSum >= 0 && *mirrorSum <= 2 * std::int64_t{height}) {
    const std::int64_t sum = *mirrorSum;
    const std::int64_t first = sum / 2;
    if (sum % 2 == 0 && first > 0 && first < height - 1) {
      layout.axis = static_cast<std::int32_t>(first);
      layout.axisRows = 1;
    } else if (sum % 2 == 1 && first + 1 <= height - 1) {
      layout.axis = static_cast<std::int32_t>(first);
      layout.axisRows = 2;
      // The two rows mirror each other: a band of their own, as long as any other.
      layout.bandRows = std::max(layout.bandRows, 2);
    }
  }
  const auto bandsOf = [&layout](std::int32_t rows) { return (rows + layout.bandRows - 1) / layout.bandRows; };
  if (layout.axis >= 0) {
    layout.upperBands = bandsOf(layout.axis);
    layout.bands = layout.upperBands + 1 + bandsOf(height - layout.axis - layout.axisRows);
  } else {
    layout.bands = bandsOf(height);
  }
  return layout;
}

std::int32_t BandLayout::Band(std::int32_t row) const {
  if (axis < 0) return row / bandRows;
  if (row < axis) return upperBands - 1 - (axis - 1 - row) / bandRows;
  if (row < axis + axisRows) return upperBands;
  return upperBands + 1 + (row - axis - axisRows) / bandRows;
}

std::int32_t BandLayout::FirstRow(std::int32_t band) const {
  if (axis < 0) return band * bandRows;
  if (band < upperBands) return std::max(0, axis - (upperBands - band) * bandRows);
  if (band == upperBands) return axis;
  return axis + axisRows + (band - upperBands - 1) * bandRows;
}

std::int32_t BandLayout::Rows(std::int32_t band) const {
  if (axis >= 0 && band < upperBands) return axis - (upperBands - 1 - band) * bandRows - FirstRow(band);
  if (axis >= 0 && band == upperBands) return axisRows;
  return std::min(bandRows, height - FirstRow(band));
}

void PixelBytesOf(std::span<const std::uint32_t> colours, PixelKind kind, const Palette* palette,
                  std::uint8_t* out) {
  // Plain loops over pointers that alias nothing.
  const std::uint32_t* __restrict pixels = colours.data();
  std::uint8_t* __restrict bytes = out;
  const std::size_t width = colours.size();
  if (width == 0) return;
  if (kind == PixelKind::Grey16) throw std::logic_error("colours for a picture of counts");
  if (kind == PixelKind::Indexed) {
    if (palette == nullptr) throw std::logic_error("indices without a palette");
    // Each colour looked up once a run of one colour.
    std::uint32_t last = pixels[0];
    std::uint8_t lastIndex = palette->IndexOf(last);
    for (std::size_t x = 0; x < width; ++x) {
      if (pixels[x] != last) {
        last = pixels[x];
        lastIndex = palette->IndexOf(last);
      }
      bytes[x] = lastIndex;
    }
    return;
  }
  if (kind == PixelKind::Rgb16) {
    // v * 257 is v in both bytes.
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t colour = pixels[x];
      for (int channel = 0; channel < 3; ++channel) {
        const auto v = static_cast<std::uint8_t>(colour >> (8 * channel));
        bytes[6 * x + 2 * channel] = v;
        bytes[6 * x + 2 * channel + 1] = v;
      }
    }
    return;
  }
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t colour = pixels[x];
    bytes[3 * x] = static_cast<std::uint8_t>(colour);
    bytes[3 * x + 1] = static_cast<std::uint8_t>(colour >> 8);
    bytes[3 * x + 2] = static_cast<std::uint8_t>(colour >> 16);
  }
}

std::vector<std::uint8_t> UnpaintedRow(const BandLayout& layout, const Palette* palette) {
  std::vector<std::uint8_t> row(layout.RowPixelBytes());
  if (layout.kind == PixelKind::Grey16) return row;
  const std::vector<std::uint32_t> white(static_cast<std::size_t>(layout.width), mandel::White);
  PixelBytesOf(white, layout.kind, palette, row.data());
  return row;
}

BandEncoder::BandEncoder(const BandLayout& layout) : layout_(layout) {
  // Raw deflate (negative window bits): the zlib header and checksum are written once for
  // the whole stream.
  const int strategy = layout.kind == PixelKind::Indexed ? Z_RLE : Z_DEFAULT_STRATEGY;
  if (deflateInit2(&zlib_, layout.level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
    throw std::runtime_error("zlib: deflateInit2 failed");
  }
}

BandEncoder::~BandEncoder() { deflateEnd(&zlib_); }

std::size_t BandEncoder::ScratchBytes(const BandLayout& layout) {
  const std::size_t band = static_cast<std::size_t>(layout.bandRows) * layout.rowBytes;
  // The filtered rows, about as much again for the deflated bytes, and deflate's own
  // state at memory level 8 (about 256 KiB and its window).
  return 2 * band + (std::size_t{384} << 10);
}

void BandEncoder::Encode(std::int32_t index, std::span<const std::uint8_t> pixels, Band& out) {
  const std::int32_t rows = layout_.Rows(index);
  const std::size_t pixelBytes = layout_.PixelBytes();
  const std::size_t rowPixelBytes = layout_.RowPixelBytes();
  filtered_.resize(static_cast<std::size_t>(rows) * layout_.rowBytes);
  for (std::int32_t r = 0; r < rows; ++r) {
    // Plain loops over pointers that alias nothing, which the compiler vectorises.
    const std::uint8_t* __restrict row = pixels.data() + static_cast<std::size_t>(r) * rowPixelBytes;
    std::uint8_t* __restrict target = filtered_.data() + static_cast<std::size_t>(r) * layout_.rowBytes;
    std::uint8_t* __restrict bytes = target + 1;
    if (r == 0) {
      // Sub: the first pixel's bytes as they are, every other less the pixel on its left.
      target[0] = kFilterSub;
      for (std::size_t i = 0; i < pixelBytes && i < rowPixelBytes; ++i) bytes[i] = row[i];
      for (std::size_t i = pixelBytes; i < rowPixelBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(row[i] - row[i - pixelBytes]);
      }
    } else {
      const std::uint8_t* __restrict above = row - rowPixelBytes;
      target[0] = kFilterUp;
      for (std::size_t i = 0; i < rowPixelBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(row[i] - above[i]);
      }
    }
  }

  out.length = filtered_.size();
  out.adler = adler32(adler32(0, nullptr, 0), filtered_.data(), static_cast<uInt>(out.length));
  if (deflateReset(&zlib_) != Z_OK) throw std::runtime_error("zlib: deflateReset failed");
  const bool last = index + 1 == layout_.bands;
  // The last band ends the stream; the others end at a byte boundary with an empty stored
  // block, so that the next band's blocks can follow.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  // Deflated into the encoder's own buffer and copied out at its size: a band that waits
  // for its place holds only its own bytes, not room for a band that would not compress.
  deflated_.resize(std::max<std::size_t>(deflated_.size(), deflateBound(&zlib_, out.length) + 16));
  zlib_.next_in = filtered_.data();
  zlib_.avail_in = static_cast<uInt>(out.length);
  for (;;) {
    zlib_.next_out = deflated_.data() + zlib_.total_out;
    zlib_.avail_out = static_cast<uInt>(deflated_.size() - zlib_.total_out);
    const int status = deflate(&zlib_, flush);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib: deflate failed");
    const bool done = last ? status == Z_STREAM_END : zlib_.avail_out > 0;
    if (done) break;
    deflated_.resize(deflated_.size() * 2);
  }
  out.bytes.assign(deflated_.begin(), deflated_.begin() + static_cast<std::ptrdiff_t>(zlib_.total_out));
}

std::array<std::uint8_t, 2> ZlibHeader(int level) {
  const unsigned method = 0x78;
  const unsigned levelClass = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned flags = levelClass << 6;
  flags += 31 - (method * 256 + flags) % 31;
  return {static_cast<std::uint8_t>(method), static_cast<std::uint8_t>(flags)};
}
