// SPDX-License-Identifier: GPL-3.0-or-later
#include "idat_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "fractal.h"
#include "png_write.h"

namespace {

// The folder part of a path, for the file of waiting bands: "/a/b.png" gives "/a", "b.png" gives
// ".", and "/b.png" gives "/", since cutting at slash 0 would leave an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool IdatChunks::Write(std::int32_t index, const Band& band) {
  // Combining depends on order: adler_ covers bands 0 to index - 1, and this band's data must
  // follow directly after. That is why InOrder() is true for this sink. The initial 1 is the
  // Adler-32 of no data.
  adler_ = adler32_combine(adler_, band.adler, static_cast<z_off_t>(band.length));
  const std::array<std::uint8_t, 2> header = ZlibHeader(layout_.level);
  return WriteIdat(file_.File(), band.bytes,
                   index == 0 ? std::span<const std::uint8_t>(header) : std::span<const std::uint8_t>(),
                   index + 1 == layout_.bands, adler_);
}

IdatStream::IdatStream(const BandLayout& layout, const Palette* palette, unsigned threads,
                       const StreamBudget& budget, BandSink& sink, std::vector<bool> owned)
    : layout_(layout),
      palette_(palette),
      sink_(sink),
      owned_(owned.empty() ? std::vector<bool>(static_cast<std::size_t>(layout.bands), true) : std::move(owned)),
      given_(static_cast<std::size_t>(layout.height), false),
      submitted_(static_cast<std::size_t>(layout.bands), false),
      waiting_(budget.waitingBytes, FolderOf(sink.Path()), sink.Path()) {
  ownedBands_ = static_cast<std::int32_t>(std::count(owned_.begin(), owned_.end(), true));
  // Half the budget for the deflate threads' buffers, half for the bands they are given.
  const std::size_t scratch = BandEncoder::ScratchBytes(layout);
  // Example: a deflateBytes of 96 MiB leaves 48 MiB for encoders; at 2 MiB of scratch each, 24
  // fit. At least one is allowed even where its scratch exceeds the half, and more threads than
  // bands would have nothing to do.
  const std::size_t fit = std::max<std::size_t>(1, budget.deflateBytes / 2 / scratch);
  const auto deflaters = static_cast<unsigned>(std::min<std::size_t>(
      {std::max(threads, 1u), fit, static_cast<std::size_t>(layout.bands)}));
  inFlightBound_ = budget.deflateBytes / 2;
  if (deflaters <= 1) {
    // With one deflater no thread is started: Submit encodes on the caller's thread with this
    // encoder, whose presence selects that path.
    ownEncoder_.emplace(layout_);
    return;
  }
  try {
    for (unsigned i = 0; i < deflaters; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    Stop();  // the destructor does not run for a half-built object
    throw;
  }
}

IdatStream::~IdatStream() { Stop(); }

// Setting stopped_ under the lock keeps a thread from missing the wake-up between testing its
// condition and going to sleep. Bands still queued are dropped, since Work tests stopped_ before
// it takes a job.
void IdatStream::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  work_.notify_all();
  written_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

// Neither error is ever cleared, so every later call that comes through here throws again. An
// exception goes before a failed write.
void IdatStream::ThrowIfFailed() {
  if (failure_) std::rethrow_exception(failure_);
  if (writeError_ != 0) FailToWrite(sink_.Path(), writeError_);
}

std::uint8_t* IdatStream::Place(std::int32_t y) {
  if (given_[static_cast<std::size_t>(y)]) return nullptr;
  given_[static_cast<std::size_t>(y)] = true;
  const std::int32_t band = layout_.Band(y);
  if (!owned_[static_cast<std::size_t>(band)]) throw std::logic_error("a row of a band the stream does not own");
  // The pointer returned stays good while other bands are added to the map: a rehash moves neither
  // the elements nor the vectors' storage. PutRows relies on this when it holds places in two
  // bands.
  Assembly& assembly = assembling_[band];
  if (assembly.pixels.empty()) assembly.pixels = BandBuffer(band);
  return assembly.pixels.data() + static_cast<std::size_t>(y - layout_.FirstRow(band)) * layout_.RowPixelBytes();
}

void IdatStream::Placed(std::int32_t y) {
  const std::int32_t band = layout_.Band(y);
  Assembly& assembly = assembling_[band];
  // Rows are counted here, not in Place, so a band is complete only once the bytes of all its rows
  // are there. The entry is erased before Submit, which may block or throw.
  if (++assembly.rows < layout_.Rows(band)) return;
  std::vector<std::uint8_t> complete = std::move(assembly.pixels);
  assembling_.erase(band);
  Submit(band, std::move(complete));
}

void IdatStream::PutRow(std::int32_t y, std::span<const std::uint32_t> colours) {
  PutRows(y, y, colours);
}

void IdatStream::PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) {
  // The pixel bytes are formed here, on the thread that commits the pass's rows, rather
  // than by the deflate threads: a quarter of the bytes of the colours (for palette
  // indices) to keep and to bring into memory.
  std::uint8_t* first = Place(y);
  // A row on the axis is its own mirror and takes one place. Either pointer may be null for a row
  // given before; the other row is then still formed.
  std::uint8_t* second = mirror != y ? Place(mirror) : nullptr;
  if (first) PixelBytesOf(colours, layout_.kind, palette_, first);
  if (second && first) {
    std::memcpy(second, first, layout_.RowPixelBytes());
  } else if (second) {
    PixelBytesOf(colours, layout_.kind, palette_, second);
  }
  // Only now, since a complete band's buffer moves on.
  if (first) Placed(y);
  if (second) Placed(mirror);
}

