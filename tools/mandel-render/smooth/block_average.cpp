// SPDX-License-Identifier: GPL-3.0-or-later
#include "block_average.h"

#include <algorithm>
#include <stdexcept>

#include "linear_light.h"

namespace {

// Sample rows waiting for a thread, up to this many bytes (two rows a thread at the
// least): the threads share the cores with those of the pass, and a short queue would
// stop the pass whenever they wait for a turn.
constexpr std::size_t kQueueBytes = std::size_t{32} << 20;

}  // namespace

BlockAverage::BlockAverage(PixelRows& out, std::int32_t posterWidth, std::int32_t posterHeight,
                           std::int32_t n, PixelKind kind, std::function<bool(std::int32_t)> owned,
                           unsigned threads)
    : out_(out),
      posterWidth_(posterWidth),
      posterHeight_(posterHeight),
      n_(n),
      kind_(kind),
      owned_(std::move(owned)),
      given_(static_cast<std::size_t>(n) * static_cast<std::size_t>(posterHeight), false),
      emitted_(static_cast<std::size_t>(posterHeight), false) {
  if (n < 1 || n > 16) throw std::invalid_argument("from 1 to 16 samples a side");
  if (kind != PixelKind::Rgb8 && kind != PixelKind::Rgb16) throw std::invalid_argument("averages are RGB");
  if (threads <= 1) {
    blockSums_.resize(3 * static_cast<std::size_t>(posterWidth));
    return;
  }
  const unsigned averagers = std::clamp(threads / 4, 1u, 8u);
  const std::size_t rowBytes = sizeof(std::uint32_t) * static_cast<std::size_t>(Width());
  queueBound_ = std::max<std::size_t>(kQueueBytes / rowBytes, 2 * std::size_t{averagers});
  try {
    for (unsigned i = 0; i < averagers; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    Stop();  // the destructor does not run for a half-built object
    throw;
  }
}

BlockAverage::~BlockAverage() { Stop(); }

void BlockAverage::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void BlockAverage::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
}

bool BlockAverage::Wanted(std::int32_t sampleRow) {
  if (sampleRow < 0 || sampleRow >= Height()) throw std::invalid_argument("a sample row outside the picture");
  if (given_[static_cast<std::size_t>(sampleRow)]) return false;
  given_[static_cast<std::size_t>(sampleRow)] = true;
  return !owned_ || owned_(sampleRow / n_);
}

void BlockAverage::PutRow(std::int32_t y, std::span<const std::uint32_t> colours) { PutRows(y, y, colours); }

void BlockAverage::PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) {
  if (colours.size() != static_cast<std::size_t>(Width())) throw std::invalid_argument("a sample row of another width");
  Job job{{0, 0}, 0, {}};
  if (Wanted(y)) job.rows[job.count++] = y;
  if (mirror != y && Wanted(mirror)) job.rows[job.count++] = mirror;
  if (job.count == 0) return;
  if (threads_.empty()) {
    BlockSums(colours.data(), blockSums_);
    for (int i = 0; i < job.count; ++i) Add(job.rows[i], blockSums_);
    return;
  }
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return failure_ || queue_.size() < queueBound_; });
  ThrowIfFailed();
  if (!spareColours_.empty()) {
    job.colours = std::move(spareColours_.back());
    spareColours_.pop_back();
  }
  lock.unlock();
  // Copied without the lock: the pass reuses its row.
  job.colours.assign(colours.begin(), colours.end());
  lock.lock();
  queue_.push_back(std::move(job));
  lock.unlock();
  work_.notify_one();
}

void BlockAverage::Work() {
  std::vector<std::uint32_t> blockSums(3 * static_cast<std::size_t>(posterWidth_));
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
    if (stopped_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++busy_;
    lock.unlock();
    try {
      Average(job, blockSums);
    } catch (...) {
      const std::lock_guard failed(mutex_);
      if (!failure_) failure_ = std::current_exception();
    }
    lock.lock();
    spareColours_.push_back(std::move(job.colours));
    --busy_;
    room_.notify_one();
    idle_.notify_all();
  }
}

