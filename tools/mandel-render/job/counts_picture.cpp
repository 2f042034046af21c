// SPDX-License-Identifier: GPL-3.0-or-later
#include "counts_picture.h"

// Turns runs of escape counts into rows of bytes for out_. SetCounts feeds Put once for the row
// and once for its mirror; Put builds a full-width run in the reused row_ and collects narrower
// ones in parts_, which Flush empties.
CountsPicture::CountsPicture(PixelRows& out, std::int32_t width, std::int32_t height)
    : out_(out), width_(width), height_(height), row_(2 * static_cast<std::size_t>(width)) {}

void CountsPicture::SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror,
                              const std::uint16_t* counts, std::int32_t count) {
  Put(y, x, counts, count);
  if (mirror != y) Put(mirror, x, counts, count);
}

void CountsPicture::Put(std::int32_t y, std::int32_t x, const std::uint16_t* counts, std::int32_t count) {
  if (y < 0 || y >= height_) return;
  const mandel::ClippedRun run = mandel::ClipRun(x, count, width_);
  if (run.From == run.To) return;
  std::vector<std::uint8_t>* bytes = &row_;
  // A full-width run overwrites all of row_, so nothing stale from an earlier row can remain; a
  // partial one needs its own zeroed buffer.
  if (run.To - run.From < width_) {
    bytes = nullptr;
    for (PartRow& part : parts_) {
      if (part.y == y) bytes = &part.bytes;
    }
    if (bytes == nullptr) {
      parts_.push_back({y, std::vector<std::uint8_t>(row_.size(), 0)});
      bytes = &parts_.back().bytes;
    }
  }
  for (std::int32_t c = run.From; c < run.To; ++c) {
    // counts[0] belongs to column x, clipped or not: with x = -3, column 0 reads counts[3].
    const std::uint16_t n = counts[c - x];
    (*bytes)[2 * static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(n >> 8);
    (*bytes)[2 * static_cast<std::size_t>(c) + 1] = static_cast<std::uint8_t>(n);
  }
  if (bytes == &row_) out_.PutPixelRow(y, row_);
}

void CountsPicture::Flush() {
  for (const PartRow& part : parts_) out_.PutPixelRow(part.y, part.bytes);
  parts_.clear();
}
