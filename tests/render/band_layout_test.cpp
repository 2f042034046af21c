// SPDX-License-Identifier: GPL-3.0-or-later
// The bands of a picture: every row in exactly one band, the bands one after another in
// the file's order, none longer than its rows allow, and where they lie mirrored about the
// axis (a band of the axis row, or of the two rows the axis runs between), the mirror rows
// of a band's rows all in its mirror band.
#include <gtest/gtest.h>

#include <optional>

#include "idat_bands.h"

namespace {

TEST(BandLayout, CoversEveryRowOnceAndMirrorsAboutTheAxis) {
  struct Case {
    std::int32_t width, height;
    std::optional<std::int64_t> mirrorSum;  // rows r and sum - r mirror each other
    std::int32_t axis, axisRows;            // the axis band expected, or -1, 0
  };
  // 3000 pixels of RGB: 14 rows a band; 400000 pixels: a row a band, two for an axis of two.
  const Case kCases[] = {
      {3000, 1000, std::nullopt, -1, 0}, {3000, 1000, 1000, 500, 1}, {3000, 1000, 2, 1, 1},
      {3000, 1000, 1996, 998, 1},        {3000, 1000, 234, 117, 1},  {3000, 1000, 0, -1, 0},
      {3000, 1000, 1998, -1, 0},         {3000, 14, 14, 7, 1},       {3000, 1, std::nullopt, -1, 0},
      {3000, 3, 2, 1, 1},                {400000, 50, 40, 20, 1},    {1, 7, 6, 3, 1},
      // The axis between two rows: in the middle, at either edge, the whole picture.
      {3000, 1000, 1001, 500, 2},        {3000, 1000, 1, 0, 2},      {3000, 1000, 1997, 998, 2},
      {3000, 1000, 235, 117, 2},         {3000, 2, 1, 0, 2},         {400000, 50, 41, 20, 2},
      {1, 7, 5, 2, 2},
      // Sums whose rows do not both lie inside: no mirror.
      {3000, 1000, 1999, -1, 0},         {3000, 1000, -1, -1, 0},    {3000, 1000, 5000, -1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " mirror sum "
                                      << (c.mirrorSum ? *c.mirrorSum : -99));
    const BandLayout layout = BandLayout::Of(c.width, c.height, PixelKind::Rgb8, c.mirrorSum);
    EXPECT_EQ(layout.axis, c.axis);
    EXPECT_EQ(layout.axisRows, c.axisRows);
    if (c.axis >= 0) {
      EXPECT_EQ(layout.Rows(layout.upperBands), c.axisRows);
    }
    std::int32_t next = 0;
    for (std::int32_t band = 0; band < layout.bands; ++band) {
      ASSERT_EQ(layout.FirstRow(band), next) << "band " << band;
      ASSERT_GE(layout.Rows(band), 1);
      ASSERT_LE(layout.Rows(band), layout.bandRows);
      for (std::int32_t row = next; row < next + layout.Rows(band); ++row) {
        ASSERT_EQ(layout.Band(row), band) << "row " << row;
        if (c.axis < 0) continue;
        const std::int64_t mirror = *c.mirrorSum - row;
        if (mirror >= 0 && mirror < c.height) {
          ASSERT_EQ(layout.Band(static_cast<std::int32_t>(mirror)), layout.MirrorBand(band)) << "row " << row;
        }
      }
      next += layout.Rows(band);
    }
    EXPECT_EQ(next, c.height);
  }
}

}  // namespace
