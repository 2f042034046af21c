// SPDX-License-Identifier: GPL-3.0-or-later
#include "png_write.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "idat_stream.h"
#include "palette.h"
#include "view_chunk.h"

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk: the length of its data, its type, its data and the CRC-32 of type and data.
bool WriteChunk(std::FILE* file, const char (&type)[5], std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> head;
  PutBigEndian(head, static_cast<std::uint32_t>(data.size()));
  head.insert(head.end(), type, type + 4);
  uLong crc = crc32(crc32(0, nullptr, 0), head.data() + 4, 4);
  // Not for empty data: zlib takes a null pointer as a request for the initial value.
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  std::vector<std::uint8_t> tail;
  PutBigEndian(tail, static_cast<std::uint32_t>(crc));
  return std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
         (data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size()) &&
         std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

}  // namespace

bool WritePng(const mandel::ImageSurface& image, std::string_view viewText, unsigned threads,
              std::FILE* file) {
  const std::optional<Palette> palette = Palette::Of(image, threads);
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(image.Width()));
  PutBigEndian(header, static_cast<std::uint32_t>(image.Height()));
  // 8 bits per index or channel, colour type 3 (palette) or 2 (RGB), deflate, adaptive
  // filtering, no interlace.
  header.insert(header.end(), {8, static_cast<std::uint8_t>(palette ? 3 : 2), 0, 0, 0});
  // The palette's colours as RGB triples, as the RGB rows hold them.
  std::vector<std::uint8_t> colours;
  if (palette) {
    for (const std::uint32_t colour : palette->Colours()) {
      for (const int shift : {0, 8, 16}) colours.push_back(static_cast<std::uint8_t>(colour >> shift));
    }
  }

  // The key, a zero byte and the text, as Latin-1; the view's text is ASCII.
  std::vector<std::uint8_t> text(std::begin(kViewChunkKey), std::end(kViewChunkKey));
  text.insert(text.end(), viewText.begin(), viewText.end());

  return std::fwrite(kSignature.data(), 1, kSignature.size(), file) == kSignature.size() &&
         WriteChunk(file, "IHDR", header) && WriteChunk(file, "tEXt", text) &&
         (!palette || WriteChunk(file, "PLTE", colours)) &&
         DeflateRows(image, palette ? &*palette : nullptr, threads,
                     [file](std::span<const std::uint8_t> part) { return WriteChunk(file, "IDAT", part); }) &&
         WriteChunk(file, "IEND", {});
}