void IdatStream::PutPixelRow(std::int32_t y, std::span<const std::uint8_t> bytes) {
  if (bytes.size() != layout_.RowPixelBytes()) throw std::invalid_argument("a row of pixel bytes of another length");
  if (std::uint8_t* place = Place(y)) {
    std::memcpy(place, bytes.data(), bytes.size());
    Placed(y);
  }
}

std::vector<std::uint8_t> IdatStream::BandBuffer(std::int32_t band) {
  const std::size_t size = static_cast<std::size_t>(layout_.Rows(band)) * layout_.RowPixelBytes();
  std::vector<std::uint8_t> buffer;
  {
    const std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Room for the longest band, so that a buffer once grown never has to grow again.
  buffer.reserve(static_cast<std::size_t>(layout_.bandRows) * layout_.RowPixelBytes());
  // A reused buffer still holds another band's pixels, so each row must be written before the band
  // is submitted: by the Put methods, or by whiten in Finish.
  buffer.resize(size);
  return buffer;
}

void IdatStream::Submit(std::int32_t band, std::vector<std::uint8_t> pixels) {
  submitted_[static_cast<std::size_t>(band)] = true;
  Job job{band, std::move(pixels)};
  if (ownEncoder_) {
    {
      // The lock is held only for the check, because Encode locks the same mutex itself.
      const std::lock_guard lock(mutex_);
      ThrowIfFailed();
    }
    Encode(job, *ownEncoder_);
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(job.pixels));
    ThrowIfFailed();
    return;
  }
  const std::size_t bytes = job.pixels.size();
  std::unique_lock lock(mutex_);
  // Example: with a bound of 48 MiB and 40 MiB in flight, a band of 10 MiB waits. With nothing in
  // flight any band is let in, or one larger than the bound would wait for ever. An error also
  // ends the wait, so that it can be thrown.
  room_.wait(lock, [&] {
    return failure_ || writeError_ != 0 || inFlight_ == 0 || inFlight_ + bytes <= inFlightBound_;
  });
  ThrowIfFailed();
  inFlight_ += bytes;
  queue_.push_back(std::move(job));
  lock.unlock();
  work_.notify_one();
}

void IdatStream::Work() {
  std::optional<BandEncoder> encoder;
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
    if (stopped_) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    const std::size_t bytes = job.pixels.size();
    lock.unlock();
    try {
      // Formed inside the try, so that running out of memory here becomes failure_ for the
      // caller's thread instead of ending the process.
      if (!encoder) encoder.emplace(layout_);
      Encode(job, *encoder);
    } catch (...) {
      const std::lock_guard failed(mutex_);
      // Only the first failure is kept. The thread goes on to return the buffer and lower
      // inFlight_, so that a waiting Submit can proceed.
      if (!failure_) failure_ = std::current_exception();
      written_.notify_all();
    }
    lock.lock();
    spare_.push_back(std::move(job.pixels));
    inFlight_ -= bytes;
    room_.notify_one();
  }
}

