// SPDX-License-Identifier: GPL-3.0-or-later
// What takes a picture's rows as a pass paints them: a poster's file, or a part of one.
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
