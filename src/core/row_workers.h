// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads that compute the rows of a render pass ahead of its commit.
//
// Rows are handed out in the plan's order, each to the next free worker, into a ring of
// row buffers; a worker waits once it is a ring's length ahead of the commit, so memory
// stays bounded on any picture. A committer that has to wait sleeps until a few rows are
// ready, not just its own. A row with a coordinate fault is the last one handed out:
// its commit ends the pass. The destructor cancels, wakes and joins every worker (a worker
// finishes the row in its hands first), so no thread outlives the object.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "fractal.h"
#include "render_pass.h"

namespace mandel {

class RowWorkers {
 public:
  // Starts `threads` workers (at least 1) on the plan's rows. The request, plan and
  // columns must outlive the object.
  RowWorkers(const RenderRequest& request, const RowPlan& plan, const ColumnCoords& columns,
             unsigned threads);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // Waits until the plan's row `index` is computed. Rows are taken in the order 0, 1, ...,
  // each released before the next one is taken.
  const ComputedRow& Take(std::int32_t index);
  // The taken row is committed; its buffer may take another row.
  void Release(std::int32_t index);

 private:
  void Work();
  void Stop();
  // Rows first..last, or those of them below end_, are all computed.
  bool AllDone(std::int32_t first, std::int64_t last) const;
  std::size_t Slot(std::int32_t index) const { return static_cast<std::size_t>(index) % rows_.size(); }

  const RenderRequest& request_;
  const RowPlan& plan_;
  const ColumnCoords& columns_;

  std::mutex mutex_;
  std::condition_variable rowDone_;   // the committer waits here for its row
  std::condition_variable slotFree_;  // workers wait here for a free buffer
  std::vector<ComputedRow> rows_;     // the ring: row index i lives in rows_[i % size]
  std::vector<bool> done_;            // per buffer: its row is computed and not yet released
  std::int32_t next_ = 0;             // the next row index to hand out
  std::int32_t released_ = 0;         // rows before this index are committed
  std::int32_t end_;                  // no row from this index on is handed out
  bool cancelled_ = false;
  // While the committer sleeps: the rows it waits for (none when awaitedFirst_ < 0).
  std::int32_t awaitedFirst_ = -1;
  std::int64_t awaitedLast_ = -1;
  std::vector<std::thread> threads_;
};

}  // namespace mandel