int IdatStream::WriteToSink(std::int32_t index, const Band& band) {
  try {
    // A stale errno must not be taken for this write's; a failure that sets none is reported as
    // EIO, since 0 means success.
    errno = 0;
    return sink_.Write(index, band) ? 0 : (errno != 0 ? errno : EIO);
  } catch (...) {
    // The writer's role given up, so that no thread waits for it.
    const std::lock_guard lock(mutex_);
    writing_ = false;
    if (!failure_) failure_ = std::current_exception();
    written_.notify_all();
    room_.notify_all();
    throw;
  }
}

void IdatStream::Encode(Job& job, BandEncoder& encoder) {
  Band band;
  encoder.Encode(job.band, job.pixels, band);
  std::unique_lock lock(mutex_);
  if (!sink_.InOrder()) {
    // One write at a time, in the order the bands are done.
    written_.wait(lock, [this] { return !writing_ || failure_ || stopped_; });
    if (failure_ || stopped_) return;
    writing_ = true;
    lock.unlock();
    const int error = WriteToSink(job.band, band);
    lock.lock();
    if (error != 0) writeError_ = error;
    ++bandsWritten_;
    writing_ = false;
    written_.notify_all();
    room_.notify_all();
    return;
  }
  // The band whose turn it is goes straight to the file, never through the waiting file.
  waiting_.Put(job.band, std::move(band), job.band == nextToWrite_);
  // Another thread is the writer and will find this band: it tests Has under the lock after each
  // write, before it gives up the role. Example: bands 1 and 2 finish first and are left waiting;
  // the thread that brings band 0 then writes 0, 1 and 2.
  if (writing_) return;
  writing_ = true;
  while (writeError_ == 0 && waiting_.Has(nextToWrite_)) {
    Band next;
    try {
      next = waiting_.Take(nextToWrite_);
    } catch (...) {
      // The lock is still held here. The role is given up before the exception leaves, or no other
      // thread could write again.
      writing_ = false;
      throw;
    }
    // Unlocked during the write, so that others can deliver bands and take jobs meanwhile.
    // nextToWrite_ stays put, as only the thread holding the writer's role advances it.
    lock.unlock();
    const int error = WriteToSink(nextToWrite_, next);
    lock.lock();
    if (error != 0) writeError_ = error;
    ++nextToWrite_;
    ++bandsWritten_;
  }
  writing_ = false;
  written_.notify_all();
  room_.notify_all();
}

void IdatStream::Finish() {
  // A pass that stopped at a fault: the rows it never painted are white, or counts of 0.
  const std::vector<std::uint8_t> white = UnpaintedRow(layout_, palette_);
  const auto whiten = [&](std::int32_t band, std::vector<std::uint8_t>& pixels) {
    for (std::int32_t r = 0; r < layout_.Rows(band); ++r) {
      if (given_[static_cast<std::size_t>(layout_.FirstRow(band) + r)]) continue;
      std::copy(white.begin(), white.end(),
                pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(r) * white.size()));
    }
  };
  std::vector<std::int32_t> partial;
  // The bands are listed first, because the loop below erases entries from the map it would
  // otherwise be walking.
  for (const auto& entry : assembling_) partial.push_back(entry.first);
  for (const std::int32_t band : partial) {
    std::vector<std::uint8_t> pixels = std::move(assembling_[band].pixels);
    assembling_.erase(band);
    whiten(band, pixels);
    Submit(band, std::move(pixels));
  }
  for (std::int32_t band = 0; band < layout_.bands; ++band) {
    // What is left are owned bands without a single row; whiten fills them whole.
    if (submitted_[static_cast<std::size_t>(band)] || !owned_[static_cast<std::size_t>(band)]) continue;
    std::vector<std::uint8_t> pixels = BandBuffer(band);
    whiten(band, pixels);
    Submit(band, std::move(pixels));
  }
  std::unique_lock lock(mutex_);
  written_.wait(lock, [this] {
    // Waiting for writing_ to clear as well means that no thread is still using the sink when the
    // caller goes on to write to the file itself.
    return (bandsWritten_ == ownedBands_ && !writing_) || failure_ || writeError_ != 0;
  });
  ThrowIfFailed();
}

std::uint64_t IdatStream::SpilledBytes() const { return waiting_.SpilledBytes(); }
