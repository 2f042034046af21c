// SPDX-License-Identifier: GPL-3.0-or-later
#include "idat_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// With the Up filter, RGB rows at level 4 give smaller files than libpng's default (level
// 6 with a filter chosen per row) on these pictures, at a third of its time. Palette
// indices, a third of those bytes, give files about 40% smaller than that even at level 3,
// whose quicker matching (no lazy search) keeps the write of a large poster of the default
// view within a third of its pass (about 0.27x at 6000 x 6000 on two cores).
constexpr int kRgbLevel = 4;
constexpr int kIndexLevel = 3;
// Large enough that the flush at each band's end costs nothing measurable, small enough
// that a poster of a few thousand rows has bands for every core.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr std::size_t kWindowBytes = 32768;  // deflate's window: the most a dictionary gives

struct Band {
  std::vector<std::uint8_t> bytes;  // its part of the deflate stream
  uLong adler = 0;                  // the Adler-32 of its rows' data
  std::size_t length = 0;           // the size of that data
};

struct Layout {
  const Palette* palette;  // the pixels' indices into it; nullptr: RGB
  int level;               // zlib's compression level
  std::size_t rowBytes;    // a filtered row: the filter byte and the pixels' bytes
  std::int32_t bandRows;
  std::int32_t bands;
};

Layout LayoutOf(const mandel::ImageSurface& image, const Palette* palette) {
  Layout layout{};
  layout.palette = palette;
  layout.level = palette ? kIndexLevel : kRgbLevel;
  const std::size_t pixelBytes = palette ? 1 : 3;
  layout.rowBytes = 1 + pixelBytes * static_cast<std::size_t>(image.Width());
  layout.bandRows = static_cast<std::int32_t>(std::max<std::size_t>(1, kBandBytes / layout.rowBytes));
  layout.bands = (image.Height() + layout.bandRows - 1) / layout.bandRows;
  return layout;
}

// Row y's palette indices, each looked up once a run of one colour.
void IndexRow(const mandel::ImageSurface& image, const Palette& palette, std::int32_t y,
              std::uint8_t* out) {
  const std::span<const std::uint32_t> row = image.Row(y);
  std::uint32_t last = 0;
  std::uint8_t index = 0;
  for (std::size_t x = 0; x < row.size(); ++x) {
    if (x == 0 || row[x] != last) {
      last = row[x];
      index = palette.IndexOf(last);
    }
    out[x] = index;
  }
}

// Row y with the Up filter: each byte less the byte above it, modulo 256 (the row above the
// first is zeros). For indices, `above` holds row y - 1's indices and becomes row y's.
void FilterRow(const mandel::ImageSurface& image, const Layout& layout, std::int32_t y,
               std::vector<std::uint8_t>& above, std::uint8_t* out) {
  out[0] = 2;
  if (layout.palette) {
    const std::size_t width = layout.rowBytes - 1;
    if (y == 0) {
      above.assign(width, 0);
    } else if (above.size() != width) {
      above.resize(width);
      IndexRow(image, *layout.palette, y - 1, above.data());
    }
    IndexRow(image, *layout.palette, y, out + 1);
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t index = out[1 + x];
      out[1 + x] = static_cast<std::uint8_t>(index - above[x]);
      above[x] = index;
    }
    return;
  }
  const std::span<const std::uint32_t> row = image.Row(y);
  const std::span<const std::uint32_t> up = y > 0 ? image.Row(y - 1) : row;
  std::uint8_t* rgb = out + 1;
  for (std::size_t x = 0; x < row.size(); ++x, rgb += 3) {
    const std::uint32_t colour = row[x];
    const std::uint32_t upColour = y > 0 ? up[x] : 0;
    for (int channel = 0; channel < 3; ++channel) {
      rgb[channel] = static_cast<std::uint8_t>((colour >> (8 * channel)) - (upColour >> (8 * channel)));
    }
  }
}

struct Deflater {
  explicit Deflater(int level) {
    // Raw deflate (negative window bits): the zlib header and checksum are written once
    // for the whole stream.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("zlib: deflateInit2 failed");
    }
  }
  ~Deflater() { deflateEnd(&stream); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  z_stream stream{};
};

// The buffers of one thread, kept from band to band: fresh ones of a megabyte each would
// come from the system every time, zeroed, and cost more than filtering the rows.
struct Scratch {
  std::vector<std::uint8_t> rows;    // the filtered rows of the band and those before it
  std::vector<std::uint8_t> output;  // room for the band's deflated bytes
  std::vector<std::uint8_t> above;   // the indices of the row above the one being filtered
};

