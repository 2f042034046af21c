// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's IDAT chunks written as its rows come, in any order: each band of rows
// (idat_bands.h) is deflated on a thread of its own once all its rows are there, and
// written as soon as every band before it is; a band finished early waits for its place
// (band_store.h). Memory stays within a budget of bytes whatever the picture's size and
// the number of threads: the rows of bands not yet complete, the bands queued for
// deflating, the deflate threads' buffers and the bands that wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <vector>

#include "band_store.h"
#include "idat_bands.h"
#include "palette.h"
#include "picture_rows.h"
#include "safe_write.h"

struct StreamBudget {
  // Deflated bands waiting for their place, held in memory; the rest wait in a file.
  std::size_t waitingBytes = std::size_t{160} << 20;
  // The pixels of complete bands queued for deflating or being deflated, and the deflate
  // threads' buffers.
  std::size_t deflateBytes = std::size_t{96} << 20;
};

// Where the deflated bands go.
class BandSink {
 public:
  virtual ~BandSink() = default;
  // The file they go to, for messages and for the folder of bands that wait.
  virtual const std::string& Path() const = 0;
  // Whether bands must come in the file's order (0, 1, ...), all of them, each once;
  // else they come in any order.
  virtual bool InOrder() const = 0;
  // Writes band `index`; false when a write fails (errno tells). Called on one thread at a
  // time.
  virtual bool Write(std::int32_t index, const Band& band) = 0;
};

// The bands as a PNG's IDAT chunks, appended to `file`: the zlib header before the first,
// the Adler-32 of them all after the last.
class IdatChunks : public BandSink {
 public:
  IdatChunks(const BandLayout& layout, SafeFile& file) : layout_(layout), file_(file) {}
  const std::string& Path() const override { return file_.Path(); }
  bool InOrder() const override { return true; }
  bool Write(std::int32_t index, const Band& band) override;

 private:
  const BandLayout layout_;
  SafeFile& file_;
  uLong adler_ = 1;  // of every band written so far
};

class IdatStream : public PictureRows, public PixelRows {
 public:
  // The bands of a picture of `layout`, its colours' indices into `palette` where its
  // pixels are Indexed (it outlives the stream), into `sink` (which outlives it; nothing else is written to its
  // file until Finish returns): all of them, or those that `owned` marks (a sink that
  // takes bands in any order). `threads` deflate (1: on the calling thread, in PutRow and
  // Finish), fewer where the budget allows no more; the bytes are the same whatever their
  // number.
  IdatStream(const BandLayout& layout, const Palette* palette, unsigned threads,
             const StreamBudget& budget, BandSink& sink, std::vector<bool> owned = {});
  // Stops the threads (each finishes the band in its hands); a file left unfinished is
  // thrown away by its writer.
  ~IdatStream() override;
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  // Row `y` of the picture, its `width` colour values from the left, each a colour of the
  // palette, in a band the stream owns (std::logic_error for another). Rows come in any
  // order; a row given again is passed over (the render pass paints its axis row twice,
  // with the same colours). Called from one thread at a time.
  // Throws PictureFileError once a write has failed, std::logic_error for a colour outside
  // the palette, and what the deflating or the sink threw.
  void PutRow(std::int32_t y, std::span<const std::uint32_t> colours) override;
  // Rows y and `mirror` with the same colours (their pixel bytes formed once), as
  // PutRow(y), then PutRow(mirror).
  void PutRows(std::int32_t y, std::int32_t mirror, std::span<const std::uint32_t> colours) override;
  // Row `y`'s pixel bytes formed already (RowPixelBytes of them; std::invalid_argument for
  // another number), as PutRow.
  void PutPixelRow(std::int32_t y, std::span<const std::uint8_t> bytes) override;
  std::int32_t Width() const override { return layout_.width; }
  std::int32_t Height() const override { return layout_.height; }
  // The rows not given are white (0 for counts); returns once every band it owns is written. Throws as
  // PutRow.
  void Finish();

  std::uint64_t SpilledBytes() const;

 private:
  struct Job {
    std::int32_t band;
    std::vector<std::uint8_t> pixels;  // its rows' pixel bytes (PixelBytesOf)
  };
  // Where row y's pixel bytes go, nullptr for a row given already; then Placed(y) once
  // they are there.
  std::uint8_t* Place(std::int32_t y);
  void Placed(std::int32_t y);
  void Submit(std::int32_t band, std::vector<std::uint8_t> pixels);
  // A buffer for the pixel bytes of `band`, of its size, its contents left as they were.
  std::vector<std::uint8_t> BandBuffer(std::int32_t band);
  void Work();
  // Encodes a band and writes every band whose turn has come; called without the lock.
  void Encode(Job& job, BandEncoder& encoder);
  void ThrowIfFailed();  // with the lock held
  // sink_.Write without the lock: 0 or the errno of a failed write; an exception passed on
  // with the writer's role given up.
  int WriteToSink(std::int32_t index, const Band& band);
  void Stop();

  const BandLayout layout_;
  const Palette* const palette_;
  BandSink& sink_;
  std::vector<bool> owned_;      // per band
  std::int32_t ownedBands_ = 0;
  std::size_t inFlightBound_;

  // Only the thread of PutRow and Finish.
  std::vector<bool> given_;      // per row
  std::vector<bool> submitted_;  // per band
  struct Assembly {
    std::vector<std::uint8_t> pixels;
    std::int32_t rows = 0;
  };
  std::unordered_map<std::int32_t, Assembly> assembling_;  // bands partly given
  std::optional<BandEncoder> ownEncoder_;                  // for one thread

  std::mutex mutex_;
  std::condition_variable work_;     // the deflate threads wait here for a band
  std::condition_variable room_;     // PutRow waits here for room in the budget
  std::condition_variable written_;  // Finish waits here for the last band
  std::deque<Job> queue_;
  // Buffers of bands already deflated, for the next bands: fresh ones would come from the
  // system zeroed, page by page, on the thread that commits the pass's rows.
  std::vector<std::vector<std::uint8_t>> spare_;
  std::size_t inFlight_ = 0;  // bytes of pixels queued or being deflated
  BandStore waiting_;
  std::int32_t nextToWrite_ = 0;  // for a sink in order
  std::int32_t bandsWritten_ = 0;
  bool writing_ = false;  // a thread is writing bands
  int writeError_ = 0;
  std::exception_ptr failure_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};
