// SPDX-License-Identifier: GPL-3.0-or-later
#include "block_average.h"

#include <stdexcept>

#include "linear_light.h"

BlockAverage::BlockAverage(PixelRows& out, std::int32_t posterWidth, std::int32_t posterHeight,
                           std::int32_t n, PixelKind kind, std::function<bool(std::int32_t)> owned)
    : out_(out),
      posterWidth_(posterWidth),
      posterHeight_(posterHeight),
      n_(n),
      kind_(kind),
      owned_(std::move(owned)),
      given_(static_cast<std::size_t>(n) * static_cast<std::size_t>(posterHeight), false),
      emitted_(static_cast<std::size_t>(posterHeight), false),
      blockSums_(3 * static_cast<std::size_t>(posterWidth)),
      row_(BytesPerPixel(kind) * static_cast<std::size_t>(posterWidth)) {
  if (n < 1 || n > 16) throw std::invalid_argument("from 1 to 16 samples a side");
  if (kind != PixelKind::Rgb8 && kind != PixelKind::Rgb16) throw std::invalid_argument("averages are RGB");
}

bool BlockAverage::Wanted(std::int32_t sampleRow) {
  if (sampleRow < 0 || sampleRow >= Height()) throw std::invalid_argument("a sample row outside the picture");
  if (given_[static_cast<std::size_t>(sampleRow)]) return false;
  given_[static_cast<std::size_t>(sampleRow)] = true;
  return !owned_ || owned_(sampleRow / n_);
}

void BlockAverage::PutRow(std::int32_t y, std::span<const std::uint32_t> colours) { PutRows(y, y, colours); }

void BlockAverage::PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) {
  if (colours.size() != static_cast<std::size_t>(Width())) throw std::invalid_argument("a sample row of another width");
  const bool first = Wanted(y);
  const bool second = mirror != y && Wanted(mirror);
  if (!first && !second) return;
  // The block sums of this row's samples, formed once for both rows: three loads from a
  // table of 256 and three sums a sample, without a branch that noisy rows would mispredict.
  const std::uint32_t* sample = colours.data();
  std::uint32_t* sums = blockSums_.data();
  for (std::int32_t x = 0; x < posterWidth_; ++x) {
    std::uint32_t r = 0, g = 0, b = 0;
    for (std::int32_t i = 0; i < n_; ++i, ++sample) {
      const std::uint32_t colour = *sample;
      r += mandel::LinearOf(static_cast<std::uint8_t>(colour));
      g += mandel::LinearOf(static_cast<std::uint8_t>(colour >> 8));
      b += mandel::LinearOf(static_cast<std::uint8_t>(colour >> 16));
    }
    sums[3 * static_cast<std::size_t>(x)] = r;
    sums[3 * static_cast<std::size_t>(x) + 1] = g;
    sums[3 * static_cast<std::size_t>(x) + 2] = b;
  }
  if (first) Add(y);
  if (second) Add(mirror);
}

void BlockAverage::Add(std::int32_t sampleRow) {
  const std::int32_t posterRow = sampleRow / n_;
  Sums& sums = open_[posterRow];
  if (sums.channels.empty()) {
    if (!spare_.empty()) {
      sums.channels = std::move(spare_.back());
      spare_.pop_back();
    }
    sums.channels.assign(blockSums_.size(), 0);
  }
  // At most 256 samples of at most 2^24 - 1: within 32 bits.
  for (std::size_t i = 0; i < blockSums_.size(); ++i) sums.channels[i] += blockSums_[i];
  if (++sums.rows < n_) return;
  Emit(posterRow, sums.channels);
  spare_.push_back(std::move(sums.channels));
  open_.erase(posterRow);
}

void BlockAverage::Emit(std::int32_t posterRow, const std::vector<std::uint32_t>& channels) {
  const std::uint32_t samples = static_cast<std::uint32_t>(n_ * n_);
  const std::uint32_t half = samples / 2;
  if (kind_ == PixelKind::Rgb8) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
      row_[i] = mandel::Srgb8Of((channels[i] + half) / samples);
    }
  } else {
    // Most significant byte first.
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const std::uint16_t v = mandel::Srgb16Of((channels[i] + half) / samples);
      row_[2 * i] = static_cast<std::uint8_t>(v >> 8);
      row_[2 * i + 1] = static_cast<std::uint8_t>(v);
    }
  }
  emitted_[static_cast<std::size_t>(posterRow)] = true;
  out_.PutPixelRow(posterRow, row_);
}

void BlockAverage::Finish() {
  const std::uint32_t white = mandel::LinearOf(255);
  for (auto& [posterRow, sums] : open_) {
    const auto missing = static_cast<std::uint32_t>(n_ - sums.rows) * static_cast<std::uint32_t>(n_);
    for (std::uint32_t& channel : sums.channels) channel += missing * white;
    Emit(posterRow, sums.channels);
  }
  open_.clear();
  std::vector<std::uint32_t> whiteSums(blockSums_.size(), static_cast<std::uint32_t>(n_ * n_) * white);
  for (std::int32_t y = 0; y < posterHeight_; ++y) {
    if (!emitted_[static_cast<std::size_t>(y)] && (!owned_ || owned_(y))) Emit(y, whiteSums);
  }
}
