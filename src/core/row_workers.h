// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads that compute the rows of render passes ahead of their commit.
//
// The workers live as long as the object and serve one pass after another, so that a
// run of many pictures (the frames of a film) starts its threads once. In a pass, rows
// are handed out in the plan's order, each to the next free worker, into a ring of row
// buffers; a worker waits once it is a ring's length ahead of the commit, so memory stays
// bounded on any picture. A committer that has to wait sleeps until a few rows are ready,
// not just its own. A row with a coordinate fault is the last one handed out: its commit
// ends the pass. The destructor cancels, wakes and joins every worker (a worker finishes
// the row in its hands first), so no thread outlives the object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fractal.h"
#include "render_pass.h"

namespace mandel {

class RowWorkers {
 public:
  // Starts `threads` workers (at least 1), idle until a pass begins.
  explicit RowWorkers(unsigned threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Hands out the plan's rows. The request, plan and columns must outlive the pass; one
  // pass at a time, each ended by EndPass before the next begins.
  void BeginPass(const RenderRequest& request, const RowPlan& plan, const ColumnCoords& columns);
  // Waits until the plan's row `index` is computed. Rows are taken in the order 0, 1, ...,
  // each released before the next one is taken.
  const ComputedRow& Take(std::int32_t index);
  // The taken row is committed; its buffer may take another row.
  void Release(std::int32_t index);
  // Hands out no more rows of the pass and waits for the rows in the workers' hands, also
  // when the pass ends early (a fault): the workers are idle again when it returns.
  void EndPass() noexcept;

 private:
  void Work();
  void Stop();
  // Rows first..last, or those of them below end_, are all computed.
  bool AllDone(std::int32_t first, std::int64_t last) const;
  std::size_t Slot(std::int32_t index) const { return static_cast<std::size_t>(index) % rows_.size(); }

  // The pass's data, set by BeginPass while every worker is idle.
  const RenderRequest* request_ = nullptr;
  const RowPlan* plan_ = nullptr;
  const ColumnCoords* columns_ = nullptr;

  std::mutex mutex_;
  std::condition_variable rowDone_;   // the committer waits here for its row
  std::condition_variable slotFree_;  // workers wait here for a free buffer or a pass
  std::condition_variable idle_;      // EndPass waits here for the rows in the workers' hands
  std::vector<ComputedRow> rows_;     // the ring: row index i lives in rows_[i % size]
  std::vector<bool> done_;            // per buffer: its row is computed and not yet released
  std::int32_t next_ = 0;             // the next row index to hand out
  std::int32_t released_ = 0;         // rows before this index are committed
  std::int32_t end_ = 0;              // no row from this index on is handed out
  std::int32_t busy_ = 0;             // workers computing a row
  bool cancelled_ = false;
  // While the committer sleeps: the rows it waits for (none when awaitedFirst_ < 0).
  std::int32_t awaitedFirst_ = -1;
  std::int64_t awaitedLast_ = -1;
  std::vector<std::thread> threads_;
};

// DrawMandel (fractal.h) with the rows computed by `workers`, which stay for the next
// pass: the same picture, calls on the surface, status and faults.
std::string DrawMandel(const RenderRequest& request, PixelSurface& surface, RowWorkers& workers);

}  // namespace mandel
