// SPDX-License-Identifier: GPL-3.0-or-later
// The time left that the progress line shows: the picture being painted at its own pace,
// each picture after it at the mean of those this run finished.
#include <gtest/gtest.h>

#include "progress_line.h"

namespace {

using std::chrono::seconds;

TEST(TimeLeft, FromThisRunsPace) {
  struct Case {
    const char* what;
    std::int32_t pictures, finished;
    seconds finishedTime, pictureElapsed;
    std::int32_t rowsDone, rows;
    seconds want;
  };
  const Case kCases[] = {
      {"a poster a quarter done", 1, 0, seconds(0), seconds(10), 25, 100, seconds(30)},
      {"the first frame of three, half done", 3, 0, seconds(0), seconds(10), 50, 100, seconds(50)},
      {"after two frames of 30 s", 4, 2, seconds(60), seconds(5), 50, 100, seconds(35)},
      {"the last frame, done", 4, 3, seconds(90), seconds(7), 100, 100, seconds(0)},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TimeLeft(c.pictures, c.finished, c.finishedTime, c.pictureElapsed, c.rowsDone, c.rows),
              c.want)
        << c.what;
  }
}

TEST(TimeLeft, ShownDuration) {
  EXPECT_EQ(ShownDuration(seconds(5)), "0:05");
  EXPECT_EQ(ShownDuration(seconds(754)), "12:34");
  EXPECT_EQ(ShownDuration(seconds(3723)), "1:02:03");
}

}  // namespace
