// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "box.h"
#include "fake_window.h"

namespace mandel {
namespace {

using testing::Point;
using testing::RecordingSurface;

// Every pixel on the border of the rectangle spanned by two corners, in client coordinates.
std::set<Point> Border(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  std::set<Point> border;
  for (std::int32_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
    for (std::int32_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      if (x == x1 || x == x2 || y == y1 || y == y2) border.insert({x, y});
    }
  }
  return border;
}

std::set<Point> Keys(const std::map<Point, int>& counts) {
  std::set<Point> keys;
  for (const auto& entry : counts) keys.insert(entry.first);
  return keys;
}

constexpr AreaGeometry kArea{10, 20, 100, 100};

TEST(MoveBox, InvertsEachBorderPixelOnceInEveryDirection) {
  struct Case { std::int32_t x1, y1, x2, y2; };
  constexpr Case kCases[] = {
      {1, 2, 4, 6},     // right and down
      {40, 40, 30, 30}, // left and up: the corners come in any order
      {5, 9, 8, 3},     // right and up
      {-5, -8, 3, 3},   // off the area, beyond its top-left corner: drawn unclamped
      {95, 95, 130, 130},
  };
  for (const Case& c : kCases) {
    RecordingSurface surface;
    TBox box{};
    MoveBox(box, c.x1, c.y1, c.x2, c.y2, kArea, surface);
    EXPECT_TRUE(box.Shown);
    EXPECT_EQ(box.X1, c.x1);
    EXPECT_EQ(box.Y1, c.y1);
    EXPECT_EQ(box.X2, c.x2);
    EXPECT_EQ(box.Y2, c.y2);
    EXPECT_EQ(Keys(surface.inversions), Border(c.x1 + 10, c.y1 + 20, c.x2 + 10, c.y2 + 20))
        << c.x1 << ',' << c.y1 << " - " << c.x2 << ',' << c.y2;
    for (const auto& [p, n] : surface.inversions) {
      EXPECT_EQ(n, 1) << "pixel " << p.first << ',' << p.second << " (corners included)";
    }
  }
}

TEST(MoveBox, ErasesTheOldOutlineBeforeDrawingTheNew) {
  RecordingSurface surface;
  TBox box{};
  MoveBox(box, 1, 2, 4, 6, kArea, surface);
  MoveBox(box, 1, 2, 4, 6, kArea, surface);  // the same corners: the outline stays
  EXPECT_EQ(Keys(surface.Inverted()), Border(11, 22, 14, 26));

  MoveBox(box, 1, 2, 9, 12, kArea, surface);
  EXPECT_EQ(Keys(surface.Inverted()), Border(11, 22, 19, 32));

  // Coinciding corners erase the outline and draw none; the next move erases nothing.
  MoveBox(box, 3, 3, 3, 3, kArea, surface);
  EXPECT_FALSE(box.Shown);
  EXPECT_TRUE(surface.Inverted().empty());
  MoveBox(box, 0, 0, 2, 2, kArea, surface);
  EXPECT_EQ(Keys(surface.Inverted()), Border(10, 20, 12, 22));
}

TEST(MoveBox, AfterResetBoxTheCoveredOutlineIsNotErased) {
  RecordingSurface surface;
  TBox box{};
  MoveBox(box, 1, 2, 4, 6, kArea, surface);
  ResetBox(box);
  EXPECT_EQ(box.Shown, false);
  EXPECT_EQ(box.X1 | box.X2 | box.Y1 | box.Y2, 0);

  surface.inversions.clear();  // a new picture has covered the outline
  MoveBox(box, 1, 2, 4, 6, kArea, surface);
  EXPECT_EQ(Keys(surface.Inverted()), Border(11, 22, 14, 26));
}

TEST(MoveBox, CornersBeyondThe32BitRangeAfterTheOffsetAreLeftOut) {
  RecordingSurface surface;
  TBox box{};
  constexpr std::int32_t kMax = 2147483647;
  MoveBox(box, kMax - 11, 0, kMax - 1, 10, kArea, surface);  // x + Left reaches 2^31 + 8
  for (const auto& [p, n] : surface.inversions) {
    EXPECT_GE(p.first, kMax - 1);
    EXPECT_EQ(n, 1);
  }
  // The left side (column kMax - 1) and the top and bottom rows' first pixel beyond it.
  EXPECT_EQ(surface.inversions.size(), 11u + 2u);
}

}  // namespace
}  // namespace mandel
