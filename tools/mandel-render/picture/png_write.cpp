// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_write.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "view_chunk.h"

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: the length of its data, its type, its data (the pieces one after another) and
// the CRC-32 of type and data.
bool WriteChunk(std::FILE* file, const char (&type)[5],
                std::initializer_list<std::span<const std::uint8_t>> pieces) {
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::vector<std::uint8_t> head;
  PutBigEndian(head, static_cast<std::uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(crc32(0, nullptr, 0), head.data() + 4, 4);
  if (std::fwrite(head.data(), 1, head.size(), file) != head.size()) return false;
  for (const auto piece : pieces) {
    // Not for empty data: zlib takes a null pointer as a request for the initial value.
    if (piece.empty()) continue;
    crc = crc32(crc, piece.data(), static_cast<uInt>(piece.size()));
    if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) return false;
  }
  std::vector<std::uint8_t> tail;
  PutBigEndian(tail, static_cast<std::uint32_t>(crc));
  return std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

}  // namespace

bool WritePngHead(std::FILE* file, const PictureShape& shape, std::string_view viewText) {
  const BandLayout& layout = shape.layout;
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(layout.width));
  PutBigEndian(header, static_cast<std::uint32_t>(layout.height));
  // The bits of an index or channel, the colour type (3 palette, 2 RGB, 0 grey), deflate,
  // adaptive filtering, no interlace.
  const bool wide = layout.kind == PixelKind::Rgb16 || layout.kind == PixelKind::Grey16;
  const std::uint8_t colourType = layout.kind == PixelKind::Indexed ? 3 : layout.kind == PixelKind::Grey16 ? 0 : 2;
  header.insert(header.end(), {static_cast<std::uint8_t>(wide ? 16 : 8), colourType, 0, 0, 0});
  const std::array<std::uint8_t, 1> perceptual = {0};
  // The palette's colours as RGB triples, as the RGB rows hold them.
  std::vector<std::uint8_t> colours;
  const Palette* palette = layout.kind == PixelKind::Indexed ? shape.PaletteOrNull() : nullptr;
  if (palette) {
    for (const std::uint32_t colour : palette->Colours()) {
      for (const int shift : {0, 8, 16}) colours.push_back(static_cast<std::uint8_t>(colour >> shift));
    }
  }
  // The key, a zero byte and the text, as Latin-1; the view's text is ASCII.
  std::vector<std::uint8_t> text(std::begin(kViewChunkKey), std::end(kViewChunkKey));
  text.insert(text.end(), viewText.begin(), viewText.end());

  return std::fwrite(kSignature.data(), 1, kSignature.size(), file) == kSignature.size() &&
         WriteChunk(file, "IHDR", {header}) &&
         (layout.kind == PixelKind::Grey16 || WriteChunk(file, "sRGB", {perceptual})) &&
         WriteChunk(file, "tEXt", {text}) && (!palette || WriteChunk(file, "PLTE", {colours}));
}

bool WriteIdat(std::FILE* file, std::span<const std::uint8_t> bytes,
               std::span<const std::uint8_t> prefix, bool last, uLong adler) {
  std::vector<std::uint8_t> trailer;
  if (last) PutBigEndian(trailer, static_cast<std::uint32_t>(adler));
  return WriteChunk(file, "IDAT", {prefix, bytes, trailer});
}

bool WritePngEnd(std::FILE* file) { return WriteChunk(file, "IEND", {}); }
