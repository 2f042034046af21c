// SPDX-License-Identifier: GPL-3.0-or-later
// Deflated bands of a picture that wait for their place in the file. Where the real axis
// crosses a poster, the pass paints outward from it, so the rows at the top of the file
// come last and nearly the whole picture waits for them: compressed, it may still be
// gigabytes. The bands wait in memory up to a bound and beyond it in a temporary file that
// has no name (O_TMPFILE), so that nothing is left of it however the program ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "idat_bands.h"

class BandStore {
 public:
  // Bands of the poster `path` (named in messages), in memory up to `memoryBytes` of their
  // bytes, beyond that in a file in `folder`, made at the first band that does not fit.
  BandStore(std::size_t memoryBytes, std::string folder, std::string path);
  ~BandStore();
  BandStore(const BandStore&) = delete;
  BandStore& operator=(const BandStore&) = delete;

  // Keeps band `index` (not kept already); in memory where `inMemory` or where it fits.
  // Throws PictureFileError where the file cannot be made or written.
  void Put(std::int32_t index, Band band, bool inMemory);
  bool Has(std::int32_t index) const { return bands_.count(index) != 0; }
  // Band `index`, which it keeps, no longer kept. Throws PictureFileError where the file
  // cannot be read.
  Band Take(std::int32_t index);

  // The bytes written to the file in all (its space is not given back before the end).
  std::uint64_t SpilledBytes() const { return static_cast<std::uint64_t>(fileEnd_); }

 private:
  struct Kept {
    Band band;             // its bytes empty where they are in the file
    off_t offset = -1;     // where they are in the file, or -1
    std::size_t size = 0;  // their number
  };
  void OpenFile();

  const std::size_t memoryBytes_;
  const std::string folder_;
  const std::string path_;
  std::unordered_map<std::int32_t, Kept> bands_;
  std::size_t memory_ = 0;
  int fd_ = -1;
  off_t fileEnd_ = 0;
};
