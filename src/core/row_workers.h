// SPDX-License-Identifier: GPL-3.0-or-later
// Worker threads that compute the rows of render passes ahead of their commit.
//
// The workers live as long as the object and serve one pass after another, so that a
// run of many pictures (the frames of a film, the window's redraws) starts its threads
// once. Start starts them, so that they come up while the caller does other work (a
// poster sets up its file), or else the first pass does; a pass begins once every one of
// them waits for it: a new thread here starts on its parent's core and could share it
// with the committer for milliseconds, while a thread woken from a wait is placed on an
// idle core. The committing thread computes rows too: where its next row is not ready and
// rows are left to hand out, it computes the next one itself rather than sleep, so that
// `threads` threads keep `threads` cores busy and the committer is never a thread too
// many, waiting for a core while the rows it needs pile up. It sleeps only where nothing
// is left to hand out (or the ring is full), then until several rows are ready, not just
// its own.
//
// A worker takes a batch of consecutive rows of the plan at a time, in the plan's order,
// into a ring of row buffers, and hands the batch over once it is computed: one turn at
// the lock and at most one wake-up per batch, not per row. A batch is sized to take about
// a tenth of a millisecond by the worker's own last rows (its first batch of a pass is one
// row), so that light rows (a few microseconds) share a turn and a heavy row has it to
// itself; and to at most a share of the rows still to hand out, so that the last rows of
// a pass go out one at a time and no worker finishes long after the others. The schedule
// thus depends on timing; the picture, the calls on the surface and the faults do not.
//
// The ring holds at most kRingBytes of counts, so its memory stays bounded whatever the
// width and the number of threads: kRingRowsPerThread rows per thread, fewer where the
// rows are wide, never fewer than kLeastRingRows, never more than the pass has. A worker
// waits once the ring is full ahead of the commit; the committer releases rows without
// waking anyone unless a worker sleeps and a batch's worth of room is free.
//
// A row with a coordinate fault is the last one computed: its commit ends the pass, the
// rest of its batch is dropped and no later row is handed out. EndPass and the destructor
// stop the workers between two rows (a worker finishes the row in its hands); the
// destructor cancels, wakes and joins every worker, so no thread outlives the object.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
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
  // The most the ring's counts take in all: 64 MiB, 32 rows of a million pixels (the
  // counts only; each thread also keeps its row's interior certificates, 64 bytes a
  // pixel, see EscapeCountRow).
  static constexpr std::size_t kRingBytes = std::size_t{64} << 20;
  // 16 rows a thread: enough that a slow row at the head of the commit rarely stalls the
  // others.
  static constexpr std::size_t kRingRowsPerThread = 16;
  static constexpr std::size_t kLeastRingRows = 2;

  // How many passes the workers serve. With One, a worker ends once the first pass has no
  // rows left to hand out, so that the threads wind down (tens of microseconds each)
  // while the committer commits the last rows, and the destructor finds them ended; a
  // later pass would be computed by the committing thread alone.
  enum class Passes { Many, One };

  // Computes the passes on `threads` threads (at least 1): the committing thread and
  // threads - 1 workers, started by Start or the first pass and idle between passes.
  explicit RowWorkers(unsigned threads, Passes passes = Passes::Many);
  ~RowWorkers();
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;

  // The ring's length for a pass of `rows` rows of `counts` counts each on `threads`
  // threads: kRingRowsPerThread per thread, cut to what kRingBytes holds but not below
  // kLeastRingRows, then to the pass's rows; at least 1.
  static std::size_t RingRows(unsigned threads, std::size_t counts, std::int32_t rows);

  // Starts the workers not yet running and returns without waiting for them, so that
  // they start while the caller goes on; the first pass waits for those not yet ready.
  // Where a thread cannot be started, throws std::system_error, the threads started so
  // far kept (a pass starts the others again).
  void Start();

  // Hands out the plan's rows, and first starts the workers not yet running. The request,
  // plan and columns must outlive the pass; one pass at a time, each ended by EndPass
  // before the next begins. Where a thread cannot be started, throws std::system_error
  // and begins no pass.
  void BeginPass(const RenderRequest& request, const RowPlan& plan, const ColumnCoords& columns);
  // Returns the plan's row `index` once it is computed, computing rows itself meanwhile.
  // Rows are taken in the order 0, 1, ..., each released before the next one is taken.
  const ComputedRow& Take(std::int32_t index);
  // The taken row is committed; its buffer may take another row.
  void Release(std::int32_t index);
  // Hands out no more rows of the pass, stops the workers at the end of the row in their
  // hands and waits for them, also when the pass ends early (a fault): the workers are
  // idle again when it returns.
  void EndPass() noexcept;

 private:
  // What a thread computing rows needs of the pass, copied under the lock.
  struct PassData {
    const RenderRequest* request;
    const RowPlan* plan;
    const ColumnCoords* columns;
  };

  void Work();
  // Starts the workers not yet running (Start), and returns once every one waits for a
  // pass. Throws std::system_error where a thread cannot be started.
  void StartWorkers();
  PassData Data() const { return {request_, plan_, columns_}; }
  // Computes rows first.., at most `count` of them, into their buffers, outside the lock;
  // stops after a row with a fault and before a row from end_ on. Returns the row after
  // the last one computed, and in `nanos` their time.
  std::int32_t ComputeRows(const PassData& pass, std::int32_t first, std::int32_t count,
                           bool& faulted, double& nanos);
  // Rows first..end-1 are computed (the last with a fault where `faulted`). Called with the
  // lock held; wakes the committer where its rows are all ready.
  void Publish(std::int32_t first, std::int32_t end, bool faulted);
  // Rows first..last, or those of them below end_, are all computed.
  bool AllDone(std::int32_t first, std::int64_t last) const;
  // Free buffers of the ring ahead of the rows handed out.
  std::int32_t Room() const {
    return static_cast<std::int32_t>(rows_.size()) - (next_ - released_);
  }
  // Wakes one sleeping worker if there are rows to hand out and at least `room` buffers
  // free, and no other wake-up is on its way. Called with the lock held.
  void WakeWorker(std::int32_t room);
  // With Passes::One, wakes the workers asleep (on a full ring) once nothing is left to
  // hand out, so that they end too. Called with the lock held.
  void EndIfAllHandedOut();
  // The rows a worker takes next, for rows that it last computed in `rowNanos` each
  // (negative: none yet in this pass).
  std::int32_t BatchRows(double rowNanos) const;
  std::size_t Slot(std::int32_t index) const { return static_cast<std::size_t>(index) % rows_.size(); }

  // The pass's data, set by BeginPass while every worker is idle.
  const RenderRequest* request_ = nullptr;
  const RowPlan* plan_ = nullptr;
  const ColumnCoords* columns_ = nullptr;
  std::uint64_t pass_ = 0;  // counts the passes, so that a worker knows a new one

  std::mutex mutex_;
  std::condition_variable rowDone_;   // the committer waits here for its rows
  std::condition_variable slotFree_;  // workers wait here for a free buffer or a pass
  std::condition_variable idle_;      // EndPass waits here for the rows in the workers' hands
  std::vector<ComputedRow> rows_;     // the ring: row index i lives in rows_[i % size]
  std::vector<char> done_;            // per buffer: its row is computed and not yet released
  std::int32_t next_ = 0;             // the next row index to hand out
  std::int32_t released_ = 0;         // rows before this index are committed
  // No row from this index on is handed out or computed. Changed under the lock; a worker
  // also reads it without the lock between the rows of its batch, to stop early.
  std::atomic<std::int32_t> end_ = 0;
  std::int32_t busy_ = 0;             // workers computing a batch
  std::int32_t computers_ = 1;        // threads computing rows, the committer's included
  Passes passes_ = Passes::Many;
  std::int32_t lastBatch_ = 1;        // the rows of the batch taken last
  std::int32_t sleepers_ = 0;         // workers waiting on slotFree_
  bool wakePending_ = false;          // a worker was woken and has not yet run
  bool cancelled_ = false;
  std::size_t started_ = 0;            // workers that have run
  std::condition_variable waiting_;    // StartWorkers waits here until all have
  // While the committer sleeps: the rows it waits for (none when awaitedFirst_ < 0).
  std::int32_t awaitedFirst_ = -1;
  std::int64_t awaitedLast_ = -1;
  std::vector<std::thread> threads_;
};

// DrawMandel (fractal.h) with the rows computed by `workers`, which stay for the next
// pass: the same picture, calls on the surface, status and faults.
std::string DrawMandel(const RenderRequest& request, PixelSurface& surface, RowWorkers& workers);

}  // namespace mandel
