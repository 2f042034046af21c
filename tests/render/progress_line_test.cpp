// SPDX-License-Identifier: GPL-3.0-or-later
// The time left that the progress line shows: the picture being painted by the share of
// its cost that its rows done have taken, each picture after it at the mean of those this
// run finished; and the shares of the rows, foreseen from a sample of the pass.
#include <gtest/gtest.h>

#include "progress_line.h"
#include "render_pass.h"
#include "row_costs.h"

namespace {

using std::chrono::seconds;

TEST(TimeLeft, FromThisRunsPace) {
  struct Case {
    const char* what;
    std::int32_t pictures, finished;
    seconds finishedTime, pictureElapsed;
    double shareDone;
    seconds want;
  };
  const Case kCases[] = {
      {"a poster a quarter done", 1, 0, seconds(0), seconds(10), 0.25, seconds(30)},
      {"its costly rows done first", 1, 0, seconds(0), seconds(40), 0.8, seconds(10)},
      {"the first frame of three, half done", 3, 0, seconds(0), seconds(10), 0.5, seconds(50)},
      {"after two frames of 30 s", 4, 2, seconds(60), seconds(5), 0.5, seconds(35)},
      {"the last frame, done", 4, 3, seconds(90), seconds(7), 1.0, seconds(0)},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(std::chrono::round<seconds>(TimeLeft(c.pictures, c.finished, c.finishedTime,
                                                   c.pictureElapsed, c.shareDone)),
              c.want)
        << c.what;
  }
}

TEST(TimeLeft, ShownDuration) {
  EXPECT_EQ(ShownDuration(seconds(5)), "0:05");
  EXPECT_EQ(ShownDuration(seconds(754)), "12:34");
  EXPECT_EQ(ShownDuration(seconds(3723)), "1:02:03");
}

// Each row takes its block's sample cost; the shares add up in the pass's order.
TEST(RowCosts, SpreadsEachSampleOverItsBlock) {
  struct Case {
    const char* what;
    std::int32_t rows, stride;
    std::vector<double> samples;
    std::vector<double> want;
  };
  const Case kCases[] = {
      {"even costs", 4, 2, {1, 1}, {0, 0.25, 0.5, 0.75, 1}},
      {"the first block costs three times the second", 4, 2, {3, 1}, {0, 0.375, 0.75, 0.875, 1}},
      {"a shorter last block", 5, 2, {1, 1, 2}, {0, 1 / 6.0, 2 / 6.0, 3 / 6.0, 4 / 6.0, 1}},
      {"one row", 1, 1, {5}, {0, 1}},
  };
  for (const Case& c : kCases) {
    const RowCosts costs = SpreadSampleCosts(c.rows, c.stride, c.samples);
    ASSERT_EQ(costs.done.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_DOUBLE_EQ(costs.done[i], c.want[i]) << c.what << ", row " << i;
    }
  }
  // A sample that cost nothing measurable still makes each row count.
  const RowCosts free = SpreadSampleCosts(3, 1, {0, 0, 0});
  EXPECT_LT(free.done[0], free.done[1]);
  EXPECT_LT(free.done[1], free.done[2]);
  EXPECT_EQ(free.done[3], 1.0);
}

// The forecast of real passes: a share for every row of the plan, rising from 0 to 1, in
// a view wholly outside the set and in one with the axis and its mirror rows inside.
TEST(RowCosts, ForecastCoversEveryRowOfThePlan) {
  struct Case {
    const char* what;
    double centerY, pixelSize;
    std::int32_t width, height;
    unsigned threads;
  };
  const Case kCases[] = {
      {"rows downward from the top", 2, 0.01, 300, 200, 1},
      {"rows outward from the axis", 0.1, 0.01, 300, 200, 2},
      {"many threads: a smaller sample", 0, 0.02, 150, 150, 64},
      {"one row", 0, 0.01, 0, 0, 1},
  };
  for (const Case& c : kCases) {
    const mandel::RenderRequest request{-0.5, c.centerY, c.pixelSize, 256,
                                        {-4, -4, 4, 1, 1, 1, 255, 255, 0},
                                        mandel::PrecisionMode::Extended,
                                        {0, 0, c.width, c.height}};
    const mandel::RowPlan plan = mandel::PlanRows(c.centerY, c.pixelSize, c.height);
    const RowCosts costs = ForecastRowCosts(request, plan, c.threads);
    ASSERT_EQ(costs.done.size(), static_cast<std::size_t>(plan.Count) + 1) << c.what;
    EXPECT_EQ(costs.ShareDone(0), 0.0) << c.what;
    EXPECT_EQ(costs.ShareDone(plan.Count), 1.0) << c.what;
    for (std::int32_t i = 0; i < plan.Count; ++i) {
      ASSERT_LT(costs.ShareDone(i), costs.ShareDone(i + 1)) << c.what << ", row " << i;
    }
  }
}

// The rows that cross the set cost far more than those beyond it (which escape at once),
// and the forecast says so: the rows from the axis up to y = 1 take most of the pass.
TEST(RowCosts, ForecastWeighsRowsByWhatTheyCost) {
  const mandel::RenderRequest request{-0.5, 1, 0.01, 4096, {-4, -4, 4, 1, 1, 1, 255, 255, 0},
                                      mandel::PrecisionMode::Extended, {0, 0, 300, 400}};
  const mandel::RowPlan plan = mandel::PlanRows(request.CenterY, request.PixelSize, 400);
  ASSERT_EQ(plan.First, 100);  // downward from the axis: rows 100 to 400
  const RowCosts costs = ForecastRowCosts(request, plan, 1);
  // Rows 100 to 200 (y from 0 to 1) are a third of the rows and take some nine tenths
  // of the time (interior points end early, on a repeating orbit); counted by rows alone
  // they would take a third.
  EXPECT_GT(costs.ShareDone(101), 2.0 / 3);
}

}  // namespace
