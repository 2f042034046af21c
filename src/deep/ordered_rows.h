// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of a deep pass computed on worker threads and taken in order, for a commit on one
// thread. A deep row costs milliseconds to seconds, so a worker takes one row at a time
// from a shared counter into a ring of row buffers; at most `ahead` rows wait uncommitted,
// so memory stays bounded however tall the picture. The committer waits for each row in
// turn. Destruction cancels: the workers stop at the next pixel (the compute function
// reads the flag) and are joined, so no thread outlives the object.
#pragma once

#include <flint/flint.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mandel::deep {

template <typename Row>
class OrderedRows {
 public:
  using Compute = std::function<void(std::int32_t index, Row& out, const std::atomic<bool>& cancelled)>;

  // Rows 0..count-1 by `compute`, on `threads` threads (1: computed by Take itself).
  OrderedRows(unsigned threads, std::int32_t count, Compute compute)
      : count_(count), compute_(std::move(compute)) {
    const unsigned workers = threads > 1 ? threads : 0;
    slots_.resize(workers > 0 ? std::max<std::size_t>(4 * workers, 8) : 1);
    ready_.assign(slots_.size(), 0);
    for (unsigned t = 0; t < workers; ++t) threads_.emplace_back([this] { Work(); });
  }
  ~OrderedRows() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    roomFree_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  OrderedRows(const OrderedRows&) = delete;
  OrderedRows& operator=(const OrderedRows&) = delete;

  // Row `index` (taken in the order 0, 1, ...), once computed. Rethrows what its
  // computation threw.
  Row& Take(std::int32_t index) {
    Row& slot = slots_[Slot(index)];
    if (threads_.empty()) {
      compute_(index, slot, cancelled_);
      return slot;
    }
    std::unique_lock lock(mutex_);
    rowReady_.wait(lock, [&] { return ready_[Slot(index)] != 0; });
    if (error_) std::rethrow_exception(error_);
    return slot;
  }
  // The taken row is committed: its buffer may take another.
  void Release(std::int32_t index) {
    if (threads_.empty()) return;
    {
      std::lock_guard lock(mutex_);
      ready_[Slot(index)] = 0;
      released_ = index + 1;
    }
    roomFree_.notify_all();
  }

 private:
  std::size_t Slot(std::int32_t index) const { return static_cast<std::size_t>(index) % slots_.size(); }

  void Work() {
    // FLINT keeps caches per thread (its integers', Arb's constants, MPFR's): a worker
    // frees its own as it ends, or they are lost with the thread.
    struct ThreadCaches {
      ~ThreadCaches() { flint_cleanup(); }
    } caches;
    for (;;) {
      std::int32_t index;
      {
        std::unique_lock lock(mutex_);
        roomFree_.wait(lock, [&] {
          return cancelled_ || next_ >= count_ ||
                 next_ < released_ + static_cast<std::int32_t>(slots_.size());
        });
        if (cancelled_ || next_ >= count_) return;
        index = next_++;
      }
      try {
        compute_(index, slots_[Slot(index)], cancelled_);
      } catch (...) {
        std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        ready_[Slot(index)] = 1;
      }
      rowReady_.notify_all();
    }
  }

  const std::int32_t count_;
  const Compute compute_;
  std::vector<Row> slots_;
  std::vector<char> ready_;  // per slot, under the lock
  std::mutex mutex_;
  std::condition_variable rowReady_, roomFree_;
  std::int32_t next_ = 0, released_ = 0;
  std::atomic<bool> cancelled_ = false;
  std::exception_ptr error_;
  std::vector<std::thread> threads_;
};

}  // namespace mandel::deep
