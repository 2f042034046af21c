#include "row_workers.h"

#include <algorithm>

namespace mandel {
namespace {

// Rows a worker may run ahead of the commit, per worker: enough that a slow row at the
// head of the commit rarely stalls the others.
constexpr std::size_t kRowsAheadPerWorker = 16;

}  // namespace

RowWorkers::RowWorkers(const RenderRequest& request, const RowPlan& plan,
                       const ColumnCoords& columns, unsigned threads)
    : request_(request),
      plan_(plan),
      columns_(columns),
      rows_(std::max(threads, 1u) * kRowsAheadPerWorker),
      done_(rows_.size(), false),
      end_(plan.Count) {
  // Every buffer is grown to the width here, so that computing a row allocates nothing.
  for (ComputedRow& row : rows_) row.Counts.reserve(columns.X.size());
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

void RowWorkers::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    slotFree_.wait(lock, [this] {
      return cancelled_ || next_ >= end_ ||
             next_ - released_ < static_cast<std::int32_t>(rows_.size());
    });
    if (cancelled_ || next_ >= end_) return;
    const std::int32_t index = next_++;
    ComputedRow& row = rows_[Slot(index)];
    lock.unlock();
    ComputeRow(request_, columns_, plan_.Row(index), row);
    lock.lock();
    done_[Slot(index)] = true;
    if (row.Fault && index + 1 < end_) {
      // The commit of this row throws, so no later row is ever taken.
      end_ = index + 1;
      slotFree_.notify_all();
    }
    rowDone_.notify_one();
  }
}

const ComputedRow& RowWorkers::Take(std::int32_t index) {
  std::unique_lock lock(mutex_);
  rowDone_.wait(lock, [&] { return static_cast<bool>(done_[Slot(index)]); });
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
