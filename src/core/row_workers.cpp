// SPDX-License-Identifier: GPL-3.0-or-later
#include "row_workers.h"

#include <algorithm>

namespace mandel {
namespace {

// Rows a worker may run ahead of the commit, per worker: enough that a slow row at the
// head of the commit rarely stalls the others.
constexpr std::size_t kRowsAheadPerWorker = 16;

// Rows the committer waits for at once when it has to wait: waking it for every row costs
// more (a sleep and a wake-up of the thread) than committing the row. They must fit in the
// ring ahead of the commit.
constexpr std::int64_t kRowsPerWake = 8;
static_assert(kRowsPerWake <= kRowsAheadPerWorker);

}  // namespace

RowWorkers::RowWorkers(unsigned threads)
    : rows_(std::max(threads, 1u) * kRowsAheadPerWorker), done_(rows_.size(), false) {
  try {
    for (unsigned i = 0; i < std::max(threads, 1u); ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    Stop();  // the destructor does not run for a half-built object
    throw;
  }
}

RowWorkers::~RowWorkers() { Stop(); }

void RowWorkers::Stop() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  slotFree_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void RowWorkers::BeginPass(const RenderRequest& request, const RowPlan& plan,
                           const ColumnCoords& columns) {
  {
    const std::lock_guard lock(mutex_);
    request_ = &request;
    plan_ = &plan;
    columns_ = &columns;
    // Every buffer is grown to the width here, so that computing a row allocates nothing.
    for (ComputedRow& row : rows_) row.Counts.reserve(columns.X.size());
    std::fill(done_.begin(), done_.end(), false);
    next_ = 0;
    released_ = 0;
    end_ = plan.Count;
  }
  slotFree_.notify_all();
}

void RowWorkers::EndPass() noexcept {
  std::unique_lock lock(mutex_);
  end_ = next_;
  idle_.wait(lock, [this] { return busy_ == 0; });
}

void RowWorkers::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    slotFree_.wait(lock, [this] {
      return cancelled_ ||
             (next_ < end_ && next_ - released_ < static_cast<std::int32_t>(rows_.size()));
    });
    if (cancelled_) return;
    const std::int32_t index = next_++;
    ComputedRow& row = rows_[Slot(index)];
    const RenderRequest& request = *request_;
    const ColumnCoords& columns = *columns_;
    const std::int32_t planRow = plan_->Row(index);
    ++busy_;
    lock.unlock();
    ComputeRow(request, columns, planRow, row);
    lock.lock();
    --busy_;
    done_[Slot(index)] = true;
    if (row.Fault && index + 1 < end_) {
      // The commit of this row throws, so no later row is ever taken.
      end_ = index + 1;
      slotFree_.notify_all();
    }
    if (awaitedFirst_ >= 0 && AllDone(awaitedFirst_, awaitedLast_)) rowDone_.notify_one();
    if (busy_ == 0) idle_.notify_one();
  }
}

bool RowWorkers::AllDone(std::int32_t first, std::int64_t last) const {
  for (std::int32_t i = first; i <= last && i < end_; ++i) {
    if (!done_[Slot(i)]) return false;
  }
  return true;
}

const ComputedRow& RowWorkers::Take(std::int32_t index) {
  std::unique_lock lock(mutex_);
  if (!done_[Slot(index)]) {
    // The rows from `index` on are the ones the workers hand out next (or already have).
    awaitedFirst_ = index;
    awaitedLast_ = index + kRowsPerWake - 1;
    rowDone_.wait(lock, [this] { return AllDone(awaitedFirst_, awaitedLast_); });
    awaitedFirst_ = -1;
  }
  return rows_[Slot(index)];
}

void RowWorkers::Release(std::int32_t index) {
  {
    const std::lock_guard lock(mutex_);
    done_[Slot(index)] = false;
    released_ = index + 1;
  }
  slotFree_.notify_one();
}

}  // namespace mandel
