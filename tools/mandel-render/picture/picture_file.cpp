// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "png_write.h"
#include "worker_count.h"

namespace {

// The bytes of `from` after its first `start`, appended to `to`: by the kernel, without
// passing through this process (a file system that shares blocks may not even copy them),
// or else read and written.
bool CopyRest(std::FILE* from, long start, std::FILE* to) {
  // The copy works on the descriptors, beneath stdio: bytes still in the buffer of `from` would be
  // missed, and those of `to` would land after the copied ones.
  if (std::fflush(from) != 0 || std::fflush(to) != 0) return false;
  loff_t at = start;
  for (;;) {
    // Reads at `at`, which the kernel advances, and writes at the descriptor's own position in
    // `to`. A call may copy less than the 1 GiB asked for, so it is repeated until it returns 0 at
    // the end of the file.
    const ssize_t n = copy_file_range(fileno(from), &at, fileno(to), nullptr, std::size_t{1} << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These errors mean that the kernel or the file systems cannot copy this way, so the loop
    // below takes over, starting from `at` and keeping what was already copied. Any other error is
    // final.
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) return false;
    break;
  }
  // Where stdio's idea of the position would lag behind the copy's, it is set again.
  if (std::fseek(to, 0, SEEK_END) != 0) return false;
  std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = pread(fileno(from), buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), to) != static_cast<std::size_t>(n)) {
      return false;
    }
    at += n;
  }
}

}  // namespace

