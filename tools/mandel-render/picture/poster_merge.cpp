// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_merge.h"

#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "picture_file.h"
#include "png_write.h"
#include "poster_part.h"
#include "proven_pass.h"
#include "render_pass.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Refuse(const std::string& what) { throw PictureFileError(what); }

// The parts' files in the folder: every file but the temporary ones of runs still writing.
std::vector<std::string> PartFiles(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) Refuse(folder + ": no such folder of parts");
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // Not a folder, a pipe or a device, which could block the read.
    std::error_code kind;
    if (!name.starts_with('.') && entry.is_regular_file(kind)) files.push_back(entry.path().string());
  }
  if (error) Refuse(folder + ": " + error.message());
  if (files.empty()) Refuse(folder + ": no parts in it");
  std::sort(files.begin(), files.end());
  return files;
}

// The parts, all of one poster and one split, each once and none missing.
std::vector<PartHead> CheckedParts(const std::string& folder) {
  std::vector<PartHead> heads;
  for (const std::string& file : PartFiles(folder)) heads.push_back(ReadPartHead(file));
  for (const PartHead& head : heads) {
    PosterView view;
    try {
      view = ParseViewChunk(head.viewText);
    } catch (const ViewChunkError& error) {
      Refuse(head.path + ": damaged view: " + error.what());
    }
    if (view.version != ProgramVersion()) {
      Refuse(head.path + ": a part written by mandel-render " + view.version + ", not by this one (" +
             ProgramVersion() + "): render it again");
    }
    if (head.zlib != zlibVersion()) {
      Refuse(head.path + ": deflated by zlib " + head.zlib + ", not by this program's zlib " +
             zlibVersion() + ": the poster would not be the same file; render it again");
    }
  }
  const PartHead& first = heads.front();
  for (const PartHead& head : heads) {
    if (head.fingerprint != first.fingerprint) {
      Refuse(first.path + " and " + head.path + " are parts of two different posters");
    }
    if (head.parts != first.parts) {
      Refuse(first.path + " and " + head.path + " are parts of splits into " +
             std::to_string(first.parts) + " and " + std::to_string(head.parts));
    }
  }
  std::vector<const PartHead*> byPart(static_cast<std::size_t>(first.parts), nullptr);
  for (const PartHead& head : heads) {
    const PartHead*& seen = byPart[static_cast<std::size_t>(head.part)];
    if (seen) {
      Refuse(seen->path + " and " + head.path + " both hold part " + std::to_string(head.part) +
             " of " + std::to_string(head.parts));
    }
    seen = &head;
  }
  std::string missing;
  std::int32_t count = 0;
  for (std::int32_t k = 0; k < first.parts; ++k) {
    if (byPart[static_cast<std::size_t>(k)]) continue;
    missing += (count++ == 0 ? "" : ", ") + std::to_string(k);
  }
  if (count > 0) {
    Refuse(folder + ": " + (count == 1 ? "part " : "parts ") + missing + " of " +
           std::to_string(first.parts) + (count == 1 ? " is" : " are") + " missing");
  }
  std::sort(heads.begin(), heads.end(), [](const PartHead& a, const PartHead& b) { return a.part < b.part; });
  return heads;
}

// Row `row`'s place in the pass's order: its own, or that of the row it mirrors.
std::int32_t PlanIndexOf(const mandel::RowPlan& plan, std::int32_t row) {
  const auto indexOf = [&plan](std::int64_t r) -> std::int64_t {
    const std::int64_t i = (r - plan.First) * plan.Step;
    return i >= 0 && i < plan.Count ? i : -1;
  };
  std::int64_t index = indexOf(row);
  if (index < 0 && plan.MirrorSum != mandel::RowPlan::kNoMirror) index = indexOf(plan.MirrorSum - row);
  return static_cast<std::int32_t>(index);
}

