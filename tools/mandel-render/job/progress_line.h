// SPDX-License-Identifier: GPL-3.0-or-later
// A long render's progress on the terminal: one line on standard error, rewritten in
// place at most four times a second and erased when the run ends, for example
// "mandel-render: 120 of 307 rows, 0:05 elapsed, about 0:08 left" for a poster, and
// "mandel-render: frame 41 (3 of 40), 120 of 307 rows, 1:05 elapsed, about 5:08 left"
// for the frames of a film. The rows are those the pass computes; each brings its mirror
// row with it. The time left weighs the rows done and those to come by what a sample of
// each costs (row_costs.h), not by their number. Before the rows of a proven pass, its
// reference orbit: "mandel-render: reference orbit, 40000 of 300000 rounds, 0:05 elapsed".
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pixel_surface.h"
#include "row_costs.h"

using ProgressClock = std::chrono::steady_clock;

// The time a run of `pictures` pictures still needs, from this run's own pace: the
// picture being painted goes on at its pace so far, `shareDone` of its cost (RowCosts,
// above 0) in `pictureElapsed`, and each picture after it takes as long as those
// finished in this run took on average (`finished` of them in `finishedTime`), or,
// before the first is finished, as long as this one is to take.
ProgressClock::duration TimeLeft(std::int32_t pictures, std::int32_t finished,
                                 ProgressClock::duration finishedTime,
                                 ProgressClock::duration pictureElapsed, double shareDone);

// "0:05", "12:34", "1:02:03".
std::string ShownDuration(ProgressClock::duration d);

// Passes every pixel on to the picture being painted and counts its rows.
class ProgressLine : public mandel::PixelSurface {
 public:
  // A run of `pictures` pictures, each begun by Begin.
  ProgressLine(std::int32_t pictures, std::FILE* terminal);
  ~ProgressLine() override;  // erases the line, if one was shown
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The next picture, painted into `picture` by a pass whose rows cost as `costs` says,
  // its line led by `label` ("frame 41 (3 of 40), "). The one before it is finished.
  void Begin(mandel::PixelSurface& picture, RowCosts costs, std::string label);
  // The reference orbit of the picture begun, `done` of its `total` rounds computed: its
  // rows' pace is timed from the orbit's end (done == total).
  void Reference(std::uint64_t done, std::uint64_t total);

  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override;
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                 std::int32_t count) override;
  void SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror,
                         const std::uint32_t* colours, std::int32_t count) override;
  void InvertPixel(std::int32_t x, std::int32_t y) override;
  void SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror, const std::uint16_t* counts,
                 std::int32_t count) override;
  void RowPainted() override;

 private:
  const std::int32_t pictures_;
  std::FILE* const terminal_;
  const ProgressClock::time_point start_ = ProgressClock::now();
  ProgressClock::time_point shown_ = start_;
  bool lineShown_ = false;
  std::int32_t finished_ = -1;  // pictures finished before the current one
  ProgressClock::time_point pictureStart_ = start_;
  mandel::PixelSurface* picture_ = nullptr;
  RowCosts costs_;
  std::int32_t rows_ = 0;
  std::int32_t done_ = 0;
  std::string label_;
};
