// SPDX-License-Identifier: GPL-3.0-or-later
// The bands of a picture: every row in exactly one band, the bands one after another in
// the file's order, none longer than its rows allow, and where they lie mirrored about the
// axis, the mirror rows of a band's rows all in its mirror band.
#include <gtest/gtest.h>

#include <optional>

#include "idat_bands.h"

namespace {

TEST(BandLayout, CoversEveryRowOnceAndMirrorsAboutTheAxis) {
  struct Case {
    std::int32_t width, height;
    std::optional<std::int32_t> axis;
  };
  // 3000 pixels of RGB: 14 rows a band.
  const Case kCases[] = {
      {3000, 1000, std::nullopt}, {3000, 1000, 500}, {3000, 1000, 1},    {3000, 1000, 998},
      {3000, 1000, 117},          {3000, 1000, 0},   {3000, 1000, 999},  {3000, 14, 7},    
      {3000, 1, std::nullopt},    {3000, 3, 1},      {400000, 50, 20},   {1, 7, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " axis "
                                      << (c.axis ? *c.axis : -1));
    const BandLayout layout = BandLayout::Of(c.width, c.height, PixelKind::Rgb8, c.axis);
    const bool mirrored = c.axis && *c.axis > 0 && *c.axis < c.height - 1;
    EXPECT_EQ(layout.axis, mirrored ? *c.axis : -1);
    std::int32_t next = 0;
    for (std::int32_t band = 0; band < layout.bands; ++band) {
      ASSERT_EQ(layout.FirstRow(band), next) << "band " << band;
      ASSERT_GE(layout.Rows(band), 1);
      ASSERT_LE(layout.Rows(band), layout.bandRows);
      for (std::int32_t row = next; row < next + layout.Rows(band); ++row) {
        ASSERT_EQ(layout.Band(row), band) << "row " << row;
        if (!mirrored) continue;
        const std::int32_t mirror = 2 * *c.axis - row;
        if (mirror >= 0 && mirror < c.height) {
          ASSERT_EQ(layout.Band(mirror), layout.MirrorBand(band)) << "row " << row;
        }
      }
      next += layout.Rows(band);
    }
    EXPECT_EQ(next, c.height);
  }
}

}  // namespace
