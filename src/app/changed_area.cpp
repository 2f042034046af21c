// SPDX-License-Identifier: GPL-3.0-or-later
#include "changed_area.h"

#include <algorithm>

// Overlapping or side by side (diagonal neighbours included): one box covers both with
// nothing unchanged in between.
bool ChangedArea::Touch(const Box& a, const Box& b) {
  return std::int64_t{b.Left} <= std::int64_t{a.Right} + 1 &&
         std::int64_t{b.Right} + 1 >= std::int64_t{a.Left} &&
         std::int64_t{b.Top} <= std::int64_t{a.Bottom} + 1 &&
         std::int64_t{b.Bottom} + 1 >= std::int64_t{a.Top};
}

void ChangedArea::Extend(Box& box, const Box& by) {
  if (box.Empty()) {
    box = by;
    return;
  }
  box.Left = std::min(box.Left, by.Left);
  box.Top = std::min(box.Top, by.Top);
  box.Right = std::max(box.Right, by.Right);
  box.Bottom = std::max(box.Bottom, by.Bottom);
}

// The number of rows between the two boxes.
std::int64_t ChangedArea::RowGap(const Box& a, const Box& b) {
  return std::max(std::int64_t{b.Top} - a.Bottom, std::int64_t{a.Top} - b.Bottom);
}

void ChangedArea::Add(std::int32_t left, std::int32_t right, std::int32_t y) {
  const Box run{left, y, right, y};
  if (first_.Empty() || Touch(first_, run)) {
    Extend(first_, run);
  } else if (second_.Empty() || Touch(second_, run)) {
    Extend(second_, run);
  } else {
    // A third place: it joins the nearer box.
    Extend(RowGap(first_, run) <= RowGap(second_, run) ? first_ : second_, run);
  }
  if (!second_.Empty() && Touch(first_, second_)) {
    Extend(first_, second_);
    second_ = Box{};
  }
}

QRegion ChangedArea::Take() {
  QRegion region;
  for (Box* box : {&first_, &second_}) {
    if (!box->Empty()) region += QRect(QPoint(box->Left, box->Top), QPoint(box->Right, box->Bottom));
    *box = Box{};
  }
  return region;
}
