// SPDX-License-Identifier: GPL-3.0-or-later
#include "row_workers.h"

#include <algorithm>
#include <chrono>

namespace mandel {
namespace {

// What a batch should cost: a worker's turn at the lock, and the wake-up of a sleeping
// worker or of the committer that may follow it, cost some microseconds each on a busy
// machine, a few per cent of this.
constexpr double kBatchNanos = 100'000;
constexpr std::int32_t kMostBatchRows = 64;

// Rows the committer waits for at once when it has to wait: waking it for every row costs
// more (a sleep and a wake-up of the thread) than committing the row. Cut to the ring's
// length, so that they can all be ahead of the commit.
constexpr std::int64_t kRowsPerWake = 8;

// A thread's first allocation makes its malloc arena: in glibc a mapping of 64 MiB and a
// change of its protection, each under the process's lock on its mappings, which every
// page fault takes too. Made by each worker before it counts as started, the arenas are
// not made in the first rows of the first pass: 14 workers making theirs there, while the
// others fault in their buffers' pages, made the default view's first pass in a new
// process take 2.6 ms instead of 1.5 (medians on 15 cores).
void MakeThreadsArena() {
  void* volatile first = ::operator new(1);
  ::operator delete(first);
}

}  // namespace

RowWorkers::RowWorkers(unsigned threads, Passes passes)
    : rows_(1),
      done_(1, 0),
      computers_(static_cast<std::int32_t>(std::max(threads, 1u))),
      passes_(passes) {}

RowWorkers::~RowWorkers() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    end_ = 0;
  }
  slotFree_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::size_t RowWorkers::RingRows(unsigned threads, std::size_t counts, std::int32_t rows) {
  std::size_t ring = std::max(threads, 1u) * kRingRowsPerThread;
  if (counts > 0) {
    ring = std::min(ring, std::max(kLeastRingRows, kRingBytes / (counts * sizeof(std::uint16_t))));
  }
  return std::min(ring, static_cast<std::size_t>(std::max(rows, 1)));
}

void RowWorkers::BeginPass(const RenderRequest& request, const RowPlan& plan,
                           const ColumnCoords& columns) {
  StartWorkers();
  {
    const std::lock_guard lock(mutex_);
    request_ = &request;
    plan_ = &plan;
    columns_ = &columns;
    ++pass_;
    const std::size_t counts = columns.X.size();
    rows_.resize(RingRows(static_cast<unsigned>(computers_), counts, plan.Count));
    // A buffer grown by a wider pass gives its memory back, so that the ring stays within
    // its budget. A buffer grows to the width in the thread that first computes a row in
    // it, not here: the default view's 240 buffers grown here took 0.2 to 0.3 ms in a new
    // process (each new page a fault of a few microseconds), before any row began.
    for (ComputedRow& row : rows_) {
      if (row.Counts.capacity() > counts) std::vector<std::uint16_t>().swap(row.Counts);
    }
    done_.assign(rows_.size(), 0);
    next_ = 0;
    released_ = 0;
    end_ = plan.Count;
    lastBatch_ = 1;
  }
  slotFree_.notify_all();
}

void RowWorkers::Start() {
  while (threads_.size() + 1 < static_cast<std::size_t>(computers_)) {
    threads_.emplace_back([this] { Work(); });
  }
}

void RowWorkers::StartWorkers() {
  Start();
  // The pass begins once every worker waits for it, so that each is placed on a core of
  // its own when the pass wakes it (on this machine a new thread starts on its parent's
  // core: a worker starting on its rows at once shared the committer's core for up to
  // 3 ms, and a pass on 2 threads took as long as on one).
  std::unique_lock lock(mutex_);
  waiting_.wait(lock, [this] { return started_ == threads_.size(); });
}

void RowWorkers::EndPass() noexcept {
  std::unique_lock lock(mutex_);
  // Nothing more is taken, so the rows not yet computed are not needed: a worker stops at
  // the end of its current row.
  end_ = released_;
  EndIfAllHandedOut();
  idle_.wait(lock, [this] { return busy_ == 0; });
}

std::int32_t RowWorkers::BatchRows(double rowNanos) const {
  const std::int32_t left = end_ - next_;
  if (rowNanos < 0) return 1;  // the first batch of the pass measures the rows
  // A share of the rows left: the last rows go out one at a time to whichever thread is
  // free first.
  std::int32_t rows = left / (2 * computers_);
  // Every thread may have a batch in the ring.
  rows = std::min(rows, static_cast<std::int32_t>(rows_.size()) / computers_);
  rows = std::min(rows, kMostBatchRows);
  rows = static_cast<std::int32_t>(
      std::min(static_cast<double>(rows), kBatchNanos / std::max(rowNanos, 1.0)));
  return std::clamp(rows, 1, std::min(left, Room()));
}

