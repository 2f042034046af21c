// SPDX-License-Identifier: GPL-3.0-or-later
// Deflated bands of a picture that wait for their place in the file. Where the real axis
// crosses a poster, the pass paints outward from it, so the rows at the top of the file
// come last and nearly the whole picture waits for them: compressed, it may still be
// gigabytes. The bands wait in memory up to a bound and beyond it in a temporary file that
// has no name (O_TMPFILE), so that nothing is left of it however the program ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "idat_bands.h"

class BandStore {
 public:
  // Bands of the poster `path` (named in messages), in memory up to `memoryBytes` of their
  // bytes in all, beyond that in a file in `folder`, made at the first band that does not
  // fit. The memory is one block, taken as bands come and given back at the end: bands
  // kept one by one, each in memory of its own, would be freed by other threads than
  // those that made them and leave each thread's heap as large as all of them.
  BandStore(std::size_t memoryBytes, std::string folder, std::string path);
  ~BandStore();
  BandStore(const BandStore&) = delete;
  BandStore& operator=(const BandStore&) = delete;

  // Keeps band `index` (not kept already): where `whole`, as it is (it is to be taken at
  // once), else in the block where it fits, else in the file. Throws PictureFileError
  // where the file cannot be made or written.
  void Put(std::int32_t index, Band band, bool whole);
  bool Has(std::int32_t index) const { return bands_.count(index) != 0; }
  // Band `index`, which it keeps, no longer kept. Throws PictureFileError where the file
  // cannot be read.
  Band Take(std::int32_t index);

  // The bytes written to the file in all (its space is not given back before the end).
  std::uint64_t SpilledBytes() const { return static_cast<std::uint64_t>(fileEnd_); }

 private:
  enum class Where { Whole, Block, File };
  struct Kept {
    Band band;             // its bytes where it is kept whole
    Where where = Where::Whole;
    std::uint64_t offset = 0;  // in the block or the file
    std::size_t size = 0;
  };
  void OpenFile();

  const std::size_t memoryBytes_;
  const std::string folder_;
  const std::string path_;
  std::unordered_map<std::int32_t, Kept> bands_;
  std::unique_ptr<std::uint8_t[]> block_;  // made at the first band it takes
  std::size_t blockUsed_ = 0;
  int fd_ = -1;
  off_t fileEnd_ = 0;
};
