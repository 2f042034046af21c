// SPDX-License-Identifier: GPL-3.0-or-later
// The sample rows of a supersampled poster (poster_shape.h) averaged into its rows as the
// pass paints them: each block of N x N samples, decoded into linear light, summed,
// divided with rounding and encoded again (linear_light.h), exactly, in integers. A poster
// row goes on as soon as its N sample rows are there, so that only the rows in the pass's
// hands are held, a few a side of the axis whatever the picture's size.
//
// Decoding costs about 2 ns a sample, as much as the cheapest samples cost to compute on
// a core of their own: on the thread that commits the pass's rows it would hold back every
// other. So the rows are averaged on threads of their own; sums of integers come out the
// same in any order, and so does the file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "idat_bands.h"
#include "picture_rows.h"

class BlockAverage : public PictureRows {
 public:
  // The averages of a poster of posterWidth x posterHeight pixels, `n` samples a side
  // (1 to 16), go to `out` as pixel bytes of `kind` (Rgb8 or Rgb16), which outlives this,
  // from one thread at a time. `owned` tells the poster rows to form (all where it is
  // empty); the sample rows of any other are passed over. `threads` as the pass runs on:
  // with more than one, rows are averaged on threads of their own (a quarter as many, 1
  // to 8), else in PutRow.
  BlockAverage(PixelRows& out, std::int32_t posterWidth, std::int32_t posterHeight, std::int32_t n,
               PixelKind kind, std::function<bool(std::int32_t)> owned = {}, unsigned threads = 1);
  // Stops the threads; rows not yet averaged are dropped.
  ~BlockAverage() override;
  BlockAverage(const BlockAverage&) = delete;
  BlockAverage& operator=(const BlockAverage&) = delete;

  // The sample picture: n * posterWidth x n * posterHeight.
  std::int32_t Width() const override { return n_ * posterWidth_; }
  std::int32_t Height() const override { return n_ * posterHeight_; }
  // Sample row `y`, in any order, each once (a row given again is passed over), from one
  // thread at a time. Throws std::invalid_argument for a row outside the sample picture or
  // of another width, and what `out` threw for an earlier row.
  void PutRow(std::int32_t y, std::span<const std::uint32_t> colours) override;
  // Rows y and `mirror` with the same colours, decoded once.
  void PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) override;
  // Forms every owned poster row not yet formed, its missing samples white (those a
  // faulted pass never painted). Throws what `out` threw.
  void Finish();

 private:
  struct Sums {
    std::mutex lock;
    std::vector<std::uint32_t> channels;  // red, green, blue per poster pixel
    std::int32_t rows = 0;                // sample rows added
  };
  // A sample row, or a row and its mirror row, to average.
  struct Job {
    std::int32_t rows[2];
    int count;
    std::vector<std::uint32_t> colours;
  };
  bool Wanted(std::int32_t sampleRow);
  // The block sums of one sample row, per poster pixel and channel, into `blockSums`.
  void BlockSums(const std::uint32_t* colours, std::vector<std::uint32_t>& blockSums) const;
  // A job's block sums, added to its rows' sums.
  void Average(const Job& job, std::vector<std::uint32_t>& blockSums);
  void Add(std::int32_t sampleRow, const std::vector<std::uint32_t>& blockSums);
  void Emit(std::int32_t posterRow, const std::vector<std::uint32_t>& channels);
  void Work();
  void ThrowIfFailed();  // with mutex_ held
  void Stop();

  PixelRows& out_;
  const std::int32_t posterWidth_, posterHeight_, n_;
  const PixelKind kind_;
  const std::function<bool(std::int32_t)> owned_;
  std::vector<bool> given_;  // per sample row; only the thread of PutRow and Finish

  std::mutex summing_;  // the rows partly summed, apart from the queue's lock
  std::unordered_map<std::int32_t, Sums> open_;  // poster rows partly summed
  std::vector<std::vector<std::uint32_t>> spareSums_;

  std::mutex mutex_;  // the queue of rows, the threads' state
  std::deque<Job> queue_;
  std::vector<std::vector<std::uint32_t>> spareColours_;
  std::size_t queueBound_ = 0;
  unsigned busy_ = 0;
  std::exception_ptr failure_;
  bool stopped_ = false;
  std::condition_variable work_, room_, idle_;
  std::vector<std::thread> threads_;
  std::vector<std::uint32_t> blockSums_;  // of the calling thread, without threads

  std::mutex emitting_;        // one row into `out` at a time
  std::vector<bool> emitted_;  // per poster row, with emitting_ held
};
