// SPDX-License-Identifier: GPL-3.0-or-later
#include "band_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file_error.h"

// Keeps deflated bands by index until they are taken, each whole, in one memory block or in a
// temporary file. Put chooses the place and records offset and size; Take removes the record and
// rebuilds the band from it. Block and file are filled at their ends only, and the space of a band
// taken is not used again. Nothing here locks, so callers on several threads must take turns.
BandStore::BandStore(std::size_t memoryBytes, std::string folder, std::string path)
    : memoryBytes_(memoryBytes), folder_(std::move(folder)), path_(std::move(path)) {}

BandStore::~BandStore() {
  // The file has no name left, so closing its descriptor gives back its space.
  if (fd_ >= 0) close(fd_);
}

void BandStore::OpenFile() {
  fd_ = open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // A file system without unnamed files: a named one, unlinked at once, is nearly as good
  // (only a kill in between these two calls leaves it).
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) FailToWrite(path_, errno);
  std::string name = folder_ + "/.mandel-render-spill.XXXXXX";
  // mkostemp replaces the X's in place, so name holds the real path for unlink.
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) FailToWrite(path_, errno);
  unlink(name.c_str());
}

void BandStore::Put(std::int32_t index, Band band, bool whole) {
  Kept kept;
  // Read before the band may be moved from, which would leave its size unknown.
  kept.size = band.bytes.size();
  if (whole) {
    kept.band = std::move(band);
  } else if (blockUsed_ + kept.size <= memoryBytes_) {
    // The block's pages come from the system only as bands fill them.
    if (!block_) block_.reset(new std::uint8_t[memoryBytes_]);
    std::copy(band.bytes.begin(), band.bytes.end(), block_.get() + blockUsed_);
    kept.where = Where::Block;
    kept.offset = blockUsed_;
    blockUsed_ += kept.size;
  } else {
    if (fd_ < 0) OpenFile();
    for (std::size_t done = 0; done < kept.size;) {
      // pwrite may write less than asked, so the loop goes on from done. fileEnd_ moves only after
      // the whole band is written, so a failed one is neither counted nor recorded.
      const ssize_t n = pwrite(fd_, band.bytes.data() + done, kept.size - done,
                               fileEnd_ + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) FailToWrite(path_, n < 0 ? errno : EIO);
      done += static_cast<std::size_t>(n);
    }
    kept.where = Where::File;
    kept.offset = static_cast<std::uint64_t>(fileEnd_);
    fileEnd_ += static_cast<off_t>(kept.size);
  }
  if (kept.where != Where::Whole) {
    // The checksum and length stay in memory with the record, so Take has only the bytes to bring
    // back.
    kept.band.adler = band.adler;
    kept.band.length = band.length;
  }
  // emplace would keep an older band of the same index and drop this one, hence the rule that the
  // index is not kept already.
  bands_.emplace(index, std::move(kept));
}

Band BandStore::Take(std::int32_t index) {
  auto found = bands_.find(index);
  Kept kept = std::move(found->second);
  // The record goes before the bytes are read, so a band whose read fails is no longer kept.
  bands_.erase(found);
  if (kept.where == Where::Whole) return std::move(kept.band);
  Band band = std::move(kept.band);
  band.bytes.resize(kept.size);
  if (kept.where == Where::Block) {
    std::copy_n(block_.get() + kept.offset, kept.size, band.bytes.begin());
    return band;
  }
  for (std::size_t done = 0; done < kept.size;) {
    const ssize_t n = pread(fd_, band.bytes.data() + done, kept.size - done,
                            static_cast<off_t>(kept.offset + done));
    if (n < 0 && errno == EINTR) continue;
    // The file ending before the band is complete sets no errno, so it is reported as EIO.
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      throw PictureFileError(path_ + ": cannot read the bands set aside: " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  return band;
}