Band DeflateBand(const mandel::ImageSurface& image, const Layout& layout, std::int32_t index,
                 Scratch& scratch) {
  const std::int32_t first = index * layout.bandRows;
  const std::int32_t end = std::min(first + layout.bandRows, image.Height());
  // The rows before the band that fill the dictionary.
  const std::int32_t primeRows = std::min<std::int32_t>(
      first, static_cast<std::int32_t>((kWindowBytes + layout.rowBytes - 1) / layout.rowBytes));
  std::vector<std::uint8_t>& rows = scratch.rows;
  rows.resize(static_cast<std::size_t>(end - first + primeRows) * layout.rowBytes);
  scratch.above.clear();
  for (std::int32_t y = first - primeRows; y < end; ++y) {
    FilterRow(image, layout, y, scratch.above,
              rows.data() + static_cast<std::size_t>(y - first + primeRows) * layout.rowBytes);
  }
  const std::size_t primeBytes = static_cast<std::size_t>(primeRows) * layout.rowBytes;
  const std::size_t dictionaryBytes = std::min(primeBytes, kWindowBytes);

  Band band;
  band.length = rows.size() - primeBytes;
  const Bytef* input = rows.data() + primeBytes;
  band.adler = adler32(adler32(0, nullptr, 0), input, static_cast<uInt>(band.length));

  Deflater deflater(layout.level);
  z_stream& z = deflater.stream;
  if (dictionaryBytes > 0 &&
      deflateSetDictionary(&z, input - dictionaryBytes, static_cast<uInt>(dictionaryBytes)) != Z_OK) {
    throw std::runtime_error("zlib: deflateSetDictionary failed");
  }
  const bool last = end == image.Height();
  // The last band ends the stream; the others end at a byte boundary with an empty stored
  // block, so that the next band's blocks can follow.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  std::vector<std::uint8_t>& output = scratch.output;
  output.resize(std::max<std::size_t>(output.size(), deflateBound(&z, band.length) + 16));
  z.next_in = const_cast<Bytef*>(input);
  z.avail_in = static_cast<uInt>(band.length);
  for (;;) {
    z.next_out = output.data() + z.total_out;
    z.avail_out = static_cast<uInt>(output.size() - z.total_out);
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("zlib: deflate failed");
    const bool done = last ? status == Z_STREAM_END : z.avail_out > 0;
    if (done) break;
    output.resize(output.size() * 2);
  }
  band.bytes.assign(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(z.total_out));
  return band;
}

// The two bytes before the deflate data: a 32 KiB window, the level's class, and the
// check bits that make the pair a multiple of 31.
std::array<std::uint8_t, 2> ZlibHeader(int level) {
  const unsigned method = 0x78;
  const unsigned levelClass = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned flags = levelClass << 6;
  flags += 31 - (method * 256 + flags) % 31;
  return {static_cast<std::uint8_t>(method), static_cast<std::uint8_t>(flags)};
}

// Bands computed on worker threads and handed over in order: a worker takes the next band
// while fewer than `ahead` wait to be handed over.
class BandWorkers {
 public:
  BandWorkers(const mandel::ImageSurface& image, const Layout& layout, unsigned threads)
      : image_(image), layout_(layout), ahead_(2 * threads), slots_(ahead_) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~BandWorkers() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Band `index`, once computed; bands are taken in the order 0, 1, ...
  Band Take(std::int32_t index) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[Place(index)];
    changed_.wait(lock, [&] { return slot.ready || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    Band band = std::move(slot.band);
    slot.ready = false;
    taken_ = index + 1;
    changed_.notify_all();
    return band;
  }

 private:
  struct Slot {
    Band band;
    bool ready = false;
  };

  std::size_t Place(std::int32_t index) const { return static_cast<std::size_t>(index) % ahead_; }

  void Work() {
    Scratch scratch;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] {
        return stopped_ || next_ >= layout_.bands || next_ < taken_ + static_cast<std::int32_t>(ahead_);
      });
      if (stopped_ || next_ >= layout_.bands) return;
      const std::int32_t index = next_++;
      lock.unlock();
      try {
        Band band = DeflateBand(image_, layout_, index, scratch);
        lock.lock();
        slots_[Place(index)] = {std::move(band), true};
      } catch (...) {
        lock.lock();
        if (!failure_) failure_ = std::current_exception();
      }
      changed_.notify_all();
    }
  }

  const mandel::ImageSurface& image_;
  const Layout& layout_;
  const std::size_t ahead_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;  // band i lives in slots_[i % ahead_]
  std::int32_t next_ = 0;    // the next band to hand out
  std::int32_t taken_ = 0;   // bands before this one are taken
  bool stopped_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

}  // namespace

bool DeflateRows(const mandel::ImageSurface& image, const Palette* palette, unsigned threads,
                 const std::function<bool(std::span<const std::uint8_t>)>& emit) {
  const Layout layout = LayoutOf(image, palette);
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<unsigned>(threads, static_cast<unsigned>(layout.bands));

  std::optional<BandWorkers> workers;
  if (threads > 1) workers.emplace(image, layout, threads);
  Scratch scratch;
  uLong adler = adler32(0, nullptr, 0);
  for (std::int32_t index = 0; index < layout.bands; ++index) {
    Band band = workers ? workers->Take(index) : DeflateBand(image, layout, index, scratch);
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
    if (index == 0) {
      const std::array<std::uint8_t, 2> header = ZlibHeader(layout.level);
      band.bytes.insert(band.bytes.begin(), header.begin(), header.end());
    }
    if (index + 1 == layout.bands) {
      for (int shift = 24; shift >= 0; shift -= 8) band.bytes.push_back(static_cast<std::uint8_t>(adler >> shift));
    }
    if (!emit(band.bytes)) return false;
  }
  return true;
}
