// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_part.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string_view>

#include "poster_shape.h"
#include "proven_pass.h"
#include "render_pass.h"

namespace {

// Writes one part of a poster to disk and reads it back, checking it on the way. PartWriter puts
// down the head when constructed, appends a record for each band while noting its place, and
// Finish adds the list of places and a 16-byte tail that points back to it. ReadPartHead takes the
// head, then the tail, then the end, and PartBands::Read fetches single bands from the places
// found there. CompletePart runs both to decide whether a file already holds a whole part.
// PartOfBand fixes the split for all of them, so a change there makes existing parts fail
// CompletePart.
constexpr std::string_view kMagic = "mandel-render part\n";
constexpr std::string_view kEndMagic = "MEND";
constexpr std::uint32_t kFormat = 1;
constexpr std::uint32_t kProvenFormat = 2;  // a proven poster's: 32-bit counts, unproven pixels
// The most bands a poster has: a band a row, and the axis row's band of its own.
constexpr std::uint32_t kMaxBands = 1000001;
// The most places of a pass's order: its rows, of a sample picture up to 16,000,000 high.
constexpr std::uint32_t kMaxPlaces = 16000000;
// zlib's version in a part's head: parts deflated by different zlibs would not join into
// the one-piece poster's bytes.
constexpr std::size_t kMaxZlibVersion = 64;

// The kinds that a part's fault byte may name. ReadPartHead refuses a faulted part whose byte
// matches none of them, so a kind that a pass can newly report has to be listed here too, or its
// parts read as damaged.
constexpr mandel::FaultKind kFaults[] = {mandel::FaultKind::FloatDivideByZero,
                                         mandel::FaultKind::InvalidOperation,
                                         mandel::FaultKind::Overflow,
                                         mandel::FaultKind::IntDivideByZero,
                                         mandel::FaultKind::IntOverflow};

// Little-endian fields, appended and read back.
class Fields {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U32(std::uint32_t v) {
    // Shifting the value rather than copying its memory gives the same bytes on any machine:
    // 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// A cursor over bytes it does not own, so their buffer must outlive it. A read past the end gives
// 0 or an empty text, leaves the position where it was and clears ok_ for good, so a caller can
// read a run of fields and ask Ok() once afterwards.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Subtracts instead of adding n to at_, which could wrap for a huge n; at_ never passes the
  // size, so the difference cannot wrap either.
  bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
  // A field of 1 to 8 bytes.
  std::uint64_t Get(int size) {
    if (!Has(static_cast<std::size_t>(size))) {
      ok_ = false;
      return 0;
    }
    std::uint64_t v = 0;
    // The byte is widened before the shift: as a plain int it could not be shifted by the 32 to 56
    // bits that an 8-byte field needs.
    for (int i = 0; i < size; ++i) v |= std::uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += static_cast<std::size_t>(size);
    return v;
  }
  std::string Text(std::size_t n) {
    if (!Has(n)) {
      ok_ = false;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return text;
  }
  void Skip(std::size_t n) {
    if (!Has(n)) {
      ok_ = false;
      return;
    }
    at_ += n;
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
  uLong crc = crc32(0, nullptr, 0);
  if (!bytes.empty()) crc = crc32(crc, bytes.data(), static_cast<uInt>(bytes.size()));
  return static_cast<std::uint32_t>(crc);
}

// pread may give fewer bytes than asked for, so it is repeated until `size` are there; a signal's
// interruption is retried, while an error or the file's end before that gives false. It takes its
// own offset, so the seeks that measure a file's size do not disturb it.
bool ReadAt(int fd, std::uint8_t* out, std::size_t size, std::uint64_t at) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pread(fd, out + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A part's file open for reading, closed when it goes.
class OpenPart {
 public:
  explicit OpenPart(const std::string& path) : path_(path), fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    // A throw from the constructor skips the destructor, which loses nothing here as no descriptor
    // was opened.
    if (fd_ < 0) Fail(std::string("cannot read: ") + std::strerror(errno));
  }
  ~OpenPart() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after the system had given its
  // number to another file.
  OpenPart(const OpenPart&) = delete;
  OpenPart& operator=(const OpenPart&) = delete;

  std::uint64_t Size() const {
    // A file whose end cannot be found counts as empty, and ReadPartHead then refuses it as not a
    // part.
    const off_t end = lseek(fd_, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
  }
  // `size` bytes from `at`, or a refusal that the file is cut short.
  std::vector<std::uint8_t> Read(std::uint64_t at, std::size_t size) const {
    std::vector<std::uint8_t> bytes(size);
    if (!ReadAt(fd_, bytes.data(), size, at)) Fail("cut short or unreadable");
    return bytes;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw PictureFileError(path_ + ": " + what);
  }

 private:
  std::string path_;
  int fd_;
};

// A band's record before its bytes: index, Adler-32, data length, size, CRC-32.
constexpr std::size_t kRecordHead = 4 + 4 + 8 + 8 + 4;

}  // namespace

std::string PosterFingerprint(const std::string& viewText) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : "mandel-render poster\n" + viewText) {
    // Without the cast, a char above 0x7f would be sign-extended where char is signed and flip the
    // hash's upper bits, so machines would disagree on the poster's name.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  // Sixteen digits and the closing null. The zero padding keeps the text at 16 characters even for
  // a small hash, the fixed width that ReadPartHead takes from the head.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string PartsFolder(const std::string& poster) { return poster + ".parts"; }

std::string PartPath(const std::string& poster, std::int32_t part, std::int32_t parts) {
  char name[48];
  std::snprintf(name, sizeof name, "/part-%05d-of-%05d", static_cast<int>(part), static_cast<int>(parts));
  return PartsFolder(poster) + name;
}

// With an axis and 3 upper bands, band 3 is unit 0, bands 2 and 4 unit 1, bands 1 and 5 unit 2,
// bands 0 and 6 unit 3. Of 2 parts, part 0 then holds bands 1, 3 and 5 and part 1 holds 0, 2, 4
// and 6. A band and its mirror must share a unit, or two parts would compute the same rows.
std::int32_t PartOfBand(const BandLayout& layout, std::int32_t band, std::int32_t parts) {
  std::int32_t unit = band;
  if (layout.axis >= 0) {
    // From the axis outward: the axis row's band, then each band below it with its mirror
    // band above.
    unit = band >= layout.upperBands ? band - layout.upperBands : layout.upperBands - band;
  }
  return unit % parts;
}

// A strict order: equal places give false, and the kind plays no role. Row place 3, column 90
// comes before row place 4, column 2, and a planIndex of -1 comes before any pixel.
bool Earlier(const PartFault& a, const PartFault& b) {
  return a.planIndex != b.planIndex ? a.planIndex < b.planIndex : a.column < b.column;
}

std::uint64_t PartUnproven::Total() const {
  std::uint64_t total = 0;
  for (const auto& [place, count] : byPlace) total += count;
  return total;
}

PartWriter::PartWriter(const std::string& path, std::int32_t part, std::int32_t parts,
                       const std::string& viewText, bool proven)
    : proven_(proven), file_(path) {
  Fields head;
  head.Text(kMagic);
  head.U32(proven ? kProvenFormat : kFormat);
  head.U32(static_cast<std::uint32_t>(part));
  head.U32(static_cast<std::uint32_t>(parts));
  head.Text(PosterFingerprint(viewText));
  // The version of the library loaded at run time, which does the deflating, not that of the
  // header compiled against.
  const std::string zlib = zlibVersion();
  head.U32(static_cast<std::uint32_t>(zlib.size()));
  head.Text(zlib);
  head.U32(static_cast<std::uint32_t>(viewText.size()));
  head.Text(viewText);
  if (std::fwrite(head.Bytes().data(), 1, head.Bytes().size(), file_.File()) != head.Bytes().size()) {
    file_.Fail(errno);
  }
  // The first band's offset: places count from the file's start, not from the end of the head.
  end_ = head.Bytes().size();
}

// Reports a failed write by returning false instead of throwing. The band's place is already noted
// by then, so after a false the part must not go on to Finish.
bool PartWriter::Write(std::int32_t index, const Band& band) {
  Fields record;
  record.U32(static_cast<std::uint32_t>(index));
  record.U32(static_cast<std::uint32_t>(band.adler));
  record.U64(band.length);
  record.U64(band.bytes.size());
  // The checksum covers the record's fields as well as the band's bytes.
  uLong crc = crc32(0, nullptr, 0);
  // Summed before the CRC's own field is appended, so it covers 24 of the record head's 28 bytes,
  // the same ones that PartBands::Read sums.
  crc = crc32(crc, record.Bytes().data(), static_cast<uInt>(record.Bytes().size()));
  // An empty vector may have a null pointer, for which crc32 returns its starting value; the sum
  // over the fields would be lost.
  if (!band.bytes.empty()) crc = crc32(crc, band.bytes.data(), static_cast<uInt>(band.bytes.size()));
  record.U32(static_cast<std::uint32_t>(crc));
  // The place is taken before end_ moves on. After a head of 200 bytes, a band of 100 bytes gets
  // offset 200 and size 128, and the next one starts at 328.
  places_.push_back({index, end_, record.Bytes().size() + band.bytes.size()});
  end_ += places_.back().size;
  return std::fwrite(record.Bytes().data(), 1, record.Bytes().size(), file_.File()) == record.Bytes().size() &&
         std::fwrite(band.bytes.data(), 1, band.bytes.size(), file_.File()) == band.bytes.size();
}

// Called once, after the last Write: the list of places is made from what Write noted, and a band
// written later would be in no list.
void PartWriter::Finish(std::uint32_t largest, const std::optional<PartFault>& fault,
                        const PartUnproven& unproven) {
  // A part of format 1 has no fields for unproven pixels, and its reader keeps only 16 bits of the
  // largest count. Values that would be lost that way are refused before anything of the end is
  // written.
  if (!proven_ && (largest > UINT16_MAX || !unproven.byPlace.empty() || !unproven.named.empty())) {
    throw std::logic_error("a part of a shallow poster with counts beyond 16 bits or unproven pixels");
  }
  Fields end;
  end.U32(largest);
  // Without a fault its fields are still written, as zeros, so the end's fixed fields stay 18
  // bytes long and the number of bands is at the same spot. A planIndex of -1 is stored as
  // 0xFFFFFFFF and cast back to -1 by the reader.
  end.U8(fault ? 1 : 0);
  end.U32(fault ? static_cast<std::uint32_t>(fault->planIndex) : 0);
  end.U32(fault ? static_cast<std::uint32_t>(fault->column) : 0);
  end.U8(fault ? static_cast<std::uint8_t>(fault->kind) : 0);
  end.U32(static_cast<std::uint32_t>(places_.size()));
  for (const BandPlace& place : places_) {
    end.U32(static_cast<std::uint32_t>(place.index));
    end.U64(place.offset);
    end.U64(place.size);
  }
  if (proven_) {
    end.U32(static_cast<std::uint32_t>(unproven.byPlace.size()));
    // The places must increase and no count may be 0, or ReadPartHead will refuse the finished
    // file.
    for (const auto& [place, count] : unproven.byPlace) {
      end.U32(static_cast<std::uint32_t>(place));
      end.U64(count);
    }
    end.U32(static_cast<std::uint32_t>(unproven.named.size()));
    for (const PicturePixel& pixel : unproven.named) {
      end.U32(static_cast<std::uint32_t>(pixel.column));
      end.U32(static_cast<std::uint32_t>(pixel.row));
    }
  }
  Fields tail;
  tail.U32(Crc(end.Bytes()));
  // end_ still marks where the last band stopped, which is where the end begins, as Finish does
  // not advance it.
  tail.U64(end_);
  tail.Text(kEndMagic);
  if (std::fwrite(end.Bytes().data(), 1, end.Bytes().size(), file_.File()) != end.Bytes().size() ||
      std::fwrite(tail.Bytes().data(), 1, tail.Bytes().size(), file_.File()) != tail.Bytes().size()) {
    file_.Fail(errno);
  }
  file_.Commit();
}

// Lengths and offsets found in the file are compared with its size or a fixed limit before they
// are used for a read, so a damaged one leads to a refusal and not to a huge allocation.
PartHead ReadPartHead(const std::string& path) {
  const OpenPart file(path);
  PartHead head;
  head.path = path;
  const std::uint64_t size = file.Size();
  const std::size_t fixed = kMagic.size() + 4 + 4 + 4 + 16;
  // The fixed fields take 19 + 12 + 16 = 47 bytes. Reading no more than the file has lets a short
  // one be told apart: 5 bytes are not a part at all, 30 that begin with the right text are a part
  // cut short.
  const std::vector<std::uint8_t> start = file.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, fixed)));
  Reader in(start);
  if (size < kMagic.size() || in.Text(kMagic.size()) != kMagic) file.Fail("not a part of a poster");
  if (size < fixed) file.Fail("cut short");
  const auto format = static_cast<std::uint32_t>(in.Get(4));
  if (format != kFormat && format != kProvenFormat) {
    file.Fail("a part of format " + std::to_string(format) + ", which this mandel-render (" +
              ProgramVersion() + ") does not read");
  }
  head.part = static_cast<std::int32_t>(in.Get(4));
  head.parts = static_cast<std::int32_t>(in.Get(4));
  head.fingerprint = in.Text(16);
  // Then two texts, each its length and its characters: zlib's version and the view.
  std::uint64_t at = fixed;
  // Moves `at` forward only by amounts already checked against what is left, so size - at cannot
  // wrap, here or after the two texts.
  const auto text = [&](std::size_t most) {
    if (size - at < 4) file.Fail("cut short");
    const std::vector<std::uint8_t> field = file.Read(at, 4);
    const std::uint64_t length = Reader(field).Get(4);
    at += 4;
    if (length > most || length > size - at) file.Fail("cut short or damaged");
    const std::vector<std::uint8_t> bytes = file.Read(at, static_cast<std::size_t>(length));
    at += length;
    return std::string(bytes.begin(), bytes.end());
  };
  head.zlib = text(kMaxZlibVersion);
  head.viewText = text(format == kProvenFormat ? kMaxProvenViewChunkText : kMaxViewChunkText);
  // The casts to signed turn numbers from 2^31 up into negative ones, which the lower bounds
  // catch. Hashing the view text again doubles as the head's checksum for it.
  if (head.parts < 1 || head.parts > kMaxParts || head.part < 0 || head.part >= head.parts ||
      PosterFingerprint(head.viewText) != head.fingerprint) {
    file.Fail("damaged (its head does not hold together)");
  }