void BlockAverage::BlockSums(const std::uint32_t* sample, std::vector<std::uint32_t>& blockSums) const {
  // Most blocks are of one colour (the set, and the wide bands outside it): those are
  // found by comparing their samples and take the colour's values n times, decoded once a
  // run of such blocks. Any other block takes three loads from a table of 256 and three
  // sums a sample.
  std::uint32_t* sums = blockSums.data();
  std::uint32_t last = ~sample[0];  // no colour: the first block of one colour decodes
  std::uint32_t red = 0, green = 0, blue = 0;
  const auto n = static_cast<std::uint32_t>(n_);
  for (std::int32_t x = 0; x < posterWidth_; ++x, sample += n_) {
    const std::uint32_t first = sample[0];
    bool uniform = true;
    for (std::int32_t i = 1; i < n_; ++i) uniform &= sample[i] == first;
    std::uint32_t r = 0, g = 0, b = 0;
    if (uniform) {
      if (first != last) {
        last = first;
        red = mandel::LinearOf(static_cast<std::uint8_t>(first));
        green = mandel::LinearOf(static_cast<std::uint8_t>(first >> 8));
        blue = mandel::LinearOf(static_cast<std::uint8_t>(first >> 16));
      }
      r = n * red;
      g = n * green;
      b = n * blue;
    } else {
      for (std::int32_t i = 0; i < n_; ++i) {
        const std::uint32_t colour = sample[i];
        r += mandel::LinearOf(static_cast<std::uint8_t>(colour));
        g += mandel::LinearOf(static_cast<std::uint8_t>(colour >> 8));
        b += mandel::LinearOf(static_cast<std::uint8_t>(colour >> 16));
      }
    }
    sums[3 * static_cast<std::size_t>(x)] = r;
    sums[3 * static_cast<std::size_t>(x) + 1] = g;
    sums[3 * static_cast<std::size_t>(x) + 2] = b;
  }
}

void BlockAverage::Average(const Job& job, std::vector<std::uint32_t>& blockSums) {
  // Formed once for a row and its mirror row.
  BlockSums(job.colours.data(), blockSums);
  for (int i = 0; i < job.count; ++i) Add(job.rows[i], blockSums);
}

void BlockAverage::Add(std::int32_t sampleRow, const std::vector<std::uint32_t>& blockSums) {
  const std::int32_t posterRow = sampleRow / n_;
  Sums* sums = nullptr;
  {
    const std::lock_guard lock(summing_);
    const auto [place, fresh] = open_.try_emplace(posterRow);  // a node that stays put
    sums = &place->second;
    if (fresh) {
      if (!spareSums_.empty()) {
        sums->channels = std::move(spareSums_.back());
        spareSums_.pop_back();
      }
      sums->channels.assign(blockSums.size(), 0);
    }
  }
  bool complete = false;
  {
    const std::lock_guard lock(sums->lock);
    // At most 256 samples of at most 2^24 - 1: within 32 bits.
    for (std::size_t i = 0; i < blockSums.size(); ++i) sums->channels[i] += blockSums[i];
    complete = ++sums->rows == n_;
  }
  if (!complete) return;
  // Every sample row of the poster row is in: no other thread touches it again.
  Emit(posterRow, sums->channels);
  const std::lock_guard lock(summing_);
  spareSums_.push_back(std::move(sums->channels));
  open_.erase(posterRow);
}

void BlockAverage::Emit(std::int32_t posterRow, const std::vector<std::uint32_t>& channels) {
  const std::uint32_t samples = static_cast<std::uint32_t>(n_ * n_);
  const std::uint32_t half = samples / 2;
  std::vector<std::uint8_t> row(BytesPerPixel(kind_) * static_cast<std::size_t>(posterWidth_));
  if (kind_ == PixelKind::Rgb8) {
    for (std::size_t i = 0; i < channels.size(); ++i) {
      row[i] = mandel::Srgb8Of((channels[i] + half) / samples);
    }
  } else {
    // Most significant byte first.
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const std::uint16_t v = mandel::Srgb16Of((channels[i] + half) / samples);
      row[2 * i] = static_cast<std::uint8_t>(v >> 8);
      row[2 * i + 1] = static_cast<std::uint8_t>(v);
    }
  }
  const std::lock_guard lock(emitting_);
  emitted_[static_cast<std::size_t>(posterRow)] = true;
  out_.PutPixelRow(posterRow, row);
}

void BlockAverage::Finish() {
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return failure_ || (queue_.empty() && busy_ == 0); });
    ThrowIfFailed();
  }
  const std::uint32_t white = mandel::LinearOf(255);
  for (auto& [posterRow, sums] : open_) {
    const auto missing = static_cast<std::uint32_t>(n_ - sums.rows) * static_cast<std::uint32_t>(n_);
    for (std::uint32_t& channel : sums.channels) channel += missing * white;
    Emit(posterRow, sums.channels);
  }
  open_.clear();
  const std::vector<std::uint32_t> whiteSums(3 * static_cast<std::size_t>(posterWidth_),
                                             static_cast<std::uint32_t>(n_ * n_) * white);
  for (std::int32_t y = 0; y < posterHeight_; ++y) {
    if (!emitted_[static_cast<std::size_t>(y)] && (!owned_ || owned_(y))) Emit(y, whiteSums);
  }
}
