// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel where a fault stopped the pass, as RunPass reports it, against the first pixel
// in the pass's order whose coordinate or colour faults, found here pixel by pixel: for
// the shipped pass on one and on several threads and for the reference pass, on the axis
// row, on a row with a mirror row, at the first pixel and before it.
#include <gtest/gtest.h>

#include <optional>

#include "image_surface.h"
#include "poster_pass.h"
#include "render_pass.h"

namespace {

using mandel::FaultKind;
using mandel::PrecisionMode;

// The first pixel of the pass's order whose colour or coordinate faults; nullopt pixel
// where finding the plan faults.
std::optional<PassFault> FirstFault(const mandel::RenderRequest& request) {
  mandel::RowPlan plan{};
  try {
    plan = mandel::PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
  } catch (const mandel::ArithmeticFault& fault) {
    return PassFault{fault.kind(), std::nullopt};
  }
  const mandel::ColumnCoords columns = mandel::FormColumns(request);
  mandel::ComputedRow row;
  for (std::int32_t i = 0; i < plan.Count; ++i) {
    mandel::ComputeRow(request, columns, plan.Row(i), row);
    for (std::size_t c = 0; c < row.Counts.size(); ++c) {
      try {
        mandel::CountToColor(row.Counts[c], request.MaxIter, request.Colours);
      } catch (const mandel::ArithmeticFault& fault) {
        return PassFault{fault.kind(), PicturePixel{static_cast<std::int32_t>(c), row.Row}};
      }
    }
    if (row.Fault) {
      return PassFault{*row.Fault,
                       PicturePixel{static_cast<std::int32_t>(row.Counts.size()), row.Row}};
    }
  }
  return std::nullopt;
}

TEST(RunPass, NamesThePixelWhereTheFaultStoppedThePass) {
  struct Case {
    const char* what;
    mandel::RenderRequest request;
    std::optional<PicturePixel> want;  // worked out by hand where that is short
    bool mirrored = false;             // the row of the fault has a mirror row
  };
  constexpr mandel::ColourParams kColours{-4, -4, 4, 1, 1, 1, 255, 255, 0};
  // A red interval of 0: every pixel outside the set faults.
  constexpr mandel::ColourParams kNoInterval{-4, -4, 4, 0, 1, 1, 255, 255, 0};
  const Case kCases[] = {
      {"an axis beyond reach: before the first pixel",
       {0, 1e20, 1, 1024, kColours, PrecisionMode::Extended, {0, 0, 4, 4}}, std::nullopt},
      {"a column's coordinate on the axis row",
       {0x1.fffffep127, 0, 0x1p104, 1024, kColours, PrecisionMode::Single, {0, 0, 10, 10}},
       PicturePixel{6, 5}},
      {"the row's coordinate, after 81 rows",
       {0, 0x1.ffffc2p127, 0x1p104, 16, kColours, PrecisionMode::Single, {0, 0, 60, 100}},
       PicturePixel{0, 81}},
      {"a colour at the first pixel",
       {2, 0, 0.05, 64, kNoInterval, PrecisionMode::Double, {0, 0, 30, 20}},
       PicturePixel{0, 10}},
      // Near -0.75 the rows up to 0.0006 off the axis lie in the set to this depth (a point
      // y off it escapes after about pi / y rounds): the first outside is two rows down.
      {"a colour in a row with a mirror row",
       {-0.75, 0.0001, 0.0005, 4096, kNoInterval, PrecisionMode::Extended, {0, 0, 120, 90}},
       std::nullopt, true},
  };
  for (const Case& c : kCases) {
    const std::optional<PassFault> first = FirstFault(c.request);
    ASSERT_TRUE(first) << c.what;
    if (c.want) {
      EXPECT_EQ(first->pixel, c.want) << c.what;
    }
    if (c.mirrored) {
      // The case is what it says: the row is not the axis and its mirror lies inside.
      const mandel::RowPlan plan =
          mandel::PlanRows(c.request.CenterY, c.request.PixelSize, c.request.Area.Height);
      ASSERT_TRUE(first->pixel) << c.what;
      ASSERT_NE(first->pixel->row, plan.First) << c.what;
      ASSERT_TRUE(plan.Mirror(first->pixel->row)) << c.what;
    }
    const mandel::RenderRequest& request = c.request;
    PosterView view;
    view.request = request;
    for (const unsigned threads : {1u, 3u, 0u}) {  // 0: the reference pass
      mandel::ImageSurface image(request.Area.Width + 1, request.Area.Height + 1);
      const PassOutcome outcome = RunPass(
          view, image,
          [&](mandel::PixelSurface& surface) {
            return threads == 0 ? mandel::DrawMandelReference(request, surface)
                                : mandel::DrawMandel(request, surface, threads);
          },
          nullptr, "", std::max(threads, 1u));
      EXPECT_FALSE(outcome.status) << c.what;
      EXPECT_EQ(outcome.fault, first) << c.what << ", threads " << threads;
    }
  }
}

TEST(RunPass, AFinishedPassHasItsStatusAndNoFault) {
  const mandel::RenderRequest request{-0.5, 0, 0.05, 64, {-4, -4, 4, 1, 1, 1, 255, 255, 0},
                                      PrecisionMode::Extended, {0, 0, 40, 30}};
  mandel::ImageSurface image(41, 31);
  PosterView view;
  view.request = request;
  const PassOutcome outcome = RunPass(
      view, image, [&](mandel::PixelSurface& s) { return mandel::DrawMandel(request, s, 2); },
      nullptr, "", 2);
  EXPECT_EQ(outcome.status, "finished    64");
  EXPECT_FALSE(outcome.fault);
}

}  // namespace