  // The end: its fixed fields, then a place for each band, then the tail.
  constexpr std::size_t kTail = 4 + 8 + 4;
  constexpr std::size_t kEndFixed = 4 + 1 + 4 + 4 + 1 + 4;
  constexpr std::size_t kPlaceBytes = 4 + 8 + 8;
  // Also keeps the subtractions from `size` below from wrapping: at least 18 + 16 bytes remain
  // after the head.
  if (size - at < kEndFixed + kTail) file.Fail("cut short");
  const std::vector<std::uint8_t> tailBytes = file.Read(size - kTail, kTail);
  Reader tail(tailBytes);
  const auto crc = static_cast<std::uint32_t>(tail.Get(4));
  const std::uint64_t endAt = tail.Get(8);
  if (tail.Text(kEndMagic.size()) != kEndMagic) file.Fail("cut short (no end)");
  if (endAt < at || endAt > size - kTail - kEndFixed) file.Fail("damaged (its end is out of place)");
  // Only the fixed fields are read at first, to learn the number of bands and hold the end's
  // length against it before the whole end is loaded.
  const std::vector<std::uint8_t> fixedEnd = file.Read(endAt, kEndFixed);
  Reader counted(fixedEnd);
  counted.Skip(4 + 1 + 4 + 4 + 1);
  const auto bands = static_cast<std::uint32_t>(counted.Get(4));
  // For 3 bands, format 1 needs exactly 18 + 3 * 20 = 78 bytes; format 2 needs at least 86, as its
  // two further counts are there even when both are 0.
  const std::uint64_t endSize = size - kTail - endAt;
  // Format 2 has the unproven pixels after the bands, of a length of their own, read below.
  if (bands > kMaxBands || (format == kFormat && endSize != kEndFixed + kPlaceBytes * std::uint64_t{bands}) ||
      (format == kProvenFormat && endSize < kEndFixed + kPlaceBytes * std::uint64_t{bands} + 8)) {
    file.Fail("damaged (its end is not as long as its bands say)");
  }
  const std::vector<std::uint8_t> endBytes = file.Read(endAt, static_cast<std::size_t>(size - kTail - endAt));
  if (Crc(endBytes) != crc) file.Fail("damaged (its end's checksum does not match)");
  Reader end(endBytes);
  head.largest = static_cast<std::uint32_t>(end.Get(4));
  if (format == kFormat) head.largest = static_cast<std::uint16_t>(head.largest);
  const bool faulted = end.Get(1) != 0;
  PartFault fault;
  fault.planIndex = static_cast<std::int32_t>(end.Get(4));
  fault.column = static_cast<std::int32_t>(end.Get(4));
  const auto kind = static_cast<std::uint8_t>(end.Get(1));
  bool known = false;
  for (const mandel::FaultKind k : kFaults) known = known || static_cast<std::uint8_t>(k) == kind;
  // The kind is checked only with a fault, since a part without one stores 0 there. The upper
  // limits of place and column depend on the view and are left to PassFaultOf.
  if (faulted && (!known || fault.planIndex < -1 || fault.column < 0)) file.Fail("damaged (a fault out of range)");
  fault.kind = static_cast<mandel::FaultKind>(kind);
  if (faulted) head.fault = fault;
  end.Get(4);  // the number of bands, read above
  std::set<std::int32_t> seen;
  for (std::uint32_t i = 0; i < bands; ++i) {
    BandPlace place;
    place.index = static_cast<std::int32_t>(end.Get(4));
    place.offset = end.Get(8);
    place.size = end.Get(8);
    // Compared by subtraction, as offset + size could wrap: with the end at 1000, offset 900 and
    // size 101 are refused. The set refuses a second record of one band. Whether these are the
    // bands the part should hold is for CompletePart to compare.
    if (place.offset < at || place.size < kRecordHead || place.offset > endAt ||
        place.size > endAt - place.offset || !seen.insert(place.index).second) {
      file.Fail("damaged (a band out of place)");
    }
    head.places.push_back(place);
  }
  if (format == kProvenFormat) {
    PartUnproven unproven;
    const auto places = static_cast<std::uint32_t>(end.Get(4));
    // Each place takes 4 + 8 bytes. Checking them all first keeps a false count from running the
    // loop on fields that are not there.
    if (places > kMaxPlaces || !end.Has(std::uint64_t{places} * 12)) file.Fail("damaged (its unproven pixels are cut short)");
    for (std::uint32_t i = 0; i < places; ++i) {
      const auto place = static_cast<std::int32_t>(end.Get(4));
      const std::uint64_t count = end.Get(8);
      // Strictly increasing, so no place comes twice and its pixels are not counted double.
      if (place < 0 || count == 0 || (i > 0 && place <= unproven.byPlace.back().first)) {
        file.Fail("damaged (unproven pixels out of place)");
      }
      unproven.byPlace.emplace_back(place, count);
    }
    const auto named = static_cast<std::uint32_t>(end.Get(4));
    if (named > mandel::deep::kNamedUnproven) file.Fail("damaged (too many unproven pixels named)");
    for (std::uint32_t i = 0; i < named; ++i) {
      const auto column = static_cast<std::int32_t>(end.Get(4));
      const auto row = static_cast<std::int32_t>(end.Get(4));
      if (column < 0 || row < 0) file.Fail("damaged (an unproven pixel out of place)");
      unproven.named.push_back({column, row});
    }
    // Ok() catches named pixels that ran out in the loop above, where the missing fields read as
    // 0; AtEnd() catches bytes left over. A named pixel is one of those counted, so more named
    // than the total cannot be right.
    if (!end.Ok() || !end.AtEnd() || head.largest > mandel::deep::kMaxProvenDepth ||
        unproven.named.size() > unproven.Total()) {
      file.Fail("damaged (its end does not hold together)");
    }
    head.unproven = std::move(unproven);
  }
  return head;
}

// Opens the file anew, as ReadPartHead closed its own descriptor, and measures it again, so that
// Read holds the places against the file as it is now.
PartBands::PartBands(const PartHead& head)
    : path_(head.path), fd_(open(head.path.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (fd_ < 0) Fail(std::string("cannot read: ") + std::strerror(errno));
  const off_t end = lseek(fd_, 0, SEEK_END);
  size_ = end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

PartBands::~PartBands() {
  if (fd_ >= 0) close(fd_);
}

void PartBands::Fail(const std::string& what) const { throw PictureFileError(path_ + ": " + what); }

// Works from the place alone and keeps no position, so bands can be read in any order and more
// than once.
Band PartBands::Read(const BandPlace& place, std::size_t length) const {
  // The record in one read: its head, then the band's bytes, no more than deflate makes of
  // the band's rows.
  if (place.offset > size_ || place.size > size_ - place.offset || place.size < kRecordHead ||
      place.size > kRecordHead + compressBound(static_cast<uLong>(length)) + 64) {
    Fail("cut short or damaged (band " + std::to_string(place.index) + ")");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(place.size));
  if (!ReadAt(fd_, bytes.data(), bytes.size(), place.offset)) Fail("cut short or unreadable");
  // The span is exactly the 28 bytes of the five fields, so the reads below use it up and need no
  // Ok().
  Reader record(std::span<const std::uint8_t>(bytes.data(), kRecordHead));
  const auto stored = static_cast<std::int32_t>(record.Get(4));
  Band band;
  band.adler = static_cast<uLong>(record.Get(4));
  band.length = static_cast<std::size_t>(record.Get(8));
  const std::uint64_t size = record.Get(8);
  const auto crc = static_cast<std::uint32_t>(record.Get(4));
  uLong sum = crc32(0, nullptr, 0);
  sum = crc32(sum, bytes.data(), static_cast<uInt>(kRecordHead - 4));
  if (bytes.size() > kRecordHead) sum = crc32(sum, bytes.data() + kRecordHead, static_cast<uInt>(bytes.size() - kRecordHead));
  if (static_cast<std::uint32_t>(sum) != crc) {
    Fail("damaged (band " + std::to_string(place.index) + "'s checksum does not match)");
  }
  // A matching CRC shows only that the record is whole. This shows that it is the band asked for:
  // the index and size must agree with the place, where a record of 128 bytes must say 100, and
  // the length with the rows of the layout.
  if (stored != place.index || size != place.size - kRecordHead || band.length != length) {
    Fail("damaged (band " + std::to_string(place.index) + " is not where its end says)");
  }
  // The head goes, so that band.bytes holds the deflated data alone, as it did when given to
  // PartWriter::Write.
  bytes.erase(bytes.begin(), bytes.begin() + kRecordHead);
  band.bytes = std::move(bytes);
  return band;
}

// The row count is widened before the multiplication, so the product is not held to 32 bits where
// size_t is wider.
std::size_t BandBytes(const BandLayout& layout, std::int32_t band) {
  return static_cast<std::size_t>(layout.Rows(band)) * layout.rowBytes;
}

// Asks PartOfBand about each band, as units run outward from the axis and a part's bands are not
// simply every N-th. The list is empty for a part whose number is beyond the last unit.
std::vector<std::int32_t> BandsOfPart(const BandLayout& layout, std::int32_t part, std::int32_t parts) {
  std::vector<std::int32_t> bands;
  for (std::int32_t band = 0; band < layout.bands; ++band) {
    if (PartOfBand(layout, band, parts) == part) bands.push_back(band);
  }
  return bands;
}

// Two kinds of "nothing" are kept apart: an empty result means the fault cannot belong to this
// part, while a result with an empty pixel is a valid fault from before the first one.
std::optional<PassFault> PassFaultOf(const PartFault& fault, const PosterView& view,
                                     const BandLayout& layout, std::int32_t part, std::int32_t parts) {
  PassFault named{fault.kind, std::nullopt};
  if (fault.planIndex < 0) return named;  // before the first pixel
  // The highest sample column: a Width of 99 at supersample 2 gives 2 * 100 - 1 = 199. Computed in
  // 64 bits, so a large picture does not overflow.
  const std::int64_t sampleWidth = std::int64_t{view.supersample} * (view.request.Area.Width + 1) - 1;
  try {
    const mandel::RowPlan plan = PlanOf(view);
    if (fault.planIndex >= plan.Count || fault.column < 0 || fault.column > sampleWidth) return std::nullopt;
    const std::int32_t row = plan.Row(fault.planIndex);
    const std::optional<std::int32_t> mirror = plan.Mirror(row);
    // Bands are laid out in the picture's rows, so a sample row is divided first: at supersample
    // 3, sample row 10 lies in picture row 3.
    const auto ours = [&](std::int32_t sampleRow) {
      return PartOfBand(layout, layout.Band(sampleRow / view.supersample), parts) == part;
    };
    // Painting a row of the plan also paints its mirror, so it is enough that either of them lies
    // in this part's bands.
    if (!ours(row) && !(mirror && ours(*mirror))) return std::nullopt;
    named.pixel = PicturePixel{fault.column, row};
    return named;
  } catch (const mandel::ArithmeticFault&) {
    return std::nullopt;  // a pixel of a pass that faults before its first one
  }
}

// Goes from cheap to costly: the head and its identity, then the set of bands, and only then the
// bytes of them all. A missing file and a damaged one both end as nullopt, while exceptions other
// than PictureFileError pass through.
std::optional<PartHead> CompletePart(const std::string& path, const std::string& fingerprint,
                                     const PosterView& view, std::int32_t part,
                                     std::int32_t parts, const BandLayout& layout) {
  try {
    PartHead head = ReadPartHead(path);
    if (head.fingerprint != fingerprint || head.part != part || head.parts != parts ||
        head.zlib != zlibVersion() ||
        (head.fault && !PassFaultOf(*head.fault, view, layout, part, parts))) {
      return std::nullopt;
    }
    const std::vector<std::int32_t> bands = BandsOfPart(layout, part, parts);
    std::set<std::int32_t> held;
    for (const BandPlace& place : head.places) held.insert(place.index);
    // Equal sets rule out both a missing band and a foreign one; doubles were already refused by
    // ReadPartHead.
    if (held != std::set<std::int32_t>(bands.begin(), bands.end())) return std::nullopt;
    const PartBands file(head);
    // The band is dropped at once: Read is called for the exception it throws on damage, and only
    // one band is in memory at a time.
    for (const BandPlace& place : head.places) file.Read(place, BandBytes(layout, place.index));
    return head;
  } catch (const PictureFileError&) {
    return std::nullopt;
  }
}
