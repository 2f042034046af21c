// SPDX-License-Identifier: GPL-3.0-or-later
#include "streamed_picture.h"

#include <algorithm>

// Passes painted rows on to a writer and holds back only those that come in pieces. Full-width
// runs go straight through, a mirrored pair in one call. Shorter runs and inverted pixels gather
// in parts_, one buffer for each row touched, until Flush writes them and empties the list. The
// writer is held by reference and must outlive this object.
StreamedPicture::StreamedPicture(PictureRows& writer) : writer_(writer) {}

// Null for a row outside the picture. The pointer holds only until parts_ next grows or is
// cleared, so callers use it at once.
std::vector<std::uint32_t>* StreamedPicture::PartOf(std::int32_t y) {
  if (y < 0 || y >= writer_.Height()) return nullptr;
  for (PartRow& part : parts_) {
    if (part.y == y) return &part.colours;
  }
  parts_.push_back({y, std::vector<std::uint32_t>(static_cast<std::size_t>(writer_.Width()), mandel::White)});
  return &parts_.back().colours;
}

void StreamedPicture::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) {
  SetPixels(x, y, &colour, 1);
}

void StreamedPicture::SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                                std::int32_t count) {
  if (x == 0 && count == writer_.Width() && y >= 0 && y < writer_.Height()) {
    writer_.PutRow(y, {colours, static_cast<std::size_t>(count)});
    return;
  }
  const mandel::ClippedRun run = mandel::ClipRun(x, count, writer_.Width());
  // Leaves before PartOf, which would otherwise add a white row that Flush then writes.
  if (run.From == run.To) return;
  std::vector<std::uint32_t>* part = PartOf(y);
  if (part == nullptr) return;
  // The run is in picture columns, while colours starts at x: with x = -3, a count of 10 and a
  // width of 5, colours 3 to 7 land in columns 0 to 4.
  std::copy(colours + (run.From - x), colours + (run.To - x), part->begin() + run.From);
}

void StreamedPicture::SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror,
                                        const std::uint32_t* colours, std::int32_t count) {
  const auto inside = [this](std::int32_t row) { return row >= 0 && row < writer_.Height(); };
  // Both rows must be inside for the joint call; where one is not, the separate calls below drop
  // that one and still paint the other.
  if (x == 0 && count == writer_.Width() && inside(y) && inside(mirror)) {
    // The row's pixels formed once for both rows.
    writer_.PutRows(y, mirror, {colours, static_cast<std::size_t>(count)});
    return;
  }
  SetPixels(x, y, colours, count);
  SetPixels(x, mirror, colours, count);
}

void StreamedPicture::InvertPixel(std::int32_t x, std::int32_t y) {
  if (x < 0 || x >= writer_.Width()) return;
  // A pixel not painted in this buffer starts white, and a second inversion restores it.
  if (std::vector<std::uint32_t>* part = PartOf(y)) (*part)[static_cast<std::size_t>(x)] ^= mandel::White;
}

void StreamedPicture::RowPainted() { Flush(); }

void StreamedPicture::Flush() {
  // Rows go out in the order they were first touched, not by y.
  for (const PartRow& part : parts_) writer_.PutRow(part.y, part.colours);
  parts_.clear();
}