// `extension` must be in lower case, as only the path's letters are lowered: ".png" matches
// "Map.PNG". The cast is needed because tolower is undefined for negative char values.
bool HasExtension(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  path.remove_prefix(path.size() - extension.size());
  return std::equal(extension.begin(), extension.end(), path.begin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

std::optional<PictureFormat> FormatOfFile(std::string_view path) {
  if (HasExtension(path, ".png")) return PictureFormat::Png;
  if (HasExtension(path, ".ppm")) return PictureFormat::Ppm;
  return std::nullopt;
}

PictureWriter::PictureWriter(const std::string& path, PictureFormat format,
                             const PosterView& view, unsigned threads, const StreamBudget& budget)
    : path_(path),
      format_(format),
      view_(view),
      width_(view.request.Area.Width + 1),
      height_(view.request.Area.Height + 1) {
  // Formatted first: a view that cannot be written leaves no file behind.
  const std::string text = FormatViewChunk(view);
  shape_ = ShapeOf(view);
  if (format == PictureFormat::Ppm) {
    // Both limits are tested before file_ is opened, so a refused picture creates no file.
    if (width_ > kMaxPpmAreaSide + 1 || height_ > kMaxPpmAreaSide + 1) {
      throw PictureFileError(path + ": a PPM picture has at most " +
                             std::to_string(kMaxPpmAreaSide + 1) + " pixels a side; write a PNG");
    }
    if (view.counts) throw PictureFileError(path + ": escape counts are written as a PNG");
    // A PPM has no palette; 16-bit values come most significant byte first, as in a PNG.
    shape_.kind = view.bitDepth == 16 ? PixelKind::Rgb16 : PixelKind::Rgb8;
    shape_.palette.reset();
    file_.emplace(path);
    if (std::fprintf(file_->File(), "P6\n%d %d\n%d\n", width_, height_, view.bitDepth == 16 ? 65535 : 255) < 0 ||
        std::fflush(file_->File()) != 0) {
      file_->Fail(errno);
    }
    // The offset of row 0, which PutPpmRow counts from: "P6\n800 600\n255\n" gives 15. The header
    // was flushed above because the rows go to the descriptor, past stdio's buffer.
    headBytes_ = std::ftell(file_->File());
    ppmGiven_.assign(static_cast<std::size_t>(height_), false);
    ppmRow_.resize(BytesPerPixel(shape_.kind) * static_cast<std::size_t>(width_));
    return;
  }
  file_.emplace(path);
  errno = 0;
  if (!WritePngHead(file_->File(), shape_, text)) file_->Fail(errno ? errno : EIO);
  // Where the IDAT chunks begin; Finish copies from here should it have to write the head anew.
  headBytes_ = std::ftell(file_->File());
  if (threads == 0) threads = mandel::DefaultWorkerCount();
  // The stream keeps a reference to the sink, and the sink one to the file, so they are formed in
  // this order and the stream must go first.
  chunks_ = std::make_unique<IdatChunks>(shape_.layout, *file_);
  idat_ = std::make_unique<IdatStream>(shape_.layout, shape_.PaletteOrNull(), threads, budget, *chunks_);
}

PictureWriter::~PictureWriter() = default;

void PictureWriter::CheckRow(std::int32_t y, std::size_t values) const {
  if (y < 0 || y >= height_ || values != static_cast<std::size_t>(width_)) {
    throw std::invalid_argument("a row outside the picture, or not as wide as it");
  }
}

void PictureWriter::PutRow(std::int32_t y, std::span<const std::uint32_t> colours) {
  CheckRow(y, colours.size());
  if (idat_) {
    idat_->PutRow(y, colours);
  } else {
    PutPpmColours(y, colours);
  }
}

void PictureWriter::PutRows(std::int32_t y, std::int32_t mirror,
                            std::span<const std::uint32_t> colours) {
  // A PPM has no shared path for two rows, so each is formed on its own. A mirror outside the
  // picture also comes here: row y is kept, then PutRow throws std::invalid_argument for the
  // mirror.
  if (!idat_ || mirror < 0 || mirror >= height_) {
    PutRow(y, colours);
    PutRow(mirror, colours);
    return;
  }
  CheckRow(y, colours.size());
  idat_->PutRows(y, mirror, colours);
}

void PictureWriter::PutPixelRow(std::int32_t y, std::span<const std::uint8_t> bytes) {
  CheckRow(y, bytes.size() / BytesPerPixel(shape_.kind));
  // The division above rounds down: at 3 bytes a pixel and a width of 2, 7 bytes pass as 2 pixels,
  // and only the remainder of 1 shows the stray byte.
  if (bytes.size() % BytesPerPixel(shape_.kind) != 0) throw std::invalid_argument("a row that ends in a part of a pixel");
  if (idat_) {
    idat_->PutPixelRow(y, bytes);
  } else {
    PutPpmRow(y, bytes);
  }
}

void PictureWriter::PutPpmColours(std::int32_t y, std::span<const std::uint32_t> colours) {
  // Tested before the colours are converted, which spares Finish that work for rows already there.
  // PutPpmRow tests again, as PutPixelRow calls it directly.
  if (ppmGiven_[static_cast<std::size_t>(y)]) return;
  PixelBytesOf(colours, shape_.kind, nullptr, ppmRow_.data());
  PutPpmRow(y, ppmRow_);
}

void PictureWriter::PutPpmRow(std::int32_t y, std::span<const std::uint8_t> bytes) {
  if (ppmGiven_[static_cast<std::size_t>(y)]) return;
  ppmGiven_[static_cast<std::size_t>(y)] = true;
  // Every row has its place in the file: written there, in whatever order rows come.
  const off_t at = headBytes_ + static_cast<off_t>(y) * static_cast<off_t>(bytes.size());
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = pwrite(file_->Descriptor(), bytes.data() + done, bytes.size() - done,
                             at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the row, and the loop goes on from there. One that takes
    // nothing counts as an I/O error, or the loop might never end.
    if (n <= 0) file_->Fail(n < 0 ? errno : EIO);
    done += static_cast<std::size_t>(n);
  }
}

void PictureWriter::Finish(const std::optional<PassFault>& fault, std::uint64_t unproven) {
  if (!idat_) {
    const std::vector<std::uint32_t> white(static_cast<std::size_t>(width_), mandel::White);
    // Rows given already are passed over, so this paints just the missing ones white.
    for (std::int32_t y = 0; y < height_; ++y) PutPpmColours(y, white);
    file_->Commit();
    return;
  }
  idat_->Finish();
  // Read before the stream is destroyed; SpilledBytes() answers from this copy afterwards.
  spilled_ = idat_->SpilledBytes();
  idat_.reset();
  errno = 0;
  if (!WritePngEnd(file_->File())) file_->Fail(errno ? errno : EIO);
  // The constructor wrote the view's text before the pass ran. Only a fault or an unproven count
  // that differs from it makes a new head necessary; without a fault from this pass, the view's
  // own stays.
  const bool newFault = fault && fault != view_.fault;
  if (!newFault && unproven == view_.unproven) {
    file_->Commit();
    return;
  }
  PosterView found = view_;
  if (newFault) found.fault = fault;
  found.unproven = unproven;
  const std::string text = FormatViewChunk(found);
  // The text stands before the pixels and may change in length, so it is not overwritten in place:
  // a second file gets the new head, and the chunks are copied after it without deflating them
  // again.
  SafeFile again(path_);
  errno = 0;
  if (!WritePngHead(again.File(), shape_, text) ||
      !CopyRest(file_->File(), headBytes_, again.File())) {
    again.Fail(errno ? errno : EIO);
  }
  again.Commit();
  file_.reset();  // the first file, its temporary name removed
}

std::uint64_t PictureWriter::SpilledBytes() const { return idat_ ? idat_->SpilledBytes() : spilled_; }

// The image must be as wide as the view's picture and no taller, or PutRow throws
// std::invalid_argument; rows missing from a shorter one are filled in by Finish.
void WritePicture(const mandel::ImageSurface& image, const std::string& path,
                  PictureFormat format, const PosterView& view, unsigned threads) {
  PictureWriter writer(path, format, view, threads);
  for (std::int32_t y = 0; y < image.Height(); ++y) writer.PutRow(y, image.Row(y));
  writer.Finish();
}
