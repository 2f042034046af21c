// SPDX-License-Identifier: GPL-3.0-or-later
// The part of the picture changed since it was last shown, as at most two rectangles.
//
// The render pass paints each row together with its mirror row, outward from the real
// axis: between two progress repaints the new rows form one band above the axis and one
// below it, with the band shown before between them. A single bounding box would repaint
// that middle band at every frame; two boxes cover just the new rows. Kept as plain
// numbers: a rectangle union per pixel would cost more than setting the pixel.
#pragma once

#include <QRegion>
#include <cstdint>

class ChangedArea {
 public:
  // Columns left..right of row y changed.
  void Add(std::int32_t left, std::int32_t right, std::int32_t y);

  // What changed since the last call (empty when nothing did), forgotten.
  QRegion Take();

 private:
  struct Box {
    std::int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;
    bool Empty() const { return Right < Left; }
  };

  static bool Touch(const Box& a, const Box& b);
  static void Extend(Box& box, const Box& by);
  static std::int64_t RowGap(const Box& a, const Box& b);

  Box first_, second_;  // second_ is empty while first_ is
};