// A band's pixel bytes, from its deflated, filtered rows.
std::vector<std::uint8_t> PixelsOf(const BandLayout& layout, std::int32_t index, const Band& band) {
  std::vector<std::uint8_t> filtered(band.length);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("zlib: inflateInit2 failed");
  z.next_in = const_cast<Bytef*>(band.bytes.data());
  z.avail_in = static_cast<uInt>(band.bytes.size());
  z.next_out = filtered.data();
  z.avail_out = static_cast<uInt>(filtered.size());
  const int status = inflate(&z, Z_SYNC_FLUSH);
  const bool whole = (status == Z_OK || status == Z_STREAM_END) && z.avail_out == 0 && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) throw std::runtime_error("a band that does not inflate to its length");
  const std::size_t rowPixelBytes = layout.RowPixelBytes();
  const std::size_t pixelBytes = layout.PixelBytes();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(layout.Rows(index)) * rowPixelBytes);
  for (std::int32_t r = 0; r < layout.Rows(index); ++r) {
    const std::uint8_t* in = filtered.data() + static_cast<std::size_t>(r) * layout.rowBytes + 1;
    std::uint8_t* out = pixels.data() + static_cast<std::size_t>(r) * rowPixelBytes;
    for (std::size_t i = 0; i < rowPixelBytes; ++i) {
      // The first row of a band is Sub-filtered, the others Up-filtered (idat_bands.h).
      const std::uint8_t before = r == 0 ? (i >= pixelBytes ? out[i - pixelBytes] : 0) : out[i - rowPixelBytes];
      out[i] = static_cast<std::uint8_t>(in[i] + before);
    }
  }
  return pixels;
}

// The parts' files that may be open at once: the soft limit of open files raised to the
// hard one, less a few for the poster and the standard streams.
std::size_t OpenFileRoom() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 16;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  return limit.rlim_cur > 64 + 16 ? static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur - 64, 1u << 20)) : 16;
}

// The unproven pixels of the parts of a proven poster, as the pass in one piece counts
// them: those at places up to `last` of its order (all where it is nullopt), and the first
// of them in its order: by place, then column, a row before its mirror row.
void SumUnproven(const std::vector<PartHead>& heads, const mandel::RowPlan& plan,
                 std::optional<std::int32_t> last, MergeOutcome& outcome) {
  struct Named {
    std::int32_t place, column, mirror;
    PicturePixel pixel;
  };
  std::vector<Named> named;
  for (const PartHead& head : heads) {
    for (const auto& [place, count] : head.unproven->byPlace) {
      if (!last || place <= *last) outcome.unproven += count;
    }
    for (const PicturePixel& pixel : head.unproven->named) {
      const std::int32_t place = PlanIndexOf(plan, pixel.row);
      if (place < 0) throw PictureFileError(head.path + ": damaged (an unproven pixel outside the pass)");
      if (last && place > *last) continue;
      named.push_back({place, pixel.column, plan.Row(place) == pixel.row ? 0 : 1, pixel});
    }
  }
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    return std::tie(a.place, a.column, a.mirror) < std::tie(b.place, b.column, b.mirror);
  });
  for (std::size_t i = 0; i < named.size() && i < mandel::deep::kNamedUnproven; ++i) {
    outcome.named.push_back(named[i].pixel);
  }
}

}  // namespace

