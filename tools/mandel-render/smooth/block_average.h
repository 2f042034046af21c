// SPDX-License-Identifier: GPL-3.0-or-later
// The sample rows of a supersampled poster (poster_shape.h) averaged into its rows as the
// pass paints them: each block of N x N samples, decoded into linear light, summed,
// divided with rounding and encoded again (linear_light.h), exactly, in integers. A poster
// row goes on as soon as its N sample rows are there, so that only the rows in the pass's
// hands are held, a few a side of the axis whatever the picture's size.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "idat_bands.h"
#include "picture_rows.h"

class BlockAverage : public PictureRows {
 public:
  // The averages of a poster of posterWidth x posterHeight pixels, `n` samples a side
  // (1 to 16), go to `out` as pixel bytes of `kind` (Rgb8 or Rgb16), which outlives this.
  // `owned` tells the poster rows to form (all where it is empty); the sample rows of any
  // other are passed over.
  BlockAverage(PixelRows& out, std::int32_t posterWidth, std::int32_t posterHeight, std::int32_t n,
               PixelKind kind, std::function<bool(std::int32_t)> owned = {});

  // The sample picture: n * posterWidth x n * posterHeight.
  std::int32_t Width() const override { return n_ * posterWidth_; }
  std::int32_t Height() const override { return n_ * posterHeight_; }
  // Sample row `y`, in any order, each once (a row given again is passed over). Throws
  // std::invalid_argument for a row outside the sample picture or of another width.
  void PutRow(std::int32_t y, std::span<const std::uint32_t> colours) override;
  // Rows y and `mirror` with the same colours, decoded once.
  void PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) override;
  // Forms every owned poster row not yet formed, its missing samples white (those a
  // faulted pass never painted).
  void Finish();

 private:
  struct Sums {
    std::vector<std::uint32_t> channels;  // red, green, blue per poster pixel
    std::int32_t rows = 0;                // sample rows added
  };
  bool Wanted(std::int32_t sampleRow);
  void Add(std::int32_t sampleRow);
  void Emit(std::int32_t posterRow, const std::vector<std::uint32_t>& channels);

  PixelRows& out_;
  const std::int32_t posterWidth_, posterHeight_, n_;
  const PixelKind kind_;
  const std::function<bool(std::int32_t)> owned_;
  std::vector<bool> given_;    // per sample row
  std::vector<bool> emitted_;  // per poster row
  std::unordered_map<std::int32_t, Sums> open_;  // poster rows partly summed
  std::vector<std::vector<std::uint32_t>> spare_;
  std::vector<std::uint32_t> blockSums_;  // of the sample row in hand, per poster pixel
  std::vector<std::uint8_t> row_;         // a poster row's pixel bytes
};
