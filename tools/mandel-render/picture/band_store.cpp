// SPDX-License-Identifier: GPL-3.0-or-later
#include "band_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "file_error.h"

BandStore::BandStore(std::size_t memoryBytes, std::string folder, std::string path)
    : memoryBytes_(memoryBytes), folder_(std::move(folder)), path_(std::move(path)) {}

BandStore::~BandStore() {
  if (fd_ >= 0) close(fd_);
}

void BandStore::OpenFile() {
  fd_ = open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) return;
  // A file system without unnamed files: a named one, unlinked at once, is nearly as good
  // (only a kill in between these two calls leaves it).
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) FailToWrite(path_, errno);
  std::string name = folder_ + "/.mandel-render-spill.XXXXXX";
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) FailToWrite(path_, errno);
  unlink(name.c_str());
}

void BandStore::Put(std::int32_t index, Band band, bool inMemory) {
  Kept kept;
  kept.size = band.bytes.size();
  if (inMemory || memory_ + kept.size <= memoryBytes_) {
    memory_ += kept.size;
  } else {
    if (fd_ < 0) OpenFile();
    for (std::size_t done = 0; done < kept.size;) {
      const ssize_t n = pwrite(fd_, band.bytes.data() + done, kept.size - done,
                               fileEnd_ + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) FailToWrite(path_, n < 0 ? errno : EIO);
      done += static_cast<std::size_t>(n);
    }
    kept.offset = fileEnd_;
    fileEnd_ += static_cast<off_t>(kept.size);
    band.bytes = {};  // its memory given back now, not when the band is taken
  }
  kept.band = std::move(band);
  bands_.emplace(index, std::move(kept));
}

Band BandStore::Take(std::int32_t index) {
  auto found = bands_.find(index);
  Kept kept = std::move(found->second);
  bands_.erase(found);
  if (kept.offset < 0) {
    memory_ -= kept.size;
    return std::move(kept.band);
  }
  kept.band.bytes.resize(kept.size);
  for (std::size_t done = 0; done < kept.size;) {
    const ssize_t n = pread(fd_, kept.band.bytes.data() + done, kept.size - done,
                            kept.offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      throw PictureFileError(path_ + ": cannot read the bands set aside: " + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  return std::move(kept.band);
}
