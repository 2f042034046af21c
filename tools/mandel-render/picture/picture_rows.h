// SPDX-License-Identifier: GPL-3.0-or-later
// What takes a picture's rows as a pass paints them: a poster's file, a part of one, or
// the averaging of a supersampled poster's sample rows.
#pragma once

#include <cstdint>
#include <span>

class PictureRows {
 public:
  virtual ~PictureRows() = default;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // Row `y` from the top, its Width() colour values from the left, in any order; a row
  // given again is passed over.
  virtual void PutRow(std::int32_t y, std::span<const std::uint32_t> colours) = 0;
  // Rows y and `mirror` (y itself on the axis), both with these colours, as two PutRow.
  virtual void PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) = 0;
};

// What takes rows whose pixels are formed already, as the file holds them (PixelKind):
// the averages of samples, escape counts.
class PixelRows {
 public:
  virtual ~PixelRows() = default;
  // Row `y` from the top, its pixels' bytes from the left, in any order; a row given again
  // is passed over.
  virtual void PutPixelRow(std::int32_t y, std::span<const std::uint8_t> bytes) = 0;
};