MergeOutcome MergeParts(const std::string& poster) {
  const std::string folder = PartsFolder(poster);
  const std::vector<PartHead> heads = CheckedParts(folder);
  const PosterView view = ParseViewChunk(heads.front().viewText);
  const std::int32_t n = view.supersample;
  const PictureShape shape = ShapeOf(view);
  const BandLayout& layout = shape.layout;
  const std::int32_t parts = heads.front().parts;

  // Where each band is, and that every part holds its own bands and no others.
  std::vector<std::int32_t> owner(static_cast<std::size_t>(layout.bands));
  std::vector<std::int32_t> expected(static_cast<std::size_t>(parts), 0);
  for (std::int32_t band = 0; band < layout.bands; ++band) {
    owner[static_cast<std::size_t>(band)] = PartOfBand(layout, band, parts);
    ++expected[static_cast<std::size_t>(owner[static_cast<std::size_t>(band)])];
  }
  std::vector<std::pair<const PartHead*, BandPlace>> places(static_cast<std::size_t>(layout.bands));
  for (const PartHead& head : heads) {
    for (const BandPlace& place : head.places) {
      if (place.index < 0 || place.index >= layout.bands ||
          owner[static_cast<std::size_t>(place.index)] != head.part) {
        Refuse(head.path + ": damaged (a band not of part " + std::to_string(head.part) + ")");
      }
      places[static_cast<std::size_t>(place.index)] = {&head, place};
    }
    if (static_cast<std::int32_t>(head.places.size()) != expected[static_cast<std::size_t>(head.part)]) {
      Refuse(head.path + ": damaged (not all the bands of part " + std::to_string(head.part) + ")");
    }
  }

  MergeOutcome outcome;
  outcome.supersample = n;
  std::optional<PartFault> earliest;
  const PartHead* faulted = nullptr;
  for (const PartHead& head : heads) {
    outcome.largest = std::max(outcome.largest, head.largest);
    if (head.fault && (!earliest || Earlier(*head.fault, *earliest))) {
      earliest = head.fault;
      faulted = &head;
    }
  }
  if (earliest) {
    outcome.fault = PassFaultOf(*earliest, view, layout, faulted->part, parts);
    if (!outcome.fault) Refuse(faulted->path + ": damaged (a fault outside its rows)");
  }
  // After a fault with a pixel, the poster rows the pass in one piece never reached: all
  // their sample rows come after the fault in its order. A row that holds the fault's own
  // sample row is as its part holds it: that part computes the fault's row too, and
  // every pixel alike, so its pass stopped at the same pixel.
  std::vector<bool> unreached;
  if (outcome.fault && outcome.fault->pixel) {
    const mandel::RowPlan plan = PlanOf(view);
    unreached.assign(static_cast<std::size_t>(layout.height), true);
    for (std::int32_t s = 0; s < n * layout.height; ++s) {
      if (PlanIndexOf(plan, s) <= earliest->planIndex) unreached[static_cast<std::size_t>(s / n)] = false;
    }
  }
  if (view.proven) {
    outcome.proven = true;
    for (const PartHead& head : heads) {
      if (!head.unproven) Refuse(head.path + ": damaged (a part of a proven poster without its unproven pixels)");
    }
    // A fault before the first pixel leaves no row reached.
    if (!(outcome.fault && !outcome.fault->pixel)) {
      SumUnproven(heads, PlanOf(view),
                  outcome.fault ? std::optional<std::int32_t>(earliest->planIndex) : std::nullopt, outcome);
    }
  } else {
    for (const PartHead& head : heads) {
      if (head.unproven) Refuse(head.path + ": damaged (unproven pixels in a part of a shallow poster)");
    }
  }
  PosterView written = view;
  written.fault = outcome.fault;
  written.unproven = outcome.unproven;
  const std::string text = outcome.fault || outcome.unproven > 0 ? FormatViewChunk(written) : heads.front().viewText;

  SafeFile file(poster);
  errno = 0;
  if (!WritePngHead(file.File(), shape, text)) {
    file.Fail(errno ? errno : EIO);
  }
  IdatChunks chunks(layout, file);
  const std::vector<std::uint8_t> white = UnpaintedRow(layout, shape.PaletteOrNull());
  BandEncoder encoder(layout);
  // Each part's file opened once, where the limit of open files allows: the bands of the
  // parts take turns.
  const std::size_t mostOpen = OpenFileRoom();
  std::size_t open = 0;
  std::vector<std::unique_ptr<PartBands>> files(heads.size());
  for (std::int32_t index = 0; index < layout.bands; ++index) {
    const auto& [head, place] = places[static_cast<std::size_t>(index)];
    std::unique_ptr<PartBands>& bandsOfPart = files[static_cast<std::size_t>(head->part)];
    if (!bandsOfPart) {
      if (open == mostOpen) {
        for (auto& file : files) file.reset();
        open = 0;
      }
      bandsOfPart = std::make_unique<PartBands>(*head);
      ++open;
    }
    Band band = bandsOfPart->Read(place, BandBytes(layout, index));
    if (!unreached.empty()) {
      // The rows the pass in one piece never reached are white (in the faulted part they
      // are already: it stopped there).
      std::vector<std::int32_t> later;
      for (std::int32_t r = 0; r < layout.Rows(index); ++r) {
        if (unreached[static_cast<std::size_t>(layout.FirstRow(index) + r)]) later.push_back(r);
      }
      if (!later.empty()) {
        std::vector<std::uint8_t> pixels;
        try {
          pixels = PixelsOf(layout, index, band);
        } catch (const std::runtime_error& error) {
          Refuse(head->path + ": damaged (band " + std::to_string(index) + ": " + error.what() + ")");
        }
        for (const std::int32_t r : later) {
          std::copy(white.begin(), white.end(), pixels.begin() + static_cast<std::ptrdiff_t>(r * white.size()));
        }
        encoder.Encode(index, pixels, band);
      }
    }
    errno = 0;
    if (!chunks.Write(index, band)) file.Fail(errno ? errno : EIO);
  }
  errno = 0;
  if (!WritePngEnd(file.File())) file.Fail(errno ? errno : EIO);
  file.Commit();
  return outcome;
}
