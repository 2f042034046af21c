// SPDX-License-Identifier: GPL-3.0-or-later
#include "film_frames.h"

#include <sys/stat.h>

#include <cstdio>

#include "exact_text.h"
#include "picture_file.h"
#include "proven_film_path.h"
#include "view_texts.h"

namespace {

// FNV-1a over 64 bits: a fixed, well-known hash of a few lines, the same on any machine.
std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    // The cast keeps a negative char from being sign-extended: byte 0xE9 must change only the low
    // eight bits of the hash, whether char is signed or not.
    hash ^= static_cast<unsigned char>(c);
    // Unsigned overflow wraps modulo 2^64, as the hash requires.
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string ViewText(const mandel::FilmView& v) {
  return HexText(v.CenterX) + ' ' + HexText(v.CenterY) + ' ' + HexText(v.PixelSize) + ' ' +
         std::to_string(v.Depth);
}

std::string ViewText(const ProvenNumbers& v) {
  using mandel::deep::CanonicalText;
  return CanonicalText(v.centerX) + ' ' + CanonicalText(v.centerY) + ' ' + CanonicalText(v.pixelSize) + ' ' +
         std::to_string(v.depth);
}

}  // namespace

// Hashes a text of labelled lines. Any change to its wording, order or number format changes the
// fingerprint, and FindKeptFrame then rejects every frame made before, so whole films are rendered
// again.
std::string FilmFingerprint(const FilmOptions& film) {
  const mandel::RenderRequest& look = film.look;
  const std::string start = film.proven ? ViewText(film.proven->start) : ViewText(film.start);
  const std::string end = film.proven ? ViewText(film.proven->end) : ViewText(film.end);
  const std::string precision = film.proven ? "proven" : std::string(PrecisionName(look.Mode));
  const std::string text = "mandel-film 1\nstart " + start + "\nend " + end + "\nframes " +
                           std::to_string(film.frames) + "\nsize " + std::to_string(look.Area.Width) +
                           ' ' + std::to_string(look.Area.Height) + "\nprecision " + precision +
                           "\ncolours " +
                           ColoursText(look.Colours) + '\n' +
                           // Only where they differ from one sample in 8 bits, so that
                           // films made before them keep their frames.
                           (film.supersample != 1 ? "supersample " + std::to_string(film.supersample) + '\n' : "") +
                           (film.bitDepth != 8 ? "bit-depth " + std::to_string(film.bitDepth) + '\n' : "");
  // Sixteen digits, padded with zeros, and the terminating null.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a(text)));
  return hex;
}

std::string FramePath(const std::string& folder, std::int32_t index) {
  char name[32];
  // Padding to five digits makes names sort in frame order up to index 99999; a longer index still
  // fits the buffer.
  std::snprintf(name, sizeof name, "frame-%05d.png", static_cast<int>(index));
  return folder + '/' + name;
}

std::vector<std::int32_t> FramesOfRun(const FilmOptions& film) {
  std::vector<std::int32_t> frames;
  for (std::int32_t i = film.first; i <= film.last; ++i) {
    // The index itself is taken modulo shards, not its distance from first: with first 10, last
    // 20, shards 4 and shard 1 the run gets 13 and 17. Runs with the same range and shards 0 to 3
    // thus share out its frames without overlap. shards must not be 0.
    if (i % film.shards == film.shard) frames.push_back(i);
  }
  return frames;
}

PosterView FrameView(const FilmOptions& film, std::int32_t index, const std::string& fingerprint) {
  PosterView view;
  if (film.proven) {
    view = ProvenPoster(ProvenFrameNumbers(film.proven->start, film.proven->end, film.frames, index),
                        film.look.Area.Width, film.look.Area.Height, film.look.Colours);
  } else {
    const mandel::FilmView v = mandel::FrameView(film.start, film.end, film.frames, index);
    view.request = film.look;
    view.request.CenterX = v.CenterX;
    view.request.CenterY = v.CenterY;
    view.request.PixelSize = v.PixelSize;
    view.request.MaxIter = v.Depth;
  }
  // Set after the branches, because the proven one assigns the whole view and would wipe out
  // fields filled in earlier.
  view.film = fingerprint;
  view.supersample = film.supersample;
  view.bitDepth = film.bitDepth;
  return view;
}

std::optional<KeptFrame> FindKeptFrame(const std::string& path, const PosterView& want) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  try {
    const PosterView view = CheckWholePng(path);
    PosterView expected = want;
    // The fault and the unproven count are results of a pass, which the wanted view cannot
    // foretell. Taking them from the file leaves the comparison to everything else; without this,
    // a frame with a fault would be rendered anew on every run.
    expected.fault = view.fault;
    expected.unproven = view.unproven;
    if (!(view == expected)) return std::nullopt;
    return KeptFrame{view.fault, view.unproven};
  } catch (const PictureFileError&) {
    // A file that cannot be read whole counts as absent, so the run renders the frame again
    // instead of stopping.
    return std::nullopt;
  }
}
