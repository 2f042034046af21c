// SPDX-License-Identifier: GPL-3.0-or-later
// One part of a poster shared between runs or machines: the deflated bands of the rows it
// computed, in a file of its own, and the poster they belong to. The bands of a PNG stand
// alone (idat_bands.h), so the parts of a poster join into the same file, byte for byte,
// as the poster rendered in one piece (poster_merge.h).
//
// A part of N holds the bands of every N-th unit: a band and its mirror band (the rows
// that the mirror paints from its rows) make one unit, as do the axis row's band alone and,
// where no axis crosses the picture, each band; units are counted in the file's order
// from the axis outward, so that every region of the picture is spread over all parts and
// every count is computed once in all. The split depends on the view and N alone.
//
// The file: the text "mandel-render part\n", then little-endian fields: the format (1; 2
// for a part of a proven poster), K and N, the poster's fingerprint, the length and text
// of zlib's version (parts deflated by another zlib would not join into the same bytes),
// the length and text of the poster's view chunk; then the bands in the order they were
// done, each its index, Adler-32, data length, size, the CRC-32 of these fields and the
// bytes, and the bytes; then the end: the largest count (of 32 bits in format 2), the
// pass's first fault in the part (its place in the pass's order, its column and kind), the
// number of bands and each one's place and size; in format 2 then the part's unproven
// pixels (PartUnproven: the number of places, each place and its count, the number of
// pixels named, each one's column and row); then the CRC-32 of the end, where it begins,
// and "MEND". Written whole or not at all (safe_write.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_error.h"
#include "idat_bands.h"
#include "idat_stream.h"
#include "pass_fault.h"
#include "safe_write.h"
#include "view_chunk.h"

inline constexpr std::int32_t kMaxParts = 10000;

// 16 hex digits naming the poster: FNV-1a over the view chunk's text (which holds the
// program's version), the same on any machine.
std::string PosterFingerprint(const std::string& viewText);

// "POSTER.parts", beside the poster, and "POSTER.parts/part-00002-of-00004".
std::string PartsFolder(const std::string& poster);
std::string PartPath(const std::string& poster, std::int32_t part, std::int32_t parts);

// Which part of `parts` holds band `band` of `layout`.
std::int32_t PartOfBand(const BandLayout& layout, std::int32_t band, std::int32_t parts);

// The first fault of a part's pass, where the whole pass would have met it: the row's
// place in the pass's order (RowPlan) and the column up to which that row was painted.
struct PartFault {
  mandel::FaultKind kind{};
  std::int32_t planIndex = -1;  // -1: before the first pixel
  std::int32_t column = 0;
  bool operator==(const PartFault&) const = default;
};
// Earlier in the pass's order.
bool Earlier(const PartFault& a, const PartFault& b);
// The fault as the pass in one piece names it, with the pixel (of the sample picture
// where `view` is supersampled) where it stopped, for part `part` of `parts` of `view`'s
// poster in `layout`; nullopt where the fault does not lie in a row that part computes
// (a damaged part).
std::optional<PassFault> PassFaultOf(const PartFault& fault, const PosterView& view,
                                     const BandLayout& layout, std::int32_t part, std::int32_t parts);

// The pixels a part of a proven poster found unproven in the rows it counts (those of its
// own bands): how many at each place of the pass's order where there are any (so that a
// merge after a fault counts only those the pass in one piece reached), and the first
// of them in the pass's order (up to mandel::deep::kNamedUnproven), of the (sample)
// picture.
struct PartUnproven {
  std::vector<std::pair<std::int32_t, std::uint64_t>> byPlace;  // increasing places
  std::vector<PicturePixel> named;
  std::uint64_t Total() const;
  bool operator==(const PartUnproven&) const = default;
};

// Where a band's record is in a part's file.
struct BandPlace {
  std::int32_t index = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;  // of the record: its head and the band's bytes
};

// A part's file, written as its bands come (a BandSink that takes them in any order).
class PartWriter : public BandSink {
 public:
  // A part of a proven poster (`proven`) is of format 2.
  PartWriter(const std::string& path, std::int32_t part, std::int32_t parts,
             const std::string& viewText, bool proven = false);
  const std::string& Path() const override { return file_.Path(); }
  bool InOrder() const override { return false; }
  bool Write(std::int32_t index, const Band& band) override;
  // The end: the part's largest count, first fault and, of a proven poster, its unproven
  // pixels; renames the file into place. Throws std::logic_error for a largest count
  // beyond 16 bits or unproven pixels in a part of a shallow poster.
  void Finish(std::uint32_t largest, const std::optional<PartFault>& fault,
              const PartUnproven& unproven = {});

 private:
  bool proven_;
  SafeFile file_;
  std::vector<BandPlace> places_;
  std::uint64_t end_ = 0;                                       // the file's size so far
};

// A part's file as read back: its head and end checked, its bands' places known.
struct PartHead {
  std::string path;
  std::int32_t part = 0, parts = 0;
  std::string fingerprint;
  std::string zlib;  // the version of the zlib that deflated its bands
  std::string viewText;
  std::uint32_t largest = 0;
  std::optional<PartFault> fault;
  std::vector<BandPlace> places;
  std::optional<PartUnproven> unproven;  // of a part of format 2 (a proven poster's)
};

// Reads a part's head and end (not its bands' bytes). Throws PictureFileError naming the
// file for one that is not a part, is cut short or damaged, or is of another format.
PartHead ReadPartHead(const std::string& path);
// A part's file open for reading its bands, closed when it goes.
class PartBands {
 public:
  explicit PartBands(const PartHead& head);  // throws PictureFileError
  ~PartBands();
  PartBands(const PartBands&) = delete;
  PartBands& operator=(const PartBands&) = delete;
  // The band at `place`, of `length` bytes of filtered rows (BandBytes), its record
  // checked against its CRC-32. Throws PictureFileError for a damaged band.
  Band Read(const BandPlace& place, std::size_t length) const;

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  std::string path_;
  int fd_;
  std::uint64_t size_ = 0;  // of the file
};
// The bytes of band `band`'s filtered rows.
std::size_t BandBytes(const BandLayout& layout, std::int32_t band);
// The bands that part `part` of `parts` holds, in increasing order.
std::vector<std::int32_t> BandsOfPart(const BandLayout& layout, std::int32_t part, std::int32_t parts);
// The head of the part at `path` where it is complete (every band's bytes read and
// checked, its fault in its own rows), of the poster of `view` with `fingerprint`,
// part `part` of `parts` of `layout`, with its bands and no others, deflated by this
// program's zlib; else nullopt.
std::optional<PartHead> CompletePart(const std::string& path, const std::string& fingerprint,
                                     const PosterView& view, std::int32_t part,
                                     std::int32_t parts, const BandLayout& layout);