void RowWorkers::WakeWorker(std::int32_t room) {
  const std::int32_t left = end_ - next_;
  if (sleepers_ > 0 && !wakePending_ && left > 0 &&
      Room() >= std::clamp(room, 1, left)) {
    wakePending_ = true;
    slotFree_.notify_one();
  }
}

void RowWorkers::EndIfAllHandedOut() {
  if (passes_ == Passes::One && next_ >= end_ && sleepers_ > 0) slotFree_.notify_all();
}

void RowWorkers::Work() {
  MakeThreadsArena();
  std::unique_lock lock(mutex_);
  // The loop below waits for the pass without letting go of the lock first.
  ++started_;
  waiting_.notify_one();
  std::uint64_t pass = 0;
  double rowNanos = -1;  // what this worker's last rows of the pass cost, each
  for (;;) {
    while (!cancelled_ && (next_ >= end_ || Room() <= 0)) {
      if (passes_ == Passes::One && pass_ > 0 && next_ >= end_) return;  // all handed out
      ++sleepers_;
      slotFree_.wait(lock);
      --sleepers_;
      // Whichever worker runs first takes the wake-up's rows (or finds none and sleeps).
      wakePending_ = false;
    }
    if (cancelled_) return;
    if (pass != pass_) {
      pass = pass_;
      rowNanos = -1;
    }
    const std::int32_t first = next_;
    const std::int32_t count = BatchRows(rowNanos);
    next_ += count;
    EndIfAllHandedOut();
    lastBatch_ = count;
    ++busy_;
    // Where room is left for another batch, a sleeping worker takes it.
    WakeWorker(count);
    const PassData data = Data();
    lock.unlock();
    bool faulted = false;
    double nanos = 0;
    const std::int32_t end = ComputeRows(data, first, count, faulted, nanos);
    if (end > first) rowNanos = nanos / (end - first);
    lock.lock();
    --busy_;
    Publish(first, end, faulted);
    if (busy_ == 0) idle_.notify_one();
  }
}

std::int32_t RowWorkers::ComputeRows(const PassData& pass, std::int32_t first,
                                     std::int32_t count, bool& faulted, double& nanos) {
  const auto start = std::chrono::steady_clock::now();
  std::int32_t index = first;
  // The end is read at every row: a fault in another batch, EndPass or the destructor
  // stops the batch between two rows.
  while (!faulted && index < first + count && index < end_.load(std::memory_order_relaxed)) {
    ComputedRow& row = rows_[Slot(index)];
    ComputeRow(*pass.request, *pass.columns, pass.plan->Row(index), row);
    faulted = row.Fault.has_value();
    ++index;
  }
  nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  return index;
}

void RowWorkers::Publish(std::int32_t first, std::int32_t end, bool faulted) {
  for (std::int32_t i = first; i < end; ++i) done_[Slot(i)] = 1;
  // The commit of the faulting row throws, so no later row is ever taken.
  if (faulted && end < end_) {
    end_ = end;
    EndIfAllHandedOut();
  }
  if (awaitedFirst_ >= 0 && AllDone(awaitedFirst_, awaitedLast_)) {
    awaitedFirst_ = -1;
    rowDone_.notify_one();
  }
}

bool RowWorkers::AllDone(std::int32_t first, std::int64_t last) const {
  const std::int32_t end = end_;
  for (std::int32_t i = first; i <= last && i < end; ++i) {
    if (!done_[Slot(i)]) return false;
  }
  return true;
}

const ComputedRow& RowWorkers::Take(std::int32_t index) {
  std::unique_lock lock(mutex_);
  while (!done_[Slot(index)]) {
    // While it computes, workers asleep on a full ring are left to Release to wake, once
    // a batch's worth of room is free.
    if (next_ < end_ && Room() > 0) {
      // One row at a time, so that the rows the workers finish meanwhile wait for their
      // commit no longer than a row.
      const std::int32_t first = next_++;
      EndIfAllHandedOut();
      const PassData data = Data();
      lock.unlock();
      bool faulted = false;
      double nanos = 0;
      const std::int32_t end = ComputeRows(data, first, 1, faulted, nanos);
      lock.lock();
      Publish(first, end, faulted);
      continue;
    }
    // Nothing is left to hand out, or the ring is full: the rows from `index` on are in
    // the workers' hands.
    const std::int64_t last =
        index + std::min(kRowsPerWake, static_cast<std::int64_t>(rows_.size())) - 1;
    while (!AllDone(index, last)) {
      awaitedFirst_ = index;
      awaitedLast_ = last;
      rowDone_.wait(lock);
    }
    awaitedFirst_ = -1;
  }
  return rows_[Slot(index)];
}

void RowWorkers::Release(std::int32_t index) {
  const std::lock_guard lock(mutex_);
  done_[Slot(index)] = 0;
  released_ = index + 1;
  // Most rows free their buffer while every worker is busy, and wake no one.
  WakeWorker(lastBatch_);
}

}  // namespace mandel
